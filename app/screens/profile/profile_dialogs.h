#pragma once
// The profile's edits of the identity: the name dialog ("اسمك", "إلغاء" and "حفظ"; Enter saves) and the
// avatar sheet that rises from the bottom with where the picture comes from and, when there is one,
// removing it.

#include <QList>
#include <functional>

#include "elements/overlay_dialog.h"
#include "screens/lobby/lobby_dialog.h"

class QAbstractButton;
class QLineEdit;
class QPushButton;

class ProfileNameDialog : public LobbyDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxLength = 20;

  // Shown at once over `host`, the field holding `current` and the keyboard.
  ProfileNameDialog(const QString& current, QWidget* host);

  QLineEdit* nameField() const { return _field; }
  QPushButton* saveButton() const { return _save; }
  QPushButton* cancelButtonWidget() const { return _cancel; }

 signals:
  // "حفظ" or Enter: the field's text as typed; the session cleans it.
  void saved(const QString& name);

 private:
  QLineEdit* _field = nullptr;
  QPushButton* _save = nullptr;
  QPushButton* _cancel = nullptr;
};

class AvatarSheet : public OverlayDialog {
  Q_OBJECT
 public:
  enum class Choice { gallery, camera, remove };

  // Shown at once over `host`; "إزالة الصورة" only when `hasAvatar`. A row closes the sheet, then calls
  // `chosen`. Escape, the back action or a tap above the sheet close it without a choice.
  AvatarSheet(bool hasAvatar, std::function<void(Choice)> chosen, QWidget* host);

  QRect sheetRect() const;
  QList<QAbstractButton*> rows() const { return _rows; }
  void cancel() override;

 protected:
  void place() override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QWidget* _sheet = nullptr;
  QList<QAbstractButton*> _rows;
  std::function<void(Choice)> _chosen;
};
