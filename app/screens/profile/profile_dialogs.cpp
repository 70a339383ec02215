/*
 * Builds the profile's name dialog and its avatar bottom sheet. The name dialog puts a
 * length-capped field under the LobbyDialog title. The field starts with the current name
 * selected, and "حفظ" closes the dialog before emitting the raw text. The avatar sheet stacks
 * painted SheetRow buttons on a child widget. place() pins that widget to the bottom centre
 * through sheetRect(), and the same rectangle drives the painting and the outside-tap test. A row
 * copies the callback, closes the sheet and schedules its deletion, then calls the callback with
 * its Choice.
 */
#include "screens/profile/profile_dialogs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "elements/kit_paint.h"
#include "theme.h"

ProfileNameDialog::ProfileNameDialog(const QString& current, QWidget* host)
    : LobbyDialog(QStringLiteral("اسمك"), host) {
  setObjectName(QStringLiteral("profileNameDialog"));
  _field = field(QStringLiteral("profileNameField"), kMaxLength, false, this);
  _field->setText(current);
  _field->selectAll();
  body()->addWidget(_field);
  _cancel = actionButton(QStringLiteral("إلغاء"), QStringLiteral("profileNameCancel"), false);
  _save = actionButton(QStringLiteral("حفظ"), QStringLiteral("profileNameSave"), true);
  // Enter in the field reaches the dialog, which presses the default button: "حفظ".
  addActions(_cancel, _save);
  connect(_save, &QPushButton::clicked, this, [this] {
    // The text is read before close(), so `saved` carries exactly what was typed, and its
    // receivers see a dialog that is already closed.
    const QString name = _field->text();
    close();
    emit saved(name);
  });
  present();
  // Focus is set only after present(), so typing goes to the field rather than to a button.
  _field->setFocus(Qt::OtherFocusReason);
}

namespace {

// sheetRect() also uses this height to size the sheet, so changing it resizes the rows and the
// sheet together.
constexpr int kRowHeight = 56;
constexpr int kSheetWidth = 560;

// One row of the sheet: an icon at the leading side and the label.
class SheetRow : public QAbstractButton {
 public:
  SheetRow(const QString& icon, const QString& label, QRgb iconColor, QWidget* parent)
      : QAbstractButton(parent), _icon(icon), _iconColor(iconColor) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kRowHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (underMouse() || isDown()) {
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(TazraPalette::gold, 0.12));
      p.drawRoundedRect(box, 12, 12);
    }
    if (hasFocus()) paintFocusRing(&p, box, 12);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The icon takes a 40-wide slot 8 in from the leading edge. The text box skips 60 on that
    // side: 8 of margin, the 40 of icon and a 12 gap. In right-to-left layout the icon spans
    // right-48 to right-8.
    const QRectF iconBox(rtl ? box.right() - 48 : box.left() + 8, box.top(), 40, box.height());
    paintIcon(&p, iconBox, _icon, argb(_iconColor), 26);
    p.setPen(argb(TazraPalette::sand));
    p.setFont(cairoFont(16, 700));
    const QRectF textBox = rtl ? box.adjusted(8, 0, -60, 0) : box.adjusted(60, 0, -8, 0);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading, text());
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  QString _icon;
  QRgb _iconColor;
};

}  // namespace

AvatarSheet::AvatarSheet(bool hasAvatar, std::function<void(Choice)> chosen, QWidget* host)
    : OverlayDialog(host), _chosen(std::move(chosen)) {
  setObjectName(QStringLiteral("avatarSheet"));
  setLayoutDirection(Qt::RightToLeft);
  _sheet = new QWidget(this);
  auto* column = new QVBoxLayout(_sheet);
  column->setContentsMargins(12, 20, 12, 16);
  column->setSpacing(4);
  struct Row {
    QString icon, label, name;
    QRgb color;
    Choice choice;
  };
  QList<Row> rows{{QStringLiteral("photo_library"), QStringLiteral("من المعرض"),
                   QStringLiteral("avatarGallery"), TazraPalette::lightGold, Choice::gallery},
                  {QStringLiteral("photo_camera"), QStringLiteral("التقاط صورة"),
                   QStringLiteral("avatarCamera"), TazraPalette::lightGold, Choice::camera}};
  // This gives two rows, or three when there is a picture to remove; sheetRect() grows with the
  // count.
  if (hasAvatar)
    rows.append({QStringLiteral("delete"), QStringLiteral("إزالة الصورة"), QStringLiteral("avatarRemove"),
                 TazraPalette::danger, Choice::remove});
  for (const Row& r : rows) {
    auto* row = new SheetRow(r.icon, r.label, r.color, _sheet);
    row->setObjectName(r.name);
    const Choice choice = r.choice;
    connect(row, &QAbstractButton::clicked, this, [this, choice] {
      // The callback is copied to a local before close() and deleteLater(), so the call does not
      // go through a member of the closing sheet.
      const auto chosen = _chosen;
      close();
      deleteLater();
      if (chosen) chosen(choice);
    });
    column->addWidget(row);
    _rows.append(row);
  }
  // `_rows` is never empty here, because the gallery and camera rows are always added.
  setDefaultButton(_rows.first());
  present();
}

void AvatarSheet::cancel() {
  close();
  deleteLater();
}

QRect AvatarSheet::sheetRect() const {
  // The 36 is the column's top and bottom margins (20 + 16), and each row adds its height plus 4
  // of spacing. Two rows give 36 + 2 × 60 = 156, three give 216, and the result is capped at the
  // overlay's height.
  const int h = std::min(height(), 36 + int(_rows.size()) * (kRowHeight + 4));
  const int w = std::min(width(), kSheetWidth);
  // Centred horizontally, at most 560 wide, resting on the bottom edge.
  return QRect((width() - w) / 2, height() - h, w, h);
}

void AvatarSheet::place() {
  _sheet->setGeometry(sheetRect());
  update();
}

void AvatarSheet::mousePressEvent(QMouseEvent* event) {
  // Every press on the overlay is consumed. A press outside the sheet cancels, and presses on the
  // rows go to the row buttons themselves.
  event->accept();
  if (!sheetRect().contains(event->position().toPoint())) cancel();
}

void AvatarSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintBottomSheet(&p, rect(), sheetRect());
}
