#pragma once
// The app's one notice area: a short floating message at the bottom of the screens, replacing any message
// already shown, gone after its duration or when tapped.

#include <QString>
#include <QTimer>
#include <QWidget>

class Messenger : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDefaultDurationMs = 4000;

  // Lives at the bottom of `host`, above its other children.
  explicit Messenger(QWidget* host);

  void showNotice(const QString& text, int durationMs = kDefaultDurationMs);
  void hideNotice();
  QString currentText() const { return _text; }
  bool isShowing() const { return isVisible(); }

 signals:
  void noticeShown(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void _place();

  QString _text;
  QTimer _timer;
};
