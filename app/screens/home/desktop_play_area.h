#pragma once
// The desktop home's play area: the four play tiles and the live panels. Wide enough, the tiles stand in
// two columns on either side of the panels; narrower, they form a two-by-two block with the panels below,
// so nothing is cut or squeezed at small desktop windows.

#include <QList>
#include <QWidget>

class QGridLayout;

class DesktopPlayArea : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSpacing = 16;
  // The narrowest the panels may be between the tile columns.
  static constexpr int kMinPanelWidth = 340;

  // `tiles` in order: online, friend, two players, computer. Takes ownership of the widgets.
  DesktopPlayArea(const QList<QWidget*>& tiles, QWidget* panels, QWidget* parent = nullptr);

  // True while the panels stand between the tile columns.
  bool isWide() const { return _wide; }
  static bool fitsWide(int width);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _arrange(bool wide);

  QList<QWidget*> _tiles;
  QWidget* _panels;
  QGridLayout* _grid;
  bool _wide = true;
};
