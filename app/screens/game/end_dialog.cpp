/*
 * Shows the end-of-game card over the game screen and lays out its title, wrapped text and one or
 * two buttons by hand. The card's size comes from the text's wrapped height, and place puts the
 * label and the buttons inside the same rectangle that paintEvent draws. offerReview can add a
 * review button later, but only when no new-game button exists.
 */
#include "end_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "elements/gold_text.h"
#include "elements/kit_paint.h"
#include "theme.h"

namespace {
// The card is at most 360 wide; kPad is its inner margin on all sides.
constexpr qreal kCardWidth = 360;
constexpr qreal kPad = 22;
constexpr int kButtonHeight = 44;
const GoldTextStyle kTitleStyle{30, 900};

}  // namespace

EndDialog::EndDialog(const QString& title, const QString& text, bool offerNewGame, QWidget* screen)
    : OverlayDialog(screen), _title(title), _text(text) {
  setObjectName(QStringLiteral("endDialog"));
  _body = new QLabel(text, this);
  _body->setWordWrap(true);
  _body->setAlignment(Qt::AlignCenter);
  _body->setFont(cairoFont(16, 600));
  _body->setStyleSheet(QStringLiteral("color:#F4E9D0;background:transparent;"));

  // The cancelling button comes before the confirming one.
  _menu = new QPushButton(QStringLiteral("القائمة"), this);
  _menu->setObjectName(QStringLiteral("endMenu"));
  _menu->setFont(cairoFont(15, 700));
  // When "القائمة" is the only button it takes the emphasised style.
  _menu->setStyleSheet(dialogButtonStyle(!offerNewGame));
  _menu->setCursor(Qt::PointingHandCursor);
  connect(_menu, &QPushButton::clicked, this, &EndDialog::menuChosen);
  if (offerNewGame) {
    _newGame = new QPushButton(QStringLiteral("لعبة جديدة"), this);
    _newGame->setObjectName(QStringLiteral("endNewGame"));
    _newGame->setFont(cairoFont(15, 800));
    _newGame->setStyleSheet(dialogButtonStyle(true));
    _newGame->setCursor(Qt::PointingHandCursor);
    connect(_newGame, &QPushButton::clicked, this, &EndDialog::newGameChosen);
  }
  setCancelButton(_menu);
  // Enter picks the new game when one is offered, otherwise "القائمة", and Escape always picks
  // "القائمة". The buttons must exist before present() is called.
  setDefaultButton(_newGame ? _newGame : _menu);
  present();
}

void EndDialog::offerReview() {
  // Repeated calls add nothing, and nothing is added when a new game is offered, because only two
  // button slots exist.
  if (_review || _newGame) return;
  _review = new QPushButton(QStringLiteral("استعراض المباراة"), this);
  _review->setObjectName(QStringLiteral("endReview"));
  _review->setFont(cairoFont(15, 800));
  _review->setStyleSheet(dialogButtonStyle(false));
  _review->setCursor(Qt::PointingHandCursor);
  // The button is created after the dialog may already be showing, so it has to be shown
  // explicitly; place() then splits the row between the two buttons.
  _review->show();
  connect(_review, &QPushButton::clicked, this, &EndDialog::reviewChosen);
  place();
}

QRectF EndDialog::_cardRect() const {
  // The width keeps at least 16 pixels of margin on each side of a narrow screen.
  const qreal w = std::min<qreal>(kCardWidth, width() - 32);
  const int bodyH = _body->heightForWidth(int(w - 2 * kPad));
  // The height is stacked from top to bottom. Worked example: a body of 48 gives
  // 22+56+10+48+22+44+22 = 224, and the card is centred in both directions.
  const qreal h = kPad + _titleHeight + 10 + bodyH + 22 + kButtonHeight + kPad;
  return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

void EndDialog::place() {
  const QRectF card = _cardRect();
  const int inner = int(card.width() - 2 * kPad);
  const int bodyTop = int(card.top() + kPad + _titleHeight + 10);
  _body->setGeometry(int(card.left() + kPad), bodyTop, inner, _body->heightForWidth(inner));
  const int buttonsTop = int(card.bottom() - kPad - kButtonHeight);
  if (QPushButton* second = _newGame ? _newGame : _review) {
    // The two buttons share the inner width with a 12-pixel gap; at 360 wide the inner width is
    // 316, so each button is 152.
    const int half = (inner - 12) / 2;
    // Right to left: "القائمة" first, at the right.
    _menu->setGeometry(int(card.right() - kPad - half), buttonsTop, half, kButtonHeight);
    second->setGeometry(int(card.left() + kPad), buttonsTop, half, kButtonHeight);
  } else {
    _menu->setGeometry(int(card.left() + kPad), buttonsTop, inner, kButtonHeight);
  }
  update();
}

void EndDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = _cardRect();
  paintDialogCard(&p, rect(), card);
  p.setLayoutDirection(Qt::RightToLeft);
  // A leading emoji keeps its own colours; only the words are lettered in gold.
  const QFont font = cairoFont(30, 900);
  const QRectF titleBox(card.left() + 12, card.top() + kPad, card.width() - 24, _titleHeight);
  // space > 0 requires a first word. A title with no space, or one that starts with a space, is
  // painted in gold as a whole.
  const qsizetype space = _title.indexOf(QLatin1Char(' '));
  const QString head = space > 0 ? _title.left(space) : QString();
  // A first word that has no letters counts as an emoji.
  const bool emojiHead =
      !head.isEmpty() && std::none_of(head.begin(), head.end(), [](QChar c) { return c.isLetter(); });
  if (!emojiHead) {
    GoldText::paint(&p, titleBox, _title, kTitleStyle);
    return;
  }
  const QString words = _title.mid(space + 1);
  const QFontMetricsF fm(font);
  const qreal headW = fm.horizontalAdvance(head);
  const qreal gap = fm.horizontalAdvance(QLatin1Char(' '));
  // The width of the words allows for the style's letter spacing on each character plus 8, and is
  // capped so that the head and the words still fit in the box.
  const qreal wordsW = std::min(fm.horizontalAdvance(words) + words.size() * kTitleStyle.letterSpacing + 8,
                                titleBox.width() - headW - gap);
  // The emoji, the gap and the words are centred as one group; the emoji sits at the right and the
  // gold words to its left.
  const qreal right = titleBox.center().x() + (headW + gap + wordsW) / 2;
  p.setFont(font);
  p.setPen(argb(TazraPalette::lightGold));
  p.drawText(QRectF(right - headW, titleBox.top(), headW, titleBox.height()), Qt::AlignCenter, head);
  GoldText::paint(&p, QRectF(right - headW - gap - wordsW, titleBox.top(), wordsW, titleBox.height()), words,
                  kTitleStyle);
}
