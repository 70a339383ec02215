/*
 * Builds the two placeholder pages used before server content arrives: a vertically centred
 * progress ring, and a centred column of icon, gold heading and muted line.
 */
#include "screens/common/empty_state.h"

#include <QLabel>
#include <QVBoxLayout>

#include "elements/gold_text.h"
#include "progress_ring.h"
#include "screens/settings/settings_rows.h"
#include "theme.h"

namespace empty_state {

QLabel* centred(QLabel* label) {
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

QWidget* waitingPage(const QString& objectName) {
  auto* page = new QWidget;
  page->setObjectName(objectName);
  auto* col = new QVBoxLayout(page);
  // Equal stretches above and below keep the ring in the vertical middle of the page.
  col->addStretch(1);
  col->addWidget(new ProgressRing(page), 0, Qt::AlignHCenter);
  col->addStretch(1);
  return page;
}

QWidget* emptyPage(QLabel* icon, const QString& heading, const QString& line, const QString& objectName,
                   const QString& headingName) {
  auto* page = new QWidget;
  page->setObjectName(objectName);
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(24, 0, 24, 0);
  col->setSpacing(6);
  col->addStretch(1);
  // The icon is reparented to the page, so the page owns and deletes it.
  icon->setParent(page);
  col->addWidget(icon, 0, Qt::AlignHCenter);
  GoldTextStyle style;
  style.fontSize = 20;
  style.weight = 800;
  // With elision off, a long heading is shown in full.
  style.elide = false;
  auto* title = new GoldText(heading, style, page);
  title->setObjectName(headingName);
  col->addWidget(title);
  col->addWidget(centred(textLabel(line, 14, 500, TazraPalette::mutedSand, page)));
  col->addStretch(1);
  return page;
}

}  // namespace empty_state
