/*
 * Helpers for page bodies: a scroll area that lets the background show through, and a holder that
 * centres a column of content.
 */
#include "scroll_page.h"

#include <QHBoxLayout>
#include <QScrollArea>

#include "theme.h"

QScrollArea* transparentScrollArea(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  styleThinScrollBar(scroll);
  scroll->setWidget(content);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  // This comes after setWidget, which turns the content's fill on.
  content->setAutoFillBackground(false);
  return scroll;
}

QWidget* centredColumn(QWidget* content, const QMargins& margins) {
  auto* holder = new QWidget;
  auto* across = new QHBoxLayout(holder);
  across->setContentsMargins(margins);
  across->addStretch(1);
  // Weight 100 against 1 on each side gives the content nearly all the width up to its maximum;
  // any width left over is split evenly.
  across->addWidget(content, 100);
  across->addStretch(1);
  return holder;
}
