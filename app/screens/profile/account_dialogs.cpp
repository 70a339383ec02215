/*
 * Builds the profile screen's confirmation overlays. AccountDialog lays out a centred card with a
 * title, red for a dangerous action and gold otherwise, then a body column that subclasses fill,
 * then a cancel-and-confirm row from addActions. It paints a dimmed backdrop and the card's
 * rounded outline behind the widgets. SignOutDialog closes and signs the session out on confirm.
 * DeleteAccountDialog requires a non-empty password and locks its controls while the session
 * request runs, then either emits deleted and closes or unlocks and shows an error. Every dialog
 * deletes itself once closed.
 */
#include "screens/profile/account_dialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "elements/gold_text.h"
#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "services/app_session.h"
#include "theme.h"

namespace {

constexpr int kCardWidth = 420;
constexpr int kPad = 22;

// The confirming button's stylesheet: solid red, darker while pressed, a light border on focus,
// translucent when disabled.
QString redButtonStyle() {
  return QStringLiteral(
      "QPushButton{background:#C62828;color:#FFFFFF;border:3px solid #C62828;border-radius:14px;"
      "padding:0 15px;outline:none;}"
      "QPushButton:pressed{background:#A31F1F;border-color:#A31F1F;}"
      "QPushButton:focus{border-color:#FFF6D5;}"
      "QPushButton:disabled{background:rgba(198,40,40,0.45);border-color:rgba(198,40,40,0.45);"
      "color:rgba(255,255,255,0.6);}");
}

}  // namespace

AccountDialog::AccountDialog(const QString& title, bool danger, QWidget* host) : OverlayDialog(host) {
  setLayoutDirection(Qt::RightToLeft);
  _card = new QWidget(this);
  auto* col = new QVBoxLayout(_card);
  col->setContentsMargins(kPad, kPad, kPad, kPad);
  col->setSpacing(12);
  if (danger) {
    auto* t = new QLabel(_card);
    t->setObjectName(QStringLiteral("accountDialogTitle"));
    t->setTextFormat(Qt::PlainText);
    t->setText(title);
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    t->setFont(cairoFont(21, 900));
    t->setStyleSheet(QStringLiteral("color:#E53935;background:transparent;"));
    col->addWidget(t);
  } else {
    GoldTextStyle style;
    style.fontSize = 22;
    style.weight = 900;
    col->addWidget(new GoldText(title, style, _card));
  }
  // body() returns the card's own column, so widgets that subclasses add to it come after the
  // title and before the action row.
  _body = col;
}

QLabel* AccountDialog::bodyText(const QString& text, QWidget* parent) {
  // Measured the way it is drawn, so the card is as tall as the wrapped text.
  auto* l = new OutsideLabel(OutsideLabel::Fit::Wrap, parent);
  l->setObjectName(QStringLiteral("accountDialogText"));
  l->setAlignment(Qt::AlignCenter);
  l->setFont(cairoFont(15, 600));
  l->setStyleSheet(QStringLiteral("color:#F4E9D0;background:transparent;"));
  l->setOutsideText(text, outside_text::kParagraphChars);
  return l;
}

// Call once, after the body widgets: the row is appended to the card's column, so anything added
// afterwards lands below the buttons.
void AccountDialog::addActions(const QString& confirmLabel, const QString& confirmName) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 8, 0, 0);
  row->setSpacing(12);
  _cancelBtn = new QPushButton(QStringLiteral("إلغاء"), _card);
  _cancelBtn->setObjectName(QStringLiteral("accountDialogCancel"));
  _cancelBtn->setStyleSheet(dialogButtonStyle(false));
  _confirm = new QPushButton(confirmLabel, _card);
  _confirm->setObjectName(confirmName);
  _confirm->setStyleSheet(redButtonStyle());
  // Right to left, the first added stands at the right: the cancelling button comes first.
  for (QPushButton* b : {_cancelBtn, _confirm}) {
    b->setFont(cairoFont(15, 800));
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    row->addWidget(b, 1);
  }
  qobject_cast<QVBoxLayout*>(_card->layout())->addLayout(row);
  // Closing also deletes the dialog, through closeEvent.
  connect(_cancelBtn, &QPushButton::clicked, this, &QWidget::close);
  setCancelButton(_cancelBtn);
  // Nothing is lost by a stray Enter: the cancelling button is the default.
  setDefaultButton(_cancelBtn);
}

// Width is kCardWidth but no more than the dialog width less 32, never negative. Height is the
// layout's height at that width, capped at the dialog height less 16, and the card is centred.
// Example: a 360×640 dialog gives w = 328, and a wanted height of 300 places the card at (16,
// 170).
QRect AccountDialog::cardRect() const {
  const int w = std::max(0, std::min(kCardWidth, width() - 32));
  QLayout* layout = _card->layout();
  const int wanted = layout->hasHeightForWidth() ? layout->heightForWidth(w) : layout->sizeHint().height();
  const int h = std::min(wanted, height() - 16);
  return QRect((width() - w) / 2, (height() - h) / 2, w, std::max(0, h));
}

void AccountDialog::place() {
  _card->setGeometry(cardRect());
  update();
}

// deleteLater after the base handling, so every path that closes the dialog (cancel, sign-out, a
// successful delete) also disposes of it.
void AccountDialog::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  deleteLater();
}

// Paints the veil, then the card's fill and gold outline behind its child widgets; the half-pixel
// inset keeps the thin border inside the card's rectangle.
void AccountDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor(0, 0, 0, 138));
  const QRectF card = _card->geometry();
  p.setBrush(argb(TazraPalette::earth));
  p.setPen(QPen(withOpacity(TazraPalette::gold, 0.55), 1.2));
  p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

SignOutDialog::SignOutDialog(AppSession* session, QWidget* host)
    : AccountDialog(QStringLiteral("تسجيل الخروج"), false, host) {
  setObjectName(QStringLiteral("signOutDialog"));
  body()->addWidget(bodyText(QStringLiteral("ستعود للعب كضيف على هذا الجهاز. يمكنك الدخول مجدداً في أي وقت "
                                            "لاسترجاع حسابك وتقدّمه."),
                             this));
  addActions(QStringLiteral("خروج"), QStringLiteral("signOutConfirm"));
  // Closes before signing out, so the dialog is already hidden when the session changes.
  connect(confirmButton(), &QPushButton::clicked, this, [this, session] {
    close();
    session->logoutAccount();
  });
  present();
}

DeleteAccountDialog::DeleteAccountDialog(AppSession* session, QWidget* host)
    : AccountDialog(QStringLiteral("حذف الحساب نهائياً"), true, host), _session(session) {
  setObjectName(QStringLiteral("deleteAccountDialog"));
  body()->addWidget(bodyText(QStringLiteral("سيُمحى حسابك وبياناتك الشخصية وأصدقاؤك وما تملكه من عناصر وتقدّمك "
                                            "وكل رصيدك من العود والبعرة، ولا يمكن التراجع عن ذلك."),
                             this));
  auto* label = new QLabel(this);
  label->setTextFormat(Qt::PlainText);
  label->setText(QStringLiteral("اكتب كلمة السر للتأكيد"));
  label->setFont(cairoFont(14, 700));
  label->setStyleSheet(QStringLiteral("color:#F5D58A;background:transparent;"));
  body()->addWidget(label);
  _password = new QLineEdit(this);
  _password->setObjectName(QStringLiteral("deletePassword"));
  _password->setEchoMode(QLineEdit::Password);
  _password->setLayoutDirection(Qt::LeftToRight);
  _password->setMaxLength(128);
  _password->setFont(cairoFont(16, 600));
  _password->setMinimumHeight(44);
  _password->setStyleSheet(QStringLiteral(
      "QLineEdit{background:rgba(41,24,19,0.75);color:#F4E9D0;border:1px solid rgba(138,106,73,0.7);"
      "border-radius:12px;padding:8px 12px;selection-background-color:#D6A64A;selection-color:#291813;}"
      "QLineEdit:focus{border:2px solid #D6A64A;padding:7px 11px;}"));
  body()->addWidget(_password);
  _error = new QLabel(this);
  _error->setObjectName(QStringLiteral("deleteError"));
  _error->setTextFormat(Qt::PlainText);
  _error->setWordWrap(true);
  _error->setFont(cairoFont(13, 700));
  _error->setStyleSheet(QStringLiteral("color:#FF6F60;background:transparent;"));
  _error->hide();
  body()->addWidget(_error);
  addActions(QStringLiteral("حذف نهائياً"), QStringLiteral("deleteConfirm"));
  // The button and Enter in the field both reach confirm, which ignores calls while a request is
  // pending.
  connect(confirmButton(), &QPushButton::clicked, this, &DeleteAccountDialog::confirm);
  connect(_password, &QLineEdit::returnPressed, this, &DeleteAccountDialog::confirm);
  present();
  _password->setFocus();
}

// Locks both buttons and the field together, so the cancel button cannot be clicked and the
// password cannot change mid-request.
void DeleteAccountDialog::_setBusy(bool busy) {
  _busy = busy;
  cancelButtonWidget()->setEnabled(!busy);
  confirmButton()->setEnabled(!busy);
  _password->setEnabled(!busy);
}

// place() re-measures the card, since the shown label adds height.
void DeleteAccountDialog::showError(const QString& text) {
  _error->setText(text);
  _error->show();
  place();
}

// An empty field only shows an error, without contacting the session. Otherwise the controls lock
// and the old error hides before the request. The callback holds a QPointer, so it does nothing if
// the dialog was destroyed meanwhile. On success deleted is emitted before closing; on failure the
// controls unlock and the server's message, or a default one, is shown.
void DeleteAccountDialog::confirm() {
  if (_busy) return;
  if (_password->text().isEmpty()) {
    showError(QStringLiteral("أدخل كلمة السر"));
    return;
  }
  _setBusy(true);
  _error->hide();
  QPointer<DeleteAccountDialog> self(this);
  _session->deleteAccount(_password->text(), this, [self](const AuthResult& result) {
    if (!self) return;
    if (result.ok) {
      emit self->deleted();
      self->close();
      return;
    }
    self->_setBusy(false);
    self->showError(result.message.value_or(QStringLiteral("تعذّر الحذف")));
  });
}
