#pragma once
// "اختر ولايتك": a list of the wilayas with the current one ticked. Choosing a row closes the dialog
// with its code; tapping outside the card, Escape or the back action close it with none, and the caller
// keeps its previous choice. The keyboard starts on the ticked row; Tab and the arrows move along the
// rows, Enter or Space chooses.

#include <QDialog>
#include <QList>
#include <optional>

class QAbstractButton;

class WilayaPicker : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxHeight = 440;
  static constexpr int kCornerRadius = 16;

  explicit WilayaPicker(const std::optional<QString>& current, QWidget* parent = nullptr);

  // The code chosen; none until a row is chosen, and after a dismissal.
  std::optional<QString> chosen() const { return _chosen; }
  // The card holding the title and the list, inside the dimmed window.
  QRect cardRect() const;
  // One per wilaya, in table order.
  QList<QAbstractButton*> rows() const { return _rows; }
  bool isMarked(int row) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _choose(int row);
  void _focusCurrent();
  void _place();

  QWidget* _card = nullptr;
  QList<QAbstractButton*> _rows;
  std::optional<QString> _current;
  std::optional<QString> _chosen;
};

// Shows the picker over `context`'s window and waits for it; the chosen code or none.
std::optional<QString> showWilayaPicker(QWidget* context, const std::optional<QString>& current);
