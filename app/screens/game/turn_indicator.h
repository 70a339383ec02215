#pragma once
// Whose turn it is, as one line of text that cross-fades over 200 ms when it changes; a small spinner
// stands before the text while the computer is thinking.

#include <QVariantAnimation>
#include <QWidget>

class ProgressRing;

class TurnIndicator : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFadeMs = 200;

  explicit TurnIndicator(QWidget* parent = nullptr);

  void setText(const QString& text, bool spinner);
  QString text() const { return _text; }
  bool spinnerShown() const { return _spinnerOn; }

  QSize sizeHint() const override { return {280, 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _placeSpinner();

  QString _text;
  QString _previous;
  bool _spinnerOn = false;
  qreal _fade = 1;  // 0 shows the previous text, 1 the current one
  QVariantAnimation _animation;
  ProgressRing* _spinner = nullptr;
};
