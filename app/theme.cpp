/*
 * Registers the embedded font files once, builds the app's dark theme (colour scheme,
 * Material-sized text styles and a matching QPalette), and provides font and icon helpers.
 * registerTazraFonts runs loadFonts on its first call only, and cairoFont, iconFont and
 * registeredTazraFamilies call it first so the families exist before a QFont names them. Icon
 * names resolve to code points through a table parsed once from a resource file. tazraTheme builds
 * the theme once and then rebinds every text style to kCairoFamily through withFamily.
 */
#include "theme.h"

#include <QAbstractScrollArea>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QScrollBar>
#include <QStringList>

// Multiplies the colour's own alpha, clamped to 0..1: alpha 0.8 at opacity 0.5 gives 0.4, and at
// opacity 2 it gives 1.
QColor withOpacity(QRgb value, qreal opacity) {
  QColor c = QColor::fromRgba(value);
  c.setAlphaF(std::clamp(c.alphaF() * opacity, 0.0, 1.0));
  return c;
}

namespace {

struct FontFile {
  const char* path;
  const char* family;
};

// Every weight of Cairo is its own file; the font database maps weights within the family.
constexpr FontFile kFontFiles[] = {
    {":/fonts/Cairo_200ExtraLight.ttf", kCairoFamily},  {":/fonts/Cairo_300Light.ttf", kCairoFamily},
    {":/fonts/Cairo_400Regular.ttf", kCairoFamily},     {":/fonts/Cairo_500Medium.ttf", kCairoFamily},
    {":/fonts/Cairo_600SemiBold.ttf", kCairoFamily},    {":/fonts/Cairo_700Bold.ttf", kCairoFamily},
    {":/fonts/Cairo_800ExtraBold.ttf", kCairoFamily},   {":/fonts/Cairo_900Black.ttf", kCairoFamily},
    {":/fonts/MaterialIcons-Regular.ttf", kIconFamily}, {":/fonts/NotoColorEmoji.ttf", kEmojiFamily},
};

// A function-local static exists from its first use, whatever order other statics are built in.
QStringList& loadedFamilies() {
  static QStringList families;
  return families;
}

// A file that fails is logged and skipped and makes the result false, but the rest still load; a
// family named by several files is listed only once.
bool loadFonts() {
  bool ok = true;
  for (const FontFile& f : kFontFiles) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(f.path));
    if (id < 0) {
      qWarning("tazra: embedded font %s could not be loaded", f.path);
      ok = false;
      continue;
    }
    for (const QString& family : QFontDatabase::applicationFontFamilies(id))
      if (!loadedFamilies().contains(family)) loadedFamilies().append(family);
  }
  return ok;
}

// Filled on the first call: a line without exactly two space-separated fields, a bad hex value,
// zero or a value past 0x10FFFF is skipped, and a missing file leaves the table empty so every
// name finds nothing.
const QHash<QString, char32_t>& iconCodepoints() {
  // "name hex" per line, made at build time from the icon font's own codepoint table.
  static const QHash<QString, char32_t> table = [] {
    QHash<QString, char32_t> t;
    QFile file(QStringLiteral(":/fonts/material_codepoints.txt"));
    if (!file.open(QIODevice::ReadOnly)) return t;
    for (const QByteArray& raw : file.readAll().split('\n')) {
      const QList<QByteArray> parts = raw.trimmed().split(' ');
      if (parts.size() != 2) continue;
      bool ok = false;
      const uint code = parts[1].toUInt(&ok, 16);
      if (ok && code > 0 && code <= 0x10FFFF) t.insert(QString::fromLatin1(parts[0]), char32_t(code));
    }
    return t;
  }();
  return table;
}

// Sizes round to whole pixels, at least 1: 0.4 becomes 1 and 11.5 becomes 12. The family is left
// at the default; tazraTheme rebinds it.
TazraTextStyle style(qreal size, int weight, QRgb color) {
  QFont f;
  f.setPixelSize(qMax(1, qRound(size)));
  f.setWeight(QFont::Weight(weight));
  return {f, argb(color)};
}

}  // namespace

bool registerTazraFonts() {
  // The static runs loadFonts once; later calls return that first result, even a failed one,
  // without retrying.
  static const bool ok = loadFonts();
  return ok;
}

QStringList registeredTazraFamilies() {
  registerTazraFonts();
  return loadedFamilies();
}

QFont cairoFont(qreal pixelSize, int weight, qreal letterSpacing) {
  registerTazraFonts();
  QFont f;
  // Emoji are not in Cairo: the family list lets each missing glyph fall back to the colour font.
  f.setFamilies({QString::fromLatin1(kCairoFamily), QString::fromLatin1(kEmojiFamily)});
  // Weight is clamped to 100..900, so 950 becomes 900; spacing is set only when nonzero, and
  // hinting is turned off.
  f.setPixelSize(qMax(1, qRound(pixelSize)));
  f.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
  if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QFont iconFont(qreal pixelSize) {
  registerTazraFonts();
  QFont f(QString::fromLatin1(kIconFamily));
  f.setPixelSize(qMax(1, qRound(pixelSize)));
  f.setWeight(QFont::Normal);
  // No merging keeps Qt from substituting a glyph from another font when the icon font lacks one.
  f.setStyleStrategy(QFont::NoFontMerging);
  return f;
}

QString materialIcon(QStringView name) {
  const auto& table = iconCodepoints();
  // An unknown name gives an empty string; fromUcs4 turns a code point above 0xFFFF into a
  // surrogate pair.
  const auto it = table.constFind(name.toString());
  if (it == table.constEnd()) return {};
  const char32_t code = it.value();
  return QString::fromUcs4(&code, 1);
}

TazraTextTheme TazraTextTheme::withFamily(const QString& family) const {
  TazraTextTheme t = *this;
  for (TazraTextStyle* s :
       {&t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineLarge, &t.headlineMedium,
        &t.headlineSmall, &t.titleLarge, &t.titleMedium, &t.titleSmall, &t.bodyLarge, &t.bodyMedium,
        &t.bodySmall, &t.labelLarge, &t.labelMedium, &t.labelSmall}) {
    // For kCairoFamily the style's size and weight go through cairoFont, which adds the emoji
    // fallback and drops hinting; any other family only replaces the family list.
    if (family == QLatin1String(kCairoFamily)) {
      s->font = cairoFont(s->font.pixelSize(), s->font.weight());
    } else {
      s->font.setFamilies({family});
    }
  }
  return t;
}

QPalette TazraTheme::palette() const {
  QPalette p;
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // The disabled group swaps the three text roles to mutedSand; every other role is the same in
    // all groups.
    const bool off = g == QPalette::Disabled;
    p.setColor(g, QPalette::Window, scaffoldBackground);
    p.setColor(g, QPalette::WindowText, off ? argb(TazraPalette::mutedSand) : colors.onBackground);
    p.setColor(g, QPalette::Base, colors.surface);
    p.setColor(g, QPalette::AlternateBase, colors.surfaceVariant);
    p.setColor(g, QPalette::Text, off ? argb(TazraPalette::mutedSand) : colors.onSurface);
    p.setColor(g, QPalette::PlaceholderText, argb(TazraPalette::mutedSand));
    p.setColor(g, QPalette::Button, colors.secondary);
    p.setColor(g, QPalette::ButtonText, off ? argb(TazraPalette::mutedSand) : colors.onSecondary);
    p.setColor(g, QPalette::BrightText, argb(TazraPalette::lightGold));
    p.setColor(g, QPalette::Highlight, colors.primary);
    p.setColor(g, QPalette::HighlightedText, colors.onPrimary);
    p.setColor(g, QPalette::Link, argb(TazraPalette::lightGold));
    p.setColor(g, QPalette::LinkVisited, colors.primary);
    p.setColor(g, QPalette::ToolTipBase, colors.secondary);
    p.setColor(g, QPalette::ToolTipText, colors.onSecondary);
    p.setColor(g, QPalette::Light, colors.primaryContainer.lighter(130));
    p.setColor(g, QPalette::Midlight, colors.surfaceVariant);
    p.setColor(g, QPalette::Mid, colors.outline);
    p.setColor(g, QPalette::Dark, scaffoldBackground.darker(130));
    p.setColor(g, QPalette::Shadow, Qt::black);
  }
  return p;
}

TazraTheme buildTazraTheme() {
  // Text styles are built on the default family here; tazraTheme rebinds them to kCairoFamily.
  TazraTheme t;
  // The dark scheme keeps the gold seed as primary; the other roles come from the palette so every
  // standard widget stays inside the desert colours.
  TazraColorScheme& c = t.colors;
  c.primary = argb(TazraPalette::gold);
  c.onPrimary = argb(TazraPalette::night);
  c.primaryContainer = argb(0xFF6B4E12);
  c.onPrimaryContainer = argb(TazraPalette::lightGold);
  c.secondary = argb(TazraPalette::bark);
  c.onSecondary = argb(TazraPalette::sand);
  c.surface = argb(TazraPalette::earth);
  c.onSurface = argb(TazraPalette::sand);
  c.surfaceVariant = argb(0xFF4E342B);
  c.onSurfaceVariant = argb(TazraPalette::mutedSand);
  c.background = argb(TazraPalette::night);
  c.onBackground = argb(TazraPalette::sand);
  c.error = argb(0xFFFFB4AB);
  c.onError = argb(0xFF690005);
  c.outline = argb(0xFF8A6A49);

  t.scaffoldBackground = argb(TazraPalette::night);
  t.appBarBackground = argb(TazraPalette::earth);
  t.appBarForeground = argb(TazraPalette::sand);
  t.appBarElevation = 0;
  t.appBarCenterTitle = true;

  // Material sizes and weights; body and display roles in sand, the rest in the surface colour.
  constexpr QRgb sand = TazraPalette::sand;
  TazraTextTheme& x = t.text;
  x.displayLarge = style(57, 400, sand);
  x.displayMedium = style(45, 400, sand);
  x.displaySmall = style(36, 400, sand);
  x.headlineLarge = style(32, 400, sand);
  x.headlineMedium = style(28, 400, sand);
  x.headlineSmall = style(24, 400, sand);
  x.titleLarge = style(22, 400, sand);
  x.titleMedium = style(16, 500, sand);
  x.titleSmall = style(14, 500, sand);
  x.bodyLarge = style(16, 400, sand);
  x.bodyMedium = style(14, 400, sand);
  x.bodySmall = style(12, 400, sand);
  x.labelLarge = style(14, 500, sand);
  x.labelMedium = style(12, 500, sand);
  x.labelSmall = style(11, 500, sand);
  return t;
}

const TazraTheme& tazraTheme() {
  // Built once on the first call; C++ runs that initialisation once even with several threads.
  static const TazraTheme theme = [] {
    TazraTheme t = buildTazraTheme();
    t.text = t.text.withFamily(QString::fromLatin1(kCairoFamily));
    return t;
  }();
  return theme;
}

void styleThinScrollBar(QAbstractScrollArea* area) {
  // Only the vertical bar is styled; a zero height on the add and sub lines hides its arrow
  // buttons.
  area->verticalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical{background:transparent;width:6px;margin:4px 0;}"
      "QScrollBar::handle:vertical{background:rgba(214,166,74,0.55);border-radius:3px;min-height:28px;}"
      "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
      "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"));
}
