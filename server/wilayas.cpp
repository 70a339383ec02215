/*
 * Maps a fixed table of wilaya codes to their Arabic names. The code list and the name hash are
 * each built once, on first use, from the same array, so codes() order and name() lookups agree.
 */
#include "wilayas.h"

#include <QHash>

namespace {

struct Wilaya {
  const char* code;
  const char* name;
};

constexpr Wilaya kWilayas[] = {{"nkc", "نواكشوط"},  {"adr", "أدرار"},        {"dnb", "داخلت نواذيبو"},
                               {"inc", "إينشيري"},  {"tgt", "تكانت"},        {"brk", "البراكنة"},
                               {"trz", "الترارزة"}, {"asb", "العصابة"},      {"grg", "كوركول"},
                               {"gdm", "كيديماغا"}, {"hde", "الحوض الشرقي"}, {"hdg", "الحوض الغربي"},
                               {"trs", "تيرس زمور"}};

}  // namespace

const QStringList& wilayas::codes() {
  static const QStringList list = [] {
    QStringList out;
    for (const Wilaya& w : kWilayas) out << QString::fromLatin1(w.code);
    return out;
  }();
  return list;
}

QString wilayas::name(const QString& code) {
  static const QHash<QString, QString> names = [] {
    QHash<QString, QString> out;
    for (const Wilaya& w : kWilayas) out.insert(QString::fromLatin1(w.code), QString::fromUtf8(w.name));
    return out;
  }();
  // An unknown code gives an empty string, which isValid reads as not valid.
  return names.value(code);
}
