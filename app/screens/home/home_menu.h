#pragma once
// The home screen's menu: a round "menu" button beside the bell that opens a small panel of links to the
// pages that are no main section (how to play, about). Tapping a row opens its page and closes the
// panel; tapping outside, or Escape, only closes it.

#include <QList>
#include <QPointer>
#include <functional>

#include "elements/kit_button.h"
#include "elements/overlay_dialog.h"

struct HomeMenuEntry {
  QString name;  // object name of the row, for tests
  QString icon;  // a material icon name
  QString title;
  std::function<void(QWidget* context)> open;  // opens the page above the screen holding `context`
};

// The entries, in order.
QList<HomeMenuEntry> homeMenuEntries();

class HomeMenu : public OverlayDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 240;
  static constexpr int kRowHeight = 48;
  static constexpr int kMargin = 10;

  // Anchored under `anchor`, inside `host`.
  HomeMenu(QWidget* anchor, QList<HomeMenuEntry> entries, QWidget* host);

  QWidget* panel() const { return _panel; }
  QList<QAbstractButton*> rows() const { return _rows; }
  void cancel() override { closeMenu(); }
  void closeMenu();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void place() override;

 private:
  QPointer<QWidget> _anchor;
  QWidget* _panel = nullptr;
  QList<QAbstractButton*> _rows;
};

class HomeMenuButton : public KitButton {
  Q_OBJECT
 public:
  explicit HomeMenuButton(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {48, 48}; }
  // The panel while it is open.
  HomeMenu* menu() const { return _menu; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<HomeMenu> _menu;
};
