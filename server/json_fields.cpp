/*
 * Validates and cleans values taken from client JSON: typed reads that yield no value on a wrong
 * type or range, text cleaning for what other players see, grapheme-aware cutting, and format
 * checks for public ids and tokens. Each function stands alone and keeps no state.
 */
#include "json_fields.h"

#include <QTextBoundaryFinder>
#include <cmath>

namespace jf {

std::optional<qint64> integer(const QJsonValue& v, qint64 lo, qint64 hi) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // Rejects NaN, infinities and fractions: 3.5 fails, 3.0 gives 3, and 7 with hi = 5 fails.
  if (!std::isfinite(d) || d != std::floor(d) || d < double(lo) || d > double(hi)) return std::nullopt;
  return static_cast<qint64>(d);
}

std::optional<QString> text(const QJsonObject& o, const char* key, int maxLen, bool trim) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString()) return std::nullopt;
  QString s = v.toString();
  if (trim) s = s.trimmed();
  // The length is checked after trimming, so padding does not count toward maxLen.
  if (s.size() > maxLen) return std::nullopt;
  return s;
}

QString shownText(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    // A well-formed pair is copied whole; a lone half is dropped by the surrogate test below.
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
      out += c;
      out += s[++i];
      continue;
    }
    const char16_t u = c.unicode();
    // Whitespace controls such as tab and newline are kept, since isSpace holds for them.
    if (c.isSurrogate() || (c.category() == QChar::Other_Control && !c.isSpace())) continue;
    if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)) continue;
    out += c;
  }
  return out;
}

QString cutText(const QString& s, int maxLen) {
  if (s.size() <= maxLen) return s;
  QTextBoundaryFinder bounds(QTextBoundaryFinder::Grapheme, s);
  bounds.setPosition(maxLen);
  // With maxLen 5 and a two-unit emoji at units 4 and 5, position 5 is inside it, so the cut moves
  // back to 4; qMax guards a negative result when no earlier boundary is found.
  const qsizetype cut = bounds.isAtBoundary() ? maxLen : bounds.toPreviousBoundary();
  return s.left(qMax<qsizetype>(0, cut));
}

bool isPublicId(const QString& s) {
  if (s.size() != 9 || !s.startsWith(QLatin1String("TZ-"))) return false;
  for (int i = 3; i < 9; ++i) {
    const QChar c = s[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool isToken(const QString& s, int maxLen) {
  if (s.isEmpty() || s.size() > maxLen) return false;
  for (const QChar c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' || c == '-')) return false;
  }
  return true;
}

}  // namespace jf
