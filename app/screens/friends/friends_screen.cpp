/*
 * Shows the friends screen: a code field with its add button, then lists rebuilt from the profile
 * mirror each time it changes. Incoming requests, recent opponents not yet linked, friends and
 * blocked players each become rows whose buttons send requests through the online service.
 * Removing and blocking first ask through a ConfirmDialog. Answers to requests arrive as
 * "friend_result" messages and become notices. The screen also registers itself as the screen for
 * its DesertScaffold section.
 */
#include "friends_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include "confirm_dialog.h"
#include "elements/desert_scaffold.h"
#include "elements/gold_button.h"
#include "elements/outside_text.h"
#include "elements/scroll_page.h"
#include "friend_rows.h"
#include "models/json_read.h"
#include "navigator.h"
#include "screens/common/coming_soon.h"
#include "screens/lobby/lobby_dialog.h"
#include "screens/settings/settings_rows.h"
#include "services/app_session.h"
#include "theme.h"

namespace jr = json_read;

namespace {

// Linear match on publicId; an empty list gives false.
bool containsId(const QList<Friend>& list, const QString& publicId) {
  return std::any_of(list.begin(), list.end(), [&](const Friend& f) { return f.publicId == publicId; });
}

QLabel* emptyLine(const QString& text, QWidget* parent) {
  auto* label = textLabel(text, 14, 500, TazraPalette::mutedSand, parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setContentsMargins(0, 12, 0, 12);
  return label;
}

}  // namespace

// A null session falls back to the process-wide one. Without `recent`, a default-constructed store
// is used.
FriendsScreen::FriendsScreen(AppSession* session, std::optional<RecentOpponents> recent, QWidget* parent)
    : QWidget(parent),
      _session(session ? session : &AppSession::instance()),
      _store(recent ? *recent : RecentOpponents()) {
  setObjectName(QStringLiteral("friendsScreen"));
  auto* content = new QWidget;
  content->setMaximumWidth(kContentWidth);
  QWidget* page = centredColumn(content, QMargins(8, 8, 8, 24));
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);

  {
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    _field = new QLineEdit(content);
    _field->setObjectName(QStringLiteral("friendCode"));
    _field->setPlaceholderText(QStringLiteral("كود الصديق (TZ-XXXXXX)"));
    _field->setStyleSheet(LobbyDialog::fieldStyle());
    _field->setFont(cairoFont(16, 700));
    _field->setMinimumHeight(44);
    // Codes are read in capitals, so they are typed in capitals.
    connect(_field, &QLineEdit::textEdited, this, [this](const QString& text) {
      const QString upper = text.toUpper();
      if (upper == text) return;
      const int at = _field->cursorPosition();
      _field->setText(upper);
      _field->setCursorPosition(at);
    });
    // Enter in the field and the add button take the same path.
    connect(_field, &QLineEdit::returnPressed, this, &FriendsScreen::addByCode);
    auto* add =
        friend_rows::textButton(QStringLiteral("إضافة"), QStringLiteral("friendCodeAdd"), true, content);
    add->setMinimumHeight(44);
    connect(add, &QPushButton::clicked, this, &FriendsScreen::addByCode);
    fieldRow->addWidget(_field, 1);
    fieldRow->addWidget(add);
    col->addLayout(fieldRow);
  }
  auto* addFriend = new GoldButton(
      QStringLiteral("إضافة صديق"), QStringLiteral("person_add"), [this] { focusCodeField(); }, 56, content);
  addFriend->setObjectName(QStringLiteral("addFriendButton"));
  col->addWidget(addFriend);

  _lists = new QWidget(content);
  _listsLayout = new QVBoxLayout(_lists);
  _listsLayout->setContentsMargins(0, 0, 0, 0);
  _listsLayout->setSpacing(4);
  col->addWidget(_lists);
  col->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(
      new DesertScaffold(QStringLiteral("الأصدقاء"), transparentScrollArea(page), kSection, true, {}, this));

  // Rows are drawn from the profile now, which may still be empty. The friends request refreshes
  // the profile, and its changed signal redraws them.
  connect(&_session->online(), &OnlineService::messages, this, &FriendsScreen::handleMessage);
  connect(&_session->profile(), &ProfileState::changed, this, &FriendsScreen::_rebuild);
  _online().getFriends();
  // Recent opponents are read from the store once per screen.
  _recent = _store.load();
  _rebuild();
}

namespace {
// Runs while this file's statics are initialised, so the section can open a FriendsScreen before
// one has ever been built.
const bool sectionRegistered = [] {
  DesertScaffold::setSectionScreen(FriendsScreen::kSection, [] { return new FriendsScreen; });
  return true;
}();
}  // namespace

OnlineService& FriendsScreen::_online() const {
  return _session->online();
}

// Example: " ab12 cd " is trimmed and uppercased to "AB12 CD", stripped of spaces to "AB12CD", and
// prefixed to "TZ-AB12CD". Input that already starts with "TZ-" or is not six letters and digits
// is returned uppercased with no prefix. Blank input gives an empty string.
QString FriendsScreen::normalizedCode(const QString& typed) {
  QString code = typed.trimmed().toUpper();
  code.remove(QRegularExpression(QStringLiteral("\\s")));
  static const QRegularExpression bare(QStringLiteral("^[A-Z0-9]{6}$"));
  if (!code.startsWith(QLatin1String("TZ-")) && bare.match(code).hasMatch())
    code.prepend(QLatin1String("TZ-"));
  return code;
}

QString FriendsScreen::resultText(const QJsonObject& m) {
  if (!jr::flag(m, "ok")) {
    // A failure without a message gets a fixed text. A server message is shown only after
    // outside_text cleans it to at most kLineChars.
    if (!m.contains(QLatin1String("message"))) return QStringLiteral("تعذّر إرسال الطلب");
    return outside_text::cleaned(jr::text(m, "message"), outside_text::kLineChars);
  }
  const QString status = jr::text(m, "status");
  if (status == QLatin1String("pending")) return QStringLiteral("أُرسل طلب الصداقة ✓");
  if (status == QLatin1String("accepted")) return QStringLiteral("صرتما صديقين 🎉");
  if (status == QLatin1String("already")) return QStringLiteral("أنتما صديقان بالفعل");
  if (status == QLatin1String("blocked")) return QStringLiteral("تعذّر — محظور");
  if (status == QLatin1String("blocked_done")) return QStringLiteral("تمّ الحظر");
  // An ok answer with an unknown status still gets a generic confirmation.
  return QStringLiteral("تمّ");
}

QString FriendsScreen::removeQuestion(const QString& name) {
  // The name is isolated, so a name written in another direction does not reorder the Arabic
  // sentence around it.
  return QStringLiteral("هل تريد إزالة ") + outside_text::isolated(name) +
         QStringLiteral(" من قائمة أصدقائك؟");
}

QString FriendsScreen::blockQuestion(const QString& name) {
  return QStringLiteral("هل تريد حظر ") + outside_text::isolated(name) +
         QStringLiteral("؟ لن تصلك طلباته ولا تحدّياته ولا رسائله.");
}

void FriendsScreen::addByCode() {
  const QString code = normalizedCode(_field->text());
  // An empty code sends nothing and leaves the field as it was.
  if (code.isEmpty()) return;
  _online().friendRequest(code);
  // The field is cleared without waiting for the answer; the outcome arrives later as a
  // "friend_result" notice.
  _field->clear();
  _field->clearFocus();
}

void FriendsScreen::focusCodeField() {
  _field->setFocus(Qt::OtherFocusReason);
}

void FriendsScreen::accept(const Friend& requester) {
  _online().friendAccept(requester.publicId);
}

void FriendsScreen::decline(const Friend& requester) {
  // Declining a request uses the same server call as removing a friend.
  _online().friendRemove(requester.publicId);
}

void FriendsScreen::challenge(const Friend& friend_) {
  // When offline, the tap does nothing and no notice is shown.
  if (!_online().isConnected()) return;
  _online().friendChallenge(friend_.publicId);
  _notice(QStringLiteral("أرسلت تحدّياً إلى ") + outside_text::isolated(friend_.name) +
              QStringLiteral(" — بانتظار قبوله"),
          kChallengeNoticeMs);
}

void FriendsScreen::askRemove(const Friend& friend_) {
  // The code is copied into the confirm action, so it still holds after a rebuild deletes the row
  // that asked.
  const QString id = friend_.publicId;
  _ask(QStringLiteral("إزالة صديق"), removeQuestion(friend_.name), QStringLiteral("إزالة"),
       [this, id] { _online().friendRemove(id); });
}

void FriendsScreen::askBlock(const QString& publicId, const QString& name) {
  _ask(QStringLiteral("حظر لاعب"), blockQuestion(name), QStringLiteral("حظر"),
       [this, publicId] { _online().friendBlock(publicId); });
}

void FriendsScreen::unblock(const Friend& blocked) {
  _online().friendUnblock(blocked.publicId);
}

void FriendsScreen::befriendRecent(const RecentOpponent& opponent) {
  // When offline, no request is sent and the row is not marked as requested.
  if (!_online().isConnected()) return;
  _online().friendRequest(opponent.publicId);
  // Marked ids keep a disabled request-sent icon for the life of this screen. The rebuild is
  // needed because the profile does not change until the server answers.
  _requested.insert(opponent.publicId);
  _notice(QStringLiteral("أُرسل طلب صداقة إلى ") + outside_text::isolated(opponent.name), kNoticeMs);
  _rebuild();
}

QList<RecentOpponent> FriendsScreen::recentShown() const {
  const ProfileState& p = _session->profile();
  QList<RecentOpponent> shown;
  // Opponents already in the friends, incoming or blocked lists are left out, and so is the
  // player's own code.
  for (const RecentOpponent& r : _recent) {
    // One device may have been used by the opponent too.
    if (r.publicId == p.publicId()) continue;
    if (containsId(p.friends(), r.publicId) || containsId(p.incoming(), r.publicId) ||
        containsId(p.blocked(), r.publicId))
      continue;
    shown.append(r);
  }
  return shown;
}

void FriendsScreen::handleMessage(const QJsonObject& m) {
  if (jr::text(m, "type") != QLatin1String("friend_result")) return;
  // The profile mirror made its own event of the same answer; here this screen's notice stands for it.
  ProfileState& profile = _session->profile();
  // Clearing the profile's "friend" event keeps showProfileEvent from showing a second notice for
  // the same answer.
  if (profile.event() && profile.event()->kind == QLatin1String("friend")) profile.clearEvent();
  _notice(resultText(m), kNoticeMs);
}

void FriendsScreen::_notice(const QString& text, int ms) {
  showNotice(this, text, ms);
}

void FriendsScreen::_ask(const QString& title, const QString& text, const QString& confirmLabel,
                         std::function<void()> onConfirm) {
  // Only one question is open at a time: a pending one is closed, and its close deletes it, before
  // the new one opens.
  if (_confirm) _confirm->close();
  _confirm = new ConfirmDialog(title, text, confirmLabel, this);
  // The action runs only on confirm; cancelling drops it with the dialog.
  connect(_confirm, &ConfirmDialog::confirmed, this, std::move(onConfirm));
}

void FriendsScreen::_rebuild() {
  // Rows are taken out, hidden and deleted later, so a button whose click started this rebuild
  // stays alive until its handler returns.
  while (QLayoutItem* item = _listsLayout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Hidden at once: a row's own button may be the one calling.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // Every new row widget is parented to the lists container.
  QWidget* at = _lists;
  auto add = [this](QWidget* w) {
    _listsLayout->addWidget(w);
    // At once rather than on the next turn of the loop: the rows answer taps as soon as they are built.
    w->show();
  };
  auto header = [&](const QString& text) {
    auto* h = sectionHeader(text, at);
    h->setContentsMargins(0, 10, 0, 2);
    add(h);
  };
  // A blocked row is needed in three sections; each call makes its own button that asks before
  // blocking.
  auto blockButton = [&](const QString& id, const QString& name) {
    auto* b = friend_rows::iconButton(QStringLiteral("block"), QStringLiteral("حظر"),
                                      QStringLiteral("blockButton"), TazraPalette::mutedSand, at);
    connect(b, &QPushButton::clicked, this, [this, id, name] { askBlock(id, name); });
    return b;
  };
  const ProfileState& p = _session->profile();

  // Section order is incoming requests, recent opponents, friends, then blocked. Only the friends
  // section appears when it is empty.
  if (!p.incoming().isEmpty()) {
    header(QStringLiteral("طلبات واردة"));
    for (const Friend& f : p.incoming()) {
      auto* yes = friend_rows::textButton(QStringLiteral("قبول"), QStringLiteral("acceptButton"), true, at);
      auto* no = friend_rows::textButton(QStringLiteral("رفض"), QStringLiteral("declineButton"), false, at);
      connect(yes, &QPushButton::clicked, this, [this, f] { accept(f); });
      connect(no, &QPushButton::clicked, this, [this, f] { decline(f); });
      add(friend_rows::row(
          f.publicId,
          friend_rows::avatar(f.avatar.value_or(QString()), f.frame.value_or(QString()), std::nullopt, at),
          f.name, friend_rows::codeLine(f.publicId, at), {yes, no, blockButton(f.publicId, f.name)}, at));
    }
  }

  const QList<RecentOpponent> recent = recentShown();
  if (!recent.isEmpty()) {
    header(QStringLiteral("لعبت معهم مؤخراً"));
    for (const RecentOpponent& r : recent) {
      QPushButton* addBtn;
      // A request already sent from this screen shows a disabled mark instead of the add button.
      if (_requested.contains(r.publicId)) {
        addBtn = friend_rows::iconButton(QStringLiteral("how_to_reg"), QStringLiteral("أُرسل الطلب"),
                                         QStringLiteral("requestSentIcon"), TazraPalette::mutedSand, at);
        addBtn->setEnabled(false);
      } else {
        addBtn = friend_rows::iconButton(QStringLiteral("person_add"), QStringLiteral("إضافة صديق"),
                                         QStringLiteral("befriendButton"), TazraPalette::lightGold, at);
        connect(addBtn, &QPushButton::clicked, this, [this, r] { befriendRecent(r); });
      }
      // Recent opponents have no picture or frame, so the avatar is drawn from empty values.
      add(friend_rows::row(r.publicId, friend_rows::avatar(QString(), QString(), std::nullopt, at), r.name,
                           friend_rows::codeLine(r.publicId, at), {addBtn, blockButton(r.publicId, r.name)},
                           at));
    }
  }

  header(QStringLiteral("أصدقائي"));
  // An empty friends list gets a hint line under its header instead of rows.
  if (p.friends().isEmpty()) add(emptyLine(QStringLiteral("لا أصدقاء بعد — أضف بالكود أعلاه."), at));
  for (const Friend& f : p.friends()) {
    QList<QWidget*> buttons;
    // The challenge button is offered only to friends shown as online.
    if (f.online) {
      auto* duel = friend_rows::iconButton(QStringLiteral("sports_esports"), QStringLiteral("تحدَّ"),
                                           QStringLiteral("challengeButton"), TazraPalette::gold, at);
      connect(duel, &QPushButton::clicked, this, [this, f] { challenge(f); });
      buttons.append(duel);
    }
    auto* remove = friend_rows::iconButton(QStringLiteral("person_remove"), QStringLiteral("إزالة"),
                                           QStringLiteral("removeButton"), TazraPalette::mutedSand, at);
    connect(remove, &QPushButton::clicked, this, [this, f] { askRemove(f); });
    buttons.append(remove);
    buttons.append(blockButton(f.publicId, f.name));
    auto* status = textLabel(f.online ? QStringLiteral("متصل") : QStringLiteral("غير متصل"), 12, 600,
                             f.online ? 0xFF81C784 : TazraPalette::mutedSand, at);
    status->setObjectName(QStringLiteral("friendStatus"));
    add(friend_rows::row(
        f.publicId,
        friend_rows::avatar(f.avatar.value_or(QString()), f.frame.value_or(QString()), f.online, at), f.name,
        status, buttons, at));
  }

  if (!p.blocked().isEmpty()) {
    header(QStringLiteral("المحظورون"));
    for (const Friend& f : p.blocked()) {
      auto* undo =
          friend_rows::textButton(QStringLiteral("إلغاء الحظر"), QStringLiteral("unblockButton"), false, at);
      connect(undo, &QPushButton::clicked, this, [this, f] { unblock(f); });
      // Blocked players are drawn without their frame and without a presence dot.
      add(friend_rows::row(f.publicId,
                           friend_rows::avatar(f.avatar.value_or(QString()), QString(), std::nullopt, at),
                           f.name, friend_rows::codeLine(f.publicId, at), {undo}, at));
    }
  }
}

FriendsScreen* openFriendsScreen(QWidget* from, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  // Without a navigator, no screen is created.
  if (!nav) return nullptr;
  auto* screen = new FriendsScreen(session);
  nav->push(screen);
  return screen;
}
