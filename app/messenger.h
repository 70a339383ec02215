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

  // `alignment` places the text inside the notice (centred unless told otherwise).
  void showNotice(const QString& text, int durationMs = kDefaultDurationMs,
                  Qt::Alignment alignment = Qt::AlignHCenter);
  void hideNotice();
  QString currentText() const { return _text; }
  Qt::Alignment currentAlignment() const { return _alignment; }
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
  Qt::Alignment _alignment = Qt::AlignHCenter;
  QTimer _timer;
};
