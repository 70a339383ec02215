/*
 * Holds the five sections as a function-local static, built once on first call; the returned
 * reference lasts for the whole program and its order gives the indices.
 */
#include "main_sections.h"

const QList<MainSection>& mainSections() {
  static const QList<MainSection> sections = {
      {QStringLiteral("الرئيسية"), QStringLiteral("home")},
      {QStringLiteral("الأصدقاء"), QStringLiteral("groups")},
      {QStringLiteral("المتجر"), QStringLiteral("shopping_cart")},
      {QStringLiteral("البطولات"), QStringLiteral("emoji_events")},
      {QStringLiteral("الإعدادات"), QStringLiteral("settings")},
  };
  return sections;
}
