#pragma once
// The large gold button: icon disc, centred label, and a slight shrink while pressed. Tab reaches it,
// Space, Enter and Return press it.

#include <QWidget>
#include <functional>

class QVariantAnimation;

class GoldButton : public QWidget {
  Q_OBJECT
 public:
  GoldButton(const QString& label, const QString& icon, std::function<void()> onTap, int height = 64,
             QWidget* parent = nullptr);

  double pressScale() const { return _scale; }
  // Room around the box for its shadows.
  static constexpr int kBleed = 14;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void _animateTo(double scale);
  void _tap();

  QString _label;
  QString _icon;
  std::function<void()> _onTap;
  int _height;
  double _scale = 1.0;
  bool _down = false;
  QVariantAnimation* _anim = nullptr;
};
