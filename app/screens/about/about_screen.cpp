/*
 * Builds the about screen once, in its constructor: a centred column of emblem, name, tagline and
 * golden cards inside a scroll area under the desert scaffold. The version card starts with
 * versionText of no version and is rewritten when readAppVersion calls back, which may be after
 * construction. The rules card opens the rules screen when tapped.
 */
#include "about_screen.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "about_emblem.h"
#include "elements/desert_scaffold.h"
#include "elements/gold_text.h"
#include "elements/golden_frame.h"
#include "elements/ornament.h"
#include "elements/scroll_page.h"
#include "screens/rules/rules_screen.h"
#include "screens/settings/settings_rows.h"
#include "theme.h"

namespace {

// A golden card: a light gold icon and a gold title at the start of the header row, the text below.
GoldenFrame* card(const QString& icon, const QString& title, QLabel* text, QWidget* parent) {
  // content becomes the parent of the icon, the title and the passed label, so callers may create
  // the label without a parent.
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(iconLabel(icon, 20, TazraPalette::lightGold, content));
  GoldTextStyle style;
  style.fontSize = 14;
  style.alignment =
      Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;  // the right edge, whatever the direction
  header->addWidget(new GoldText(title, style, content), 1);
  col->addLayout(header);
  text->setParent(content);
  // Word wrap is forced so long Arabic text stays within the frame's width.
  text->setWordWrap(true);
  col->addWidget(text);
  GoldenFrameStyle frame;
  frame.padding = QMargins(18, 14, 18, 16);
  frame.margin = QMargins(4, 6, 4, 6);
  return new GoldenFrame(content, frame, parent);
}

}  // namespace

AboutScreen::AboutScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("aboutScreen"));
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(16, 8, 16, 24);
  col->setSpacing(4);
  col->addWidget(new AboutEmblem(body), 0, Qt::AlignHCenter);

  GoldTextStyle nameStyle;
  nameStyle.fontSize = 38;
  nameStyle.weight = 900;
  nameStyle.letterSpacing = 2;
  col->addWidget(new GoldText(QStringLiteral("تازرا"), nameStyle, body));
  auto* tagline = textLabel(QStringLiteral("ضامة الأجداد على رقعة من رمال الصحراء"), 15, 400,
                            TazraPalette::lightGold, body);
  // The letter spacing goes onto a copy of the font textLabel gave, keeping its size and weight.
  QFont f = tagline->font();
  f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  tagline->setFont(f);
  tagline->setAlignment(Qt::AlignCenter);
  col->addWidget(tagline);
  col->addWidget(new Ornament(body), 0, Qt::AlignHCenter);
  col->addSpacing(6);

  col->addWidget(
      card(QStringLiteral("menu_book"), QStringLiteral("عن اللعبة"),
           textLabel(QStringLiteral("تازرا لعبة لوحية تقليدية من موريتانيا، تناقلتها الأجيال جيلاً بعد "
                                    "جيل، وتُلعب على رقعة من ٩ × ٩."),
                     14, 400, TazraPalette::sand, nullptr),
           body));
  {
    auto* text = textLabel(QStringLiteral("القواعد في بطاقات قصيرة، لكل قاعدة رقعة صغيرة توضّحها."), 14, 400,
                           TazraPalette::sand, nullptr);
    // The card reuses the rules screen's own title, so both read the same.
    GoldenFrame* rules = card(QStringLiteral("school"), RulesScreen::kTitle, text, body);
    rules->setObjectName(QStringLiteral("rulesRow"));
    rules->setTapAction([this] { openRulesScreen(this); });
    rules->setCursor(Qt::PointingHandCursor);
    col->addWidget(rules);
  }
  col->addWidget(card(QStringLiteral("person"), QStringLiteral("برمجة وتطوير"),
                      textLabel(QStringLiteral("فريق تازرا"), 14, 400, TazraPalette::sand, nullptr), body));
  // Kept so the callback can rewrite it; until then it shows versionText(std::nullopt).
  _version = textLabel(versionText(std::nullopt), 14, 700, TazraPalette::sand, nullptr);
  _version->setObjectName(QStringLiteral("versionValue"));
  col->addWidget(card(QStringLiteral("verified"), QStringLiteral("إصدار التطبيق"), _version, body));

  col->addSpacing(10);
  auto* closing =
      textLabel(QStringLiteral("صُنع بشغف للحفاظ على التراث 🐪"), 13, 400, TazraPalette::mutedSand, body);
  QPalette pal = closing->palette();
  // The closing line is drawn at 90% of muted sand through the palette, overriding the colour
  // given to textLabel.
  pal.setColor(QPalette::WindowText, withOpacity(TazraPalette::mutedSand, 0.9));
  closing->setPalette(pal);
  closing->setAlignment(Qt::AlignCenter);
  col->addWidget(closing);
  col->addStretch(1);

  // At most 440 wide, centred.
  auto* holder = new QWidget;
  auto* centre = new QHBoxLayout(holder);
  centre->setContentsMargins(0, 0, 0, 0);
  body->setMaximumWidth(kMaxContentWidth);
  centre->addWidget(body);

  // The scroll area wraps the holder, so the whole column scrolls when it is taller than the
  // window.
  auto* scroll = transparentScrollArea(holder);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The scaffold frames the page under the title حول اللعبة with the scroll area as its body.
  outer->addWidget(new DesertScaffold(QStringLiteral("حول اللعبة"), scroll, -1, true, {}, this));

  // The callback may run after the constructor returns; it stores the version in _appVersion and
  // rewrites the label through versionText.
  readAppVersion(this, [this](const AppVersion& v) {
    _appVersion = v;
    _version->setText(versionText(_appVersion));
  });
}

// Reads the label itself, so before readAppVersion answers it gives versionText(std::nullopt).
QString AboutScreen::versionShown() const {
  return _version->text();
}
