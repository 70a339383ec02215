/*
 * ProfileScreen is the account page. Its constructor puts a scrolling, width-limited column of
 * cards inside a DesertScaffold. It connects ProfileState::changed and identityRevisionChanged to
 * _rebuild, which throws every card away and builds them again from the session's identity and
 * profile mirror. After building, it asks the online service for the profile. Callbacks handed to
 * the cards hold a QPointer, so they do nothing once the screen is gone. The edit actions only
 * open dialogs or call the session, and the cards change only when those signals fire again.
 */
#include "screens/profile/profile_screen.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "elements/desert_scaffold.h"
#include "elements/gold_button.h"
#include "elements/gold_text.h"
#include "elements/golden_frame.h"
#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "elements/player_avatar.h"
#include "elements/scroll_page.h"
#include "models/avatar_encoding.h"
#include "navigator.h"
#include "screens/auth/auth_screen.h"
#include "screens/common/coming_soon.h"
#include "screens/common/profile_notice.h"
#include "screens/friends/confirm_dialog.h"
#include "screens/history/history_screen.h"
#include "screens/leaderboard/leaderboard_screen.h"
#include "screens/profile/account_dialogs.h"
#include "screens/profile/profile_cards.h"
#include "screens/profile/profile_dialogs.h"
#include "services/app_session.h"
#include "theme.h"

namespace {

QLabel* plain(const QString& text, double size, int weight, QRgb color, QWidget* parent) {
  auto* l = new QLabel(parent);
  // Plain text, so markup-like characters in a server-provided string are shown literally.
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setWordWrap(true);
  l->setFont(cairoFont(size, weight));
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
  // Red label on a transparent ground, with a faint red tint on hover and a light border when
  // focused.
  b->setStyleSheet(QStringLiteral(
      "QPushButton{color:#EF5350;background:transparent;border:none;border-radius:10px;padding:0 12px;}"
      "QPushButton:hover{background:rgba(239,83,80,0.12);}"
      "QPushButton:focus{border:2px solid #FFF6D5;}"));
  return b;
}

QWidget* titleRow(QStringView iconName, const QString& title, QWidget* parent) {
  return profile_cards::titleRow(iconName.toString(), title, parent);
}

// The second argument is ignored. The frame is created without a parent and gets one when a layout
// adds it.
GoldenFrame* card(QWidget* content, QWidget*) {
  GoldenFrameStyle style;
  style.padding = QMargins(16, 14, 16, 14);
  return new GoldenFrame(content, style, nullptr);
}

// A small round icon button beside a line of text.
QPushButton* iconButton(const QString& iconName, const QString& objectName, QWidget* parent) {
  // The glyph comes from materialIcon and is drawn with the icon font, so the button text is the
  // icon itself.
  auto* b = new QPushButton(materialIcon(iconName), parent);
  b->setObjectName(objectName);
  b->setFont(iconFont(20));
  b->setCursor(Qt::PointingHandCursor);
  b->setFixedSize(36, 36);
  b->setStyleSheet(
      QStringLiteral("QPushButton{color:#F5D58A;background:transparent;border:none;border-radius:18px;}"
                     "QPushButton:hover{background:rgba(245,213,138,0.12);}"
                     "QPushButton:focus{border:2px solid #FFF6D5;}"));
  return b;
}

// The player's avatar (radius 30) with the gold camera badge at its lower right; tapping it opens the
// avatar sheet.
class AvatarButton : public QAbstractButton {
 public:
  AvatarButton(const QString& avatar, const QString& frame, QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    _avatar = new PlayerAvatar(avatar, 30, frame, this);
    // The avatar ignores the mouse, so every press lands on the button and emits clicked.
    _avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    _avatar->move(0, 0);
    _avatar->resize(_avatar->sizeHint());
    // The button is exactly the avatar's preferred size; the badge sits inside those bounds.
    setFixedSize(_avatar->sizeHint());
    _badge = new Badge(this);
    // The badge's top-left corner is 10 px right of and below the centre, placing it on the
    // avatar's lower right.
    _badge->setGeometry(width() / 2 + 10, height() / 2 + 10, kBadge, kBadge);
  }
  PlayerAvatar* avatar() const { return _avatar; }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The avatar and badge are children that paint themselves; the button itself draws only the
    // round focus ring.
    if (!hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintFocusRing(&p, QRectF(rect()).adjusted(2, 2, -2, -2), width() / 2.0);
  }

 private:
  static constexpr int kBadge = 22;
  class Badge : public QWidget {
   public:
    explicit Badge(QWidget* parent) : QWidget(parent) {
      setObjectName(QStringLiteral("cameraBadge"));
      setAttribute(Qt::WA_TransparentForMouseEvents);
    }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
      p.setPen(QPen(argb(TazraPalette::night), 1.5));
      p.setBrush(argb(TazraPalette::gold));
      p.drawEllipse(disc);
      paintIcon(&p, disc, u"photo_camera", argb(TazraPalette::night), 13);
    }
  };
  PlayerAvatar* _avatar;
  Badge* _badge;
};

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

  // On a profile change the cards are rebuilt first, then the profile event notice is shown; an
  // identity revision only rebuilds.
  connect(&_session->profile(), &ProfileState::changed, this, &ProfileScreen::_rebuild);
  connect(&_session->profile(), &ProfileState::changed, this, &ProfileScreen::_showEvent);
  connect(_session, &AppSession::identityRevisionChanged, this, &ProfileScreen::_rebuild);
  _rebuild();
  _showEvent();
  // The first build uses whatever the mirror holds now; this request only asks the server for a
  // fresh profile.
  _session->online().getProfile();
}

void ProfileScreen::_rebuild() {
  // takeAt(0) empties the layout, including the trailing stretch, which has no widget. Widgets are
  // hidden at once and destroyed later, so a card whose own click led here is not deleted under
  // its handler.
  while (QLayoutItem* item = _cards->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  _cards->addWidget(_headerCard());
  const Identity* id = _session->identity();
  // A session counts as registered only with a non-empty token; otherwise the guest card invites
  // sign-in.
  const bool registered = id && id->token && !id->token->isEmpty();
  _accountCard = registered ? _registeredCard() : _guestCard();
  _cards->addWidget(_accountCard);

  namespace pc = profile_cards;
  const ProfileState& profile = _session->profile();
  // The cards keep these callbacks; the guard makes a callback that fires after the screen is
  // destroyed do nothing.
  QPointer<ProfileScreen> self(this);
  _cards->addWidget(pc::genderCard(id ? id->gender : std::nullopt, [self](const QString& gender) {
    if (self) self->confirmGender(gender);
  }));
  _cards->addWidget(pc::walletCard(profile, [self] {
    if (self) self->convert();
  }));
  _cards->addWidget(pc::rankedCard(profile.rank(), [self] {
    if (self) openLeaderboardScreen(self, self->_session);
  }));
  _cards->addWidget(pc::honoursCard(profile));
  // seasonHistoryCard returns null when there are no past seasons, and then no card is added.
  if (QWidget* seasons = pc::seasonHistoryCard(profile.seasonHistory())) _cards->addWidget(seasons);
  _cards->addWidget(pc::statisticsCard(profile.stats(), [self] {
    if (self) openHistoryScreen(self, self->_session);
  }));
  _cards->addWidget(pc::titleCard(profile.achievements(), id ? id->title : std::nullopt,
                                  [self](const std::optional<QString>& title) {
                                    if (self) self->_session->setTitle(title);
                                  }));
  _cards->addWidget(pc::achievementsCard(profile.achievements()));
  // The stretch keeps the cards packed at the top when they are shorter than the viewport.
  _cards->addStretch(1);
}

void ProfileScreen::_showEvent() {
  showProfileEvent(this, _session->profile(), {QStringLiteral("convert")}, kEventNoticeMs);
}

ProfileNameDialog* ProfileScreen::openNameDialog() {
  const Identity* id = _session->identity();
  // The identity's name wins; the profile mirror's name is the fallback when there is no identity.
  auto* dialog = new ProfileNameDialog(id ? id->name : _session->profile().name(), this);
  QPointer<ProfileScreen> self(this);
  connect(dialog, &ProfileNameDialog::saved, this, [self](const QString& name) {
    if (self) self->_session->setName(name);
  });
  return dialog;
}

AvatarSheet* ProfileScreen::openAvatarSheet() {
  const Identity* id = _session->identity();
  QPointer<ProfileScreen> self(this);
  return new AvatarSheet(
      id && id->avatar && !id->avatar->isEmpty(),
      [self](AvatarSheet::Choice choice) {
        if (!self) return;
        // Removal clears the avatar directly; gallery and camera both go through _pickAvatar.
        if (choice == AvatarSheet::Choice::remove)
          self->_session->setAvatar(std::nullopt);
        else
          self->_pickAvatar(choice == AvatarSheet::Choice::camera);
      },
      this);
}

void ProfileScreen::_pickAvatar(bool camera) {
  // When `_picker` is set it replaces the file dialog and receives the camera flag. The file
  // dialog ignores that flag, so gallery and camera open the same picker.
  const QString path =
      _picker ? _picker(this, camera)
              : QFileDialog::getOpenFileName(
                    this, QStringLiteral("اختر صورة"),
                    QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                    QStringLiteral("الصور (*.png *.jpg *.jpeg *.bmp *.gif *.webp);;كل الملفات (*)"));
  if (path.isEmpty()) return;  // cancelled
  useAvatarFile(path);
}

bool ProfileScreen::useAvatarFile(const QString& path) {
  QFile file(path);
  bool ok = file.open(QIODevice::ReadOnly);
  const QByteArray bytes = ok ? file.readAll() : QByteArray();
  // The file fails when it cannot be opened, when reading reports an error or when it is empty.
  ok = ok && file.error() == QFileDevice::NoError && !bytes.isEmpty();
  if (ok) {
    const avatar_encoding::Result encoded = avatar_encoding::encode(bytes);
    // An empty encoding or a refused setAvatar also counts as failure; every failure ends in the
    // same single notice.
    ok = !encoded.text.isEmpty() && _session->setAvatar(encoded.text);
  }
  if (!ok) showNotice(this, QStringLiteral("تعذّر اختيار الصورة"), kPictureFailureMs);
  return ok;
}

void ProfileScreen::copyCode() {
  const QString code = _session->profile().publicId();
  // Without a public id, nothing is copied and no notice is shown.
  if (code.isEmpty()) return;
  QGuiApplication::clipboard()->setText(code);
  showNotice(this, QStringLiteral("نُسخ الكود"), kCopiedNoticeMs);
}

ConfirmDialog* ProfileScreen::confirmGender(const QString& gender) {
  // Any value other than "female" is labelled as male in the question.
  const QString label = gender == QLatin1String("female") ? QStringLiteral("أنثى") : QStringLiteral("ذكر");
  auto* dialog = new ConfirmDialog(
      QStringLiteral("تأكيد الجنس"),
      QStringLiteral("اخترت «") + label + QStringLiteral("». سيُحفظ نهائياً ولا يمكن تغييره لاحقاً. هل تتابع؟"),
      QStringLiteral("تأكيد"), this);
  dialog->setObjectName(QStringLiteral("genderConfirm"));
  QPointer<ProfileScreen> self(this);
  // The gender is sent only on confirmation; dismissing the dialog leaves it unset.
  connect(dialog, &ConfirmDialog::confirmed, this, [self, gender] {
    if (self) self->_session->setGender(gender);
  });
  return dialog;
}

void ProfileScreen::convert() {
  _session->online().convertCurrency();
}

QWidget* ProfileScreen::_headerCard() {
  const Identity* id = _session->identity();
  const ProfileState& profile = _session->profile();
  auto* content = new QWidget;
  auto* h = new QHBoxLayout(content);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(14);
  auto* avatar =
      new AvatarButton(id && id->avatar ? *id->avatar : QString(), id ? id->frame : QString(), content);
  avatar->setObjectName(QStringLiteral("profileAvatar"));
  connect(avatar, &QAbstractButton::clicked, this, [this] { openAvatarSheet(); });
  h->addWidget(avatar);
  auto* text = new QWidget(content);
  auto* col = new QVBoxLayout(text);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(4);
  auto* name = new OutsideLabel(OutsideLabel::Fit::Line, text);
  name->setObjectName(QStringLiteral("profileName"));
  name->setFont(cairoFont(20, 700));
  name->setStyleSheet(QStringLiteral("color:#F4E9D0;background:transparent;"));
  name->setName(id ? id->name : profile.name());
  nameRow->addWidget(name);
  auto* edit = iconButton(QStringLiteral("edit"), QStringLiteral("profileEditName"), text);
  connect(edit, &QPushButton::clicked, this, [this] { openNameDialog(); });
  nameRow->addWidget(edit);
  nameRow->addStretch(1);
  col->addLayout(nameRow);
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
  // An empty public id shows a dash, and the copy button below is then left out.
  code->setOutsideText(profile.publicId().isEmpty() ? QStringLiteral("—") : profile.publicId(),
                       outside_text::kNameChars);
  codeRow->addWidget(code);
  if (!profile.publicId().isEmpty()) {
    auto* copy = iconButton(QStringLiteral("content_copy"), QStringLiteral("profileCopyCode"), text);
    connect(copy, &QPushButton::clicked, this, &ProfileScreen::copyCode);
    codeRow->addWidget(copy);
  }
  codeRow->addStretch(1);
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
        // After the auth flow, the profile is fetched again only if the session now holds an
        // account.
        if (self && self->_session->hasAccount()) self->_session->online().getProfile();
      },
      _session);
}

SignOutDialog* ProfileScreen::openSignOutDialog() {
  return new SignOutDialog(_session, this);
}

DeleteAccountDialog* ProfileScreen::openDeleteDialog() {
  auto* dialog = new DeleteAccountDialog(_session, this);
  // The screen only reports the deletion; DeleteAccountDialog does the work with the session.
  connect(dialog, &DeleteAccountDialog::deleted, this,
          [this] { showNotice(this, QStringLiteral("تم حذف حسابك نهائياً"), 4000); });
  return dialog;
}

ProfileScreen* openProfileScreen(QWidget* from, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  // Without a Navigator above `from`, nothing is pushed and null is returned.
  if (!nav) return nullptr;
  ProfileScreen* screen = nullptr;
  // `screen` is assigned inside the factory that push receives, and the function returns what it
  // holds once push returns.
  nav->push([&]() -> QWidget* { return screen = new ProfileScreen(session); });
  return screen;
}
