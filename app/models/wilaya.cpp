/*
 * Holds the fixed table of wilaya codes and Arabic names and resolves a code against it; a code is
 * valid exactly when a name is found for it.
 */
#include "wilaya.h"

const QList<Wilaya>& wilayas() {
  // Built on the first call and kept for the program's life, so the returned reference stays valid
  // for every caller.
  static const QList<Wilaya> table = {
      {QStringLiteral("nkc"), QStringLiteral("نواكشوط")},
      {QStringLiteral("adr"), QStringLiteral("أدرار")},
      {QStringLiteral("dnb"), QStringLiteral("داخلت نواذيبو")},
      {QStringLiteral("inc"), QStringLiteral("إينشيري")},
      {QStringLiteral("tgt"), QStringLiteral("تكانت")},
      {QStringLiteral("brk"), QStringLiteral("البراكنة")},
      {QStringLiteral("trz"), QStringLiteral("الترارزة")},
      {QStringLiteral("asb"), QStringLiteral("العصابة")},
      {QStringLiteral("grg"), QStringLiteral("كوركول")},
      {QStringLiteral("gdm"), QStringLiteral("كيديماغا")},
      {QStringLiteral("hde"), QStringLiteral("الحوض الشرقي")},
      {QStringLiteral("hdg"), QStringLiteral("الحوض الغربي")},
      {QStringLiteral("trs"), QStringLiteral("تيرس زمور")},
  };
  return table;
}

std::optional<QString> wilayaLabel(const std::optional<QString>& code) {
  // A null or empty code never matches, whatever the table holds.
  if (!code || code->isEmpty()) return std::nullopt;
  // A linear, exact and case-sensitive scan over the thirteen entries, so "NKC" finds nothing.
  for (const Wilaya& w : wilayas())
    if (w.code == *code) return w.name;
  return std::nullopt;
}

bool isValidWilaya(const std::optional<QString>& code) {
  return wilayaLabel(code).has_value();
}
