#pragma once
// The desert-and-gold palette, the text styles in the Cairo typeface, the icon and emoji fonts, and the
// application theme every screen draws from.

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QString>
#include <QStringView>

// Palette colours as 0xAARRGGBB. Turn them into QColor with argb(): QColor(QRgb) would drop the alpha.
struct TazraPalette {
  static constexpr QRgb gold = 0xFFD6A64A;       // seed and primary: filled buttons, active borders
  static constexpr QRgb lightGold = 0xFFF5D58A;  // icons, text buttons, field labels, values
  static constexpr QRgb sand = 0xFFF4E9D0;       // main text
  static constexpr QRgb mutedSand = 0xFFCDBE9E;  // secondary text, hints, idle icons
  static constexpr QRgb night = 0xFF291813;      // page background; text on gold buttons
  static constexpr QRgb earth = 0xFF3E2723;      // surfaces, app bar
  static constexpr QRgb bark = 0xFF5B3B1F;       // secondary colour, dialog backgrounds
  static constexpr QRgb ember = 0xFFEBCB68;      // the error view's icon
  static constexpr QRgb danger = 0xFFC62828;     // error boxes (fill 15 %, border 50 %)
  static constexpr QRgb line = 0x668A6A49;       // idle borders of input fields
};

inline QColor argb(QRgb value) {
  return QColor::fromRgba(value);
}
// The colour with its alpha multiplied by `opacity` (0..1), as "gold at 12 %".
QColor withOpacity(QRgb value, qreal opacity);

// Family names as registered from the embedded fonts.
inline constexpr const char* kCairoFamily = "Cairo";
inline constexpr const char* kIconFamily = "Material Icons";
inline constexpr const char* kEmojiFamily = "Noto Color Emoji";

// Registers the embedded fonts (Cairo in every weight, Material Icons, Noto Color Emoji) with the font
// database. Runs once per process; later calls return the first result. False when any is missing.
bool registerTazraFonts();
// Families of the embedded fonts that the font database knows, for checks and diagnostics.
QStringList registeredTazraFamilies();

// A text style: Cairo at `pixelSize` logical pixels and a CSS-like weight (400 regular, 700 bold, 800,
// 900), with emoji falling back to the colour emoji font. `letterSpacing` is in logical pixels.
QFont cairoFont(qreal pixelSize, int weight = 400, qreal letterSpacing = 0);
// The Material Icons font at `pixelSize` logical pixels; draw the text returned by materialIcon().
QFont iconFont(qreal pixelSize);
// The glyph of a Material icon by its name ("home", "groups", "error_outline", "emoji_events"); empty
// when the name is unknown.
QString materialIcon(QStringView name);

class QAbstractScrollArea;
// The thin gold vertical scroll bar of our scrolling pages, in place of the platform's default.
void styleThinScrollBar(QAbstractScrollArea* area);

struct TazraTextStyle {
  QFont font;
  QColor color;
};

// The text roles of the theme, largest first.
struct TazraTextTheme {
  TazraTextStyle displayLarge, displayMedium, displaySmall;
  TazraTextStyle headlineLarge, headlineMedium, headlineSmall;
  TazraTextStyle titleLarge, titleMedium, titleSmall;
  TazraTextStyle bodyLarge, bodyMedium, bodySmall;
  TazraTextStyle labelLarge, labelMedium, labelSmall;

  // The same roles, sizes, weights and colours in another family.
  TazraTextTheme withFamily(const QString& family) const;
};

// A dark colour scheme grown from the gold seed.
struct TazraColorScheme {
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  QColor secondary, onSecondary;
  QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
  QColor background, onBackground;
  QColor error, onError;
  QColor outline;
};

struct TazraTheme {
  TazraColorScheme colors;
  QColor scaffoldBackground;
  TazraTextTheme text;
  QColor appBarBackground;
  QColor appBarForeground;
  qreal appBarElevation = 0;
  bool appBarCenterTitle = true;

  // The Qt palette that carries the scheme to standard widgets (dialogs, fields, menus).
  QPalette palette() const;
};

// The theme without the typeface (the text roles use the platform's default family).
TazraTheme buildTazraTheme();
// The theme TazraApp applies: buildTazraTheme() with every text role in Cairo.
const TazraTheme& tazraTheme();
