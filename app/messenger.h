#pragma once
// The app's one notice area: a short floating message at the bottom of the screens, replacing any message
// already shown, gone after its duration or when tapped. A notice with an action shows its label as a
// button at the end of the line and stays until the action is used or the notice is tapped away.

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class Messenger : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDefaultDurationMs = 4000;

  // Lives at the bottom of `host`, above its other children.
  explicit Messenger(QWidget* host);

  // `alignment` places the text inside the notice (centred unless told otherwise).
  void showNotice(const QString& text, int durationMs = kDefaultDurationMs,
                  Qt::Alignment alignment = Qt::AlignHCenter);
  // Stays until `action` is used (a tap on its label) or the notice is dismissed or replaced.
  void showActionNotice(const QString& text, const QString& actionLabel, std::function<void()> action);
  void hideNotice();
  // Runs the action of the notice shown (as a tap on its label would); false when it has none.
  bool triggerAction();
  QString currentText() const { return _text; }
  QString currentActionLabel() const { return _actionLabel; }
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
  QRect _actionRect() const;

  QString _text;
  Qt::Alignment _alignment = Qt::AlignHCenter;
  QString _actionLabel;
  std::function<void()> _action;
  QTimer _timer;
};
