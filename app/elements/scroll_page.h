#pragma once
// The scrolling body of our pages over the desert background.

#include <QMargins>

class QScrollArea;
class QWidget;

// A vertical scroll area over `content` that paints nothing of its own, so the page's background shows
// through: no frame, the thin gold bar, and neither the viewport nor the content filling itself
// (QScrollArea turns the content's own fill on when it is set).
QScrollArea* transparentScrollArea(QWidget* content, QWidget* parent = nullptr);

// A holder that keeps `content` in the middle of the page, as wide as its maximum width allows, with
// `margins` around it.
QWidget* centredColumn(QWidget* content, const QMargins& margins = {});
