#pragma once
// Texts another player or a misbehaving server could send, and what any element showing such a text must
// hold to: no markup, nothing that turns the direction of the surrounding line, a bounded length, and no
// characters a layout or a file would choke on. Every element that shows outside text runs these.

#include <QLabel>
#include <QList>
#include <QString>
#include <QTest>
#include <QWidget>

namespace hostile {

inline QString repeated(const QString& piece, int times) {
  QString s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

struct Sample {
  const char* tag;
  QString text;
};

inline QList<Sample> samples() {
  return {
      {"bold markup", QStringLiteral("<b>bold</b> name")},
      {"image from /dev/zero", QStringLiteral("<img src=/dev/zero>")},
      {"image from a local file", QStringLiteral("<img src=/usr/share/pixmaps/debian-logo.png>")},
      {"image from a network path", QStringLiteral("<img src=//host/x>")},
      {"link", QStringLiteral("<a href=\"https://example.com\">click</a>")},
      {"huge table", QStringLiteral("<table width=100000><tr><td>x</td></tr></table>")},
      {"10,000 characters", QString(10000, QLatin1Char('W'))},
      {"10,000 characters in words", repeated(QStringLiteral("word "), 2000)},
      {"right-to-left override", QStringLiteral("\u202Eevil name")},
      {"left-to-right override", QStringLiteral("\u202Dابو")},
      {"embedding without its end", QStringLiteral("\u202Bx")},
      {"isolate without its end", QStringLiteral("\u2067x\u2066y\u2068z")},
      {"stray end of isolate", QStringLiteral("x\u2069\u2069\u202Cy")},
      {"zero-width characters", QStringLiteral("\u200B\u200C\u200D\u2060\uFEFF")},
      {"lone high surrogate", QString(QChar(0xD83D)) + QStringLiteral("x")},
      {"lone low surrogate", QStringLiteral("x") + QChar(0xDE00)},
      {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
      {"line and paragraph breaks", QStringLiteral("one\ntwo\r\u2028three\u2029four")},
      {"emoji on the 20th character", QString(19, QLatin1Char('a')) + QStringLiteral("😀")},
      {"stacked combining marks", QStringLiteral("a") + QString(300, QChar(0x0301))},
      {"latin with trailing neutral", QStringLiteral("Bob!")},
  };
}

// Adds a "text" column with one row per sample.
inline void addRows() {
  QTest::addColumn<QString>("text");
  for (const Sample& s : samples()) QTest::newRow(s.tag) << s.text;
}

// Why `shown` is unsafe to show, or empty when it is fine. `maxChars` bounds its length; line breaks are
// allowed only where the element wraps.
inline QString fault(const QString& shown, int maxChars, bool lineBreaksAllowed = false) {
  if (shown.size() > maxChars) return QStringLiteral("%1 characters shown").arg(shown.size());
  if (!shown.isValidUtf16()) return QStringLiteral("a lone surrogate");
  int depth = 0;
  for (const QChar c : shown) {
    const char16_t u = c.unicode();
    if (u == 0) return QStringLiteral("NUL");
    if (u == u'\n' ? !lineBreaksAllowed : (u < 0x20 || (u >= 0x7F && u < 0xA0)))
      return QStringLiteral("control character U+%1").arg(u, 4, 16, QLatin1Char('0'));
    if (u == 0x2028 || u == 0x2029) return QStringLiteral("line or paragraph separator");
    if (u >= 0x202A && u <= 0x202E) return QStringLiteral("embedding or override U+%1").arg(u, 4, 16);
    if (u >= 0x2066 && u <= 0x2068) ++depth;
    if (u == 0x2069 && --depth < 0) return QStringLiteral("an isolate closed that was never opened");
  }
  if (depth != 0) return QStringLiteral("an isolate left open");
  return {};
}

// Whether `inner` stands inside a direction isolate of `shown` (an isolate around it, nothing in between).
inline bool isolates(const QString& shown, const QString& inner) {
  for (const QChar open : {QChar(0x2066), QChar(0x2067), QChar(0x2068)})
    if (shown.contains(open + inner + QChar(0x2069))) return true;
  return false;
}

// Every label in `root` is plain text and shows nothing unsafe; returns the first fault found.
inline QString labelsFault(const QWidget& root, int maxChars, bool lineBreaksAllowed = false) {
  for (const QLabel* l : root.findChildren<QLabel*>()) {
    if (l->textFormat() != Qt::PlainText)
      return QStringLiteral("label \"%1\" may read markup").arg(l->text().left(40));
    if (const QString f = fault(l->text(), maxChars, lineBreaksAllowed); !f.isEmpty())
      return QStringLiteral("label \"%1\": %2").arg(l->text().left(40), f);
  }
  return {};
}

}  // namespace hostile
