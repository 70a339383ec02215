#pragma once
// The pieces of the sign-in screen: the two-segment switch, the main button with its busy state, the
// country box of the phone row and the country sheet it opens, the wilaya box, the password fields and
// the error box.

#include <QLabel>
#include <QLineEdit>
#include <functional>

#include "data/countries.h"
#include "elements/kit_button.h"
#include "elements/overlay_dialog.h"

class ProgressRing;
class QPushButton;

namespace auth_parts {

// One half of the switch: gold and dark text when chosen, dark with light text otherwise.
class SegmentButton : public KitButton {
  Q_OBJECT
 public:
  SegmentButton(const QString& label, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {150, 44}; }
  QSize minimumSizeHint() const override { return {100, 44}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The gold action of the form; while busy it is disabled and shows a small progress ring for its label.
class MainButton : public KitButton {
  Q_OBJECT
 public:
  MainButton(const QString& label, QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return _busy; }
  QSize sizeHint() const override { return {280, 52}; }
  QSize minimumSizeHint() const override { return {160, 52}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  ProgressRing* _ring = nullptr;
  bool _busy = false;
};

// The country of the phone row: its flag, a space and its dialling code.
class CountryBox : public KitButton {
  Q_OBJECT
 public:
  explicit CountryBox(QWidget* parent = nullptr);
  void setCountry(const Country& country);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The wilaya chooser's box: the chosen name, or "اختيار الولاية"; a gold border once one is chosen.
class WilayaBox : public KitButton {
  Q_OBJECT
 public:
  explicit WilayaBox(QWidget* parent = nullptr);
  void setChosen(const std::optional<QString>& code);
  QSize sizeHint() const override { return {300, 48}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _chosen = false;
};

// The country table as a sheet rising from the bottom, 70 % of the screen high. Choosing a row calls
// `chosen` with its index and closes the sheet; Escape, the back action or a tap above it close it.
class CountrySheet : public OverlayDialog {
  Q_OBJECT
 public:
  static constexpr double kHeightShare = 0.7;

  CountrySheet(int current, std::function<void(int)> chosen, QWidget* host);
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
  std::function<void(int)> _chosen;
};

// A text field in the form's style (left to right for numbers and passwords).
QLineEdit* field(const QString& objectName, const QString& placeholder, QWidget* parent);
// A password field: hidden text and a lock icon; the screen adds the eye that shows or hides them all.
QLineEdit* passwordField(const QString& objectName, QWidget* parent);
// The small gold label above a field.
QLabel* fieldLabel(const QString& text, QWidget* parent);
// A wrapped line of the form in `color`, centred.
QLabel* text(const QString& objectName, double size, QRgb color, QWidget* parent);
// The danger-tinted box of the error text; hidden while it has nothing to say.
QLabel* errorBox(QWidget* parent);
// A flat light-gold text button.
QPushButton* textButton(const QString& label, const QString& objectName, QWidget* parent);
// The eye's icon for shown or hidden text.
QIcon eyeIcon(bool obscured);

}  // namespace auth_parts
