#pragma once
// The five main sections the bottom bar and the side rail lead to, in index order.

#include <QList>
#include <QString>

struct MainSection {
  QString label;
  QString icon;  // Material icon name
};

const QList<MainSection>& mainSections();
