/*
 * Lays out the card shared by the lobby's dialogs and gives them their fields, labels and buttons.
 * The constructor puts the gold title and the body column in the card; subclasses fill body(),
 * then addActions appends the button row under it. place() sizes the card from cardRect(), and
 * paintEvent draws the veil and the card behind the child widgets. A close, from either button, a
 * tap outside or code, emits finished once and deletes the dialog later.
 */
#include "screens/lobby/lobby_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "elements/gold_text.h"
#include "elements/kit_paint.h"
#include "theme.h"

namespace {
constexpr int kCardWidth = 400;
constexpr int kPad = 22;
constexpr int kButtonHeight = 44;
}  // namespace

// The card's column holds the title, then the body, and addActions later appends the actions row
// as its last item.
LobbyDialog::LobbyDialog(const QString& title, QWidget* host) : OverlayDialog(host), _title(title) {
  _card = new QWidget(this);
  _card->setObjectName(QStringLiteral("lobbyDialogCard"));
  auto* col = new QVBoxLayout(_card);
  col->setContentsMargins(kPad, kPad, kPad, kPad);
  col->setSpacing(12);
  GoldTextStyle titleStyle;
  titleStyle.fontSize = 24;
  titleStyle.weight = 900;
  col->addWidget(new GoldText(title, titleStyle, _card));
  _body = new QVBoxLayout;
  _body->setSpacing(10);
  col->addLayout(_body);
}

QString LobbyDialog::fieldStyle() {
  return QStringLiteral(
      "QLineEdit{background:rgba(41,24,19,0.75);color:#F4E9D0;border:1px solid rgba(138,106,73,0.7);"
      "border-radius:12px;padding:8px 12px;selection-background-color:#D6A64A;selection-color:#291813;}"
      "QLineEdit:focus{border:2px solid #D6A64A;padding:7px 11px;}");
}

QLineEdit* LobbyDialog::field(const QString& objectName, int maxLength, bool obscured, QWidget* parent) {
  auto* f = new QLineEdit(parent);
  f->setObjectName(objectName);
  // Longer pasted text is cut to maxLength, for example 16 characters for a room code.
  f->setMaxLength(maxLength);
  f->setFont(cairoFont(16, 600));
  f->setStyleSheet(fieldStyle());
  f->setMinimumHeight(44);
  if (obscured) f->setEchoMode(QLineEdit::Password);
  return f;
}

QLabel* LobbyDialog::fieldLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setFont(cairoFont(14, 700));
  l->setStyleSheet(QStringLiteral("color:#F5D58A;background:transparent;"));
  return l;
}

QLabel* LobbyDialog::errorLabel(const QString& objectName, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(objectName);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(cairoFont(13, 700));
  l->setStyleSheet(QStringLiteral("color:#FF8A7A;background:transparent;"));
  l->hide();
  return l;
}

// The button has no parent yet; addActions gives it the card as parent when it places it in the
// row.
QPushButton* LobbyDialog::actionButton(const QString& label, const QString& objectName, bool filled) {
  auto* b = new QPushButton(label);
  b->setObjectName(objectName);
  b->setFont(cairoFont(15, filled ? 800 : 700));
  b->setStyleSheet(dialogButtonStyle(filled));
  b->setMinimumHeight(kButtonHeight);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

void LobbyDialog::addActions(QPushButton* cancelButton, QPushButton* confirmButton) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 8, 0, 0);
  row->setSpacing(12);
  // Right to left, the first added stands at the right: the cancelling button comes first.
  for (QPushButton* b : {cancelButton, confirmButton}) {
    // A null button leaves its slot empty, so a dialog may have only one action.
    if (!b) continue;
    b->setParent(_card);
    row->addWidget(b, 1);
  }
  // The card's layout is the QVBoxLayout made in the constructor, so the cast holds.
  qobject_cast<QVBoxLayout*>(_card->layout())->addLayout(row);
  if (cancelButton) {
    setCancelButton(cancelButton);
    // The cancelling button both becomes the cancel button and closes the dialog, which emits
    // finished.
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
  }
  if (confirmButton) setDefaultButton(confirmButton);
}

void LobbyDialog::cancel() {
  // With no cancelling button, Escape or a tap outside still closes the dialog instead of relying
  // on that button.
  if (cancelButton())
    OverlayDialog::cancel();
  else
    close();
}

QRect LobbyDialog::cardRect() const {
  // At most kCardWidth, and 16 pixels from each side on narrow hosts: a 360-wide host gives a
  // 328-wide card at x = 16.
  const int w = std::max(0, std::min(kCardWidth, width() - 32));
  QLayout* layout = _card->layout();
  // Without wrapped text in the card the layout has no height for a width: its preferred height holds.
  const int wanted = layout->hasHeightForWidth() ? layout->heightForWidth(w) : layout->sizeHint().height();
  // The card never takes more than the host's height minus 8 pixels above and below; the max keeps
  // a tiny host from giving a negative height.
  const int h = std::min(wanted, height() - 16);
  return QRect((width() - w) / 2, (height() - h) / 2, w, std::max(0, h));
}

void LobbyDialog::place() {
  _card->setGeometry(cardRect());
  update();
}

void LobbyDialog::mousePressEvent(QMouseEvent* event) {
  // The press is accepted so it never reaches the lobby under the veil; only presses outside the
  // card cancel.
  event->accept();
  if (!_card->geometry().contains(event->position().toPoint())) cancel();
}

void LobbyDialog::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // close() can deliver more than one close event, so the flag makes sure finished and deleteLater
  // happen only once.
  if (_closed) return;
  _closed = true;
  emit finished();
  deleteLater();
}

void LobbyDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The veil covers the whole dialog, and the card's frame follows the card widget's current box.
  paintDialogCard(&p, rect(), _card->geometry());
}
