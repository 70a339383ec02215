#include "screens/profile/profile_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "elements/desert_scaffold.h"
#include "elements/gold_button.h"
#include "elements/gold_text.h"
#include "elements/golden_frame.h"
#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "elements/player_avatar.h"
#include "elements/scroll_page.h"
#include "navigator.h"
#include "screens/auth/auth_screen.h"
#include "screens/common/coming_soon.h"
#include "screens/profile/account_dialogs.h"
#include "services/app_session.h"
#include "theme.h"

namespace {

QLabel* plain(const QString& text, double size, int weight, QRgb color, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setWordWrap(true);
  l->setFont(cairoFont(size, weight));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, argb(color));
  l->setPalette(pal);
  return l;
}

QLabel* icon(QStringView name, QRgb color, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setText(materialIcon(name));
  l->setFont(iconFont(30));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, argb(color));
  l->setPalette(pal);
  return l;
}

QPushButton* redTextButton(const QString& label, const QString& objectName, QWidget* parent) {
  auto* b = new QPushButton(label, parent);
  b->setObjectName(objectName);
  b->setFont(cairoFont(15, 800));
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(40);
  b->setStyleSheet(QStringLiteral(
      "QPushButton{color:#EF5350;background:transparent;border:none;border-radius:10px;padding:0 12px;}"
      "QPushButton:hover{background:rgba(239,83,80,0.12);}"
      "QPushButton:focus{border:2px solid #FFF6D5;}"));
  return b;
}

// The gold title of a card beside its icon, at the card's leading side.
QWidget* titleRow(QStringView iconName, const QString& title, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(10);
  h->addWidget(icon(iconName, TazraPalette::lightGold, row));
  GoldTextStyle style;
  style.fontSize = 19;
  style.weight = 800;
  h->addWidget(new GoldText(title, style, row));
  h->addStretch(1);
  return row;
}

GoldenFrame* card(QWidget* content, QWidget* parent) {
  GoldenFrameStyle style;
  style.padding = QMargins(16, 14, 16, 14);
  return new GoldenFrame(content, style, parent);
}

}  // namespace

ProfileScreen::ProfileScreen(AppSession* session, QWidget* parent)
    : QWidget(parent), _session(session ? session : &AppSession::instance()) {
  setObjectName(QStringLiteral("profileScreen"));
  auto* content = new QWidget;
  content->setMaximumWidth(kContentWidth);
  _cards = new QVBoxLayout(content);
  _cards->setContentsMargins(12, 8, 12, 24);
  _cards->setSpacing(14);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(QStringLiteral("حسابي"), transparentScrollArea(centredColumn(content)),
                                      -1, true, QList<QWidget*>{}, this));

  connect(&_session->profile(), &ProfileState::changed, this, &ProfileScreen::_rebuild);
  connect(_session, &AppSession::identityRevisionChanged, this, &ProfileScreen::_rebuild);
  _rebuild();
  _session->online().getProfile();
}

void ProfileScreen::_rebuild() {
  while (QLayoutItem* item = _cards->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  _cards->addWidget(_headerCard());
  const Identity* id = _session->identity();
  const bool registered = id && id->token && !id->token->isEmpty();
  _accountCard = registered ? _registeredCard() : _guestCard();
  _cards->addWidget(_accountCard);
  _cards->addStretch(1);
}

QWidget* ProfileScreen::_headerCard() {
  const Identity* id = _session->identity();
  const ProfileState& profile = _session->profile();
  auto* content = new QWidget;
  auto* h = new QHBoxLayout(content);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(14);
  h->addWidget(
      new PlayerAvatar(id && id->avatar ? *id->avatar : QString(), 30, id ? id->frame : QString(), content));
  auto* text = new QWidget(content);
  auto* col = new QVBoxLayout(text);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  auto* name = new OutsideLabel(OutsideLabel::Fit::Line, text);
  name->setObjectName(QStringLiteral("profileName"));
  name->setFont(cairoFont(20, 700));
  name->setStyleSheet(QStringLiteral("color:#F4E9D0;background:transparent;"));
  name->setName(id ? id->name : profile.name());
  col->addWidget(name);
  // "الكود: " and the code in labels of their own: the code keeps its own direction.
  auto* codeRow = new QHBoxLayout;
  codeRow->setSpacing(4);
  auto* codeLabel = plain(QStringLiteral("الكود:"), 14, 600, TazraPalette::lightGold, text);
  codeLabel->setWordWrap(false);
  codeRow->addWidget(codeLabel);
  auto* code = new OutsideLabel(OutsideLabel::Fit::Line, text);
  code->setObjectName(QStringLiteral("profileCode"));
  code->setFont(cairoFont(14, 600, 1));
  code->setStyleSheet(QStringLiteral("color:#F5D58A;background:transparent;"));
  code->setOutsideText(profile.publicId().isEmpty() ? QStringLiteral("—") : profile.publicId(),
                       outside_text::kNameChars);
  codeRow->addWidget(code, 1);
  col->addLayout(codeRow);
  h->addWidget(text, 1);
  auto* frame = card(content, nullptr);
  frame->setObjectName(QStringLiteral("profileHeaderCard"));
  return frame;
}

QWidget* ProfileScreen::_guestCard() {
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  col->addWidget(titleRow(u"shield", QStringLiteral("احمِ حسابك"), content));
  col->addWidget(plain(QStringLiteral("أنت تلعب كضيف. أنشئ حساباً ليُحفظ تقدّمك (العملات، التصنيف، الإنجازات، "
                                      "الأصدقاء) وتسترجعه بعد حذف التطبيق أو من أي جهاز آخر."),
                       14, 500, TazraPalette::sand, content));
  auto* button = new GoldButton(
      QStringLiteral("الدخول برقم الهاتف"), QStringLiteral("phone"), [this] { signIn(); }, 56, content);
  button->setObjectName(QStringLiteral("profileSignIn"));
  col->addWidget(button);
  auto* frame = card(content, nullptr);
  frame->setObjectName(QStringLiteral("accountCardGuest"));
  return frame;
}

QWidget* ProfileScreen::_registeredCard() {
  const Identity* id = _session->identity();
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  col->addWidget(titleRow(u"verified_user", QStringLiteral("حسابك محمي"), content));
  // The user name comes from the account service: plain text, isolated so that it cannot turn the line.
  auto* line =
      plain(QStringLiteral("مسجّل باسم «") +
                outside_text::isolated(id && id->username ? *id->username : QString()) + QStringLiteral("»"),
            14, 600, TazraPalette::sand, content);
  line->setObjectName(QStringLiteral("profileUsername"));
  col->addWidget(line);
  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  auto* out = redTextButton(QStringLiteral("خروج"), QStringLiteral("profileSignOut"), content);
  connect(out, &QPushButton::clicked, this, [this] { openSignOutDialog(); });
  auto* del = redTextButton(QStringLiteral("حذف الحساب"), QStringLiteral("profileDelete"), content);
  connect(del, &QPushButton::clicked, this, [this] { openDeleteDialog(); });
  actions->addWidget(out);
  actions->addWidget(del);
  actions->addStretch(1);
  col->addLayout(actions);
  auto* frame = card(content, nullptr);
  frame->setObjectName(QStringLiteral("accountCardRegistered"));
  return frame;
}

void ProfileScreen::signIn() {
  QPointer<ProfileScreen> self(this);
  openAuthScreen(
      this, AuthMode::login,
      [self] {
        if (self && self->_session->hasAccount()) self->_session->online().getProfile();
      },
      _session);
}

SignOutDialog* ProfileScreen::openSignOutDialog() {
  return new SignOutDialog(_session, this);
}

DeleteAccountDialog* ProfileScreen::openDeleteDialog() {
  auto* dialog = new DeleteAccountDialog(_session, this);
  connect(dialog, &DeleteAccountDialog::deleted, this,
          [this] { showNotice(this, QStringLiteral("تم حذف حسابك نهائياً"), 4000); });
  return dialog;
}

ProfileScreen* openProfileScreen(QWidget* from, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  ProfileScreen* screen = nullptr;
  nav->push([&]() -> QWidget* { return screen = new ProfileScreen(session); });
  return screen;
}
