#pragma once
// The rows of the friends screen: a friend, a request, a recent opponent, a blocked player. Each row is a
// framed line with the avatar (or a plain person mark), the name and code as outside text, and its buttons
// at the end; every button carries the row's code in the property "publicId".

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <optional>

class OutsideLabel;

namespace friend_rows {

// A small text button ("قبول", "رفض", "إضافة", "إلغاء الحظر").
QPushButton* textButton(const QString& label, const QString& objectName, bool filled, QWidget* parent);
// A round icon button with a tooltip.
QPushButton* iconButton(const QString& icon, const QString& tooltip, const QString& objectName, QRgb color,
                        QWidget* parent);

// The avatar with its frame and, when `online` has a value, the small dot: green online, grey not.
QWidget* avatar(const QString& picture, const QString& frameId, std::optional<bool> online, QWidget* parent);

// A framed row: `lead` (avatar or icon), the name over `detail` (`detail` may be null), then `buttons`.
// The name is outside text; the buttons get the property "publicId".
QWidget* row(const QString& publicId, QWidget* lead, const QString& name, QWidget* detail,
             const QList<QWidget*>& buttons, QWidget* parent);

// A second line in the style of the rows: the code (outside text) or our own status text.
OutsideLabel* codeLine(const QString& code, QWidget* parent);

}  // namespace friend_rows
