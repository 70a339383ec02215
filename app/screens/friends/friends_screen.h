#pragma once
// "الأصدقاء", the second main section: a friend request by code, the requests received, the players met
// lately who are not friends yet, the friends with who is online (a challenge for those) and removal, and
// the blocked players with unblocking. The lists are the profile mirror's, redrawn whenever it changes;
// the recent opponents are this device's own list. Every server answer ("friend_result") becomes a notice.

#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "models/friend.h"
#include "screens/friends/confirm_dialog.h"
#include "services/recent_opponents.h"

class AppSession;
class OnlineService;
class QLineEdit;
class QVBoxLayout;

class FriendsScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSection = 1;
  static constexpr int kContentWidth = 640;
  static constexpr int kNoticeMs = 2000;
  static constexpr int kChallengeNoticeMs = 3000;

  // `session` defaults to the process's session; `recent` to the device's store. Asks for the lists at once.
  explicit FriendsScreen(AppSession* session = nullptr, std::optional<RecentOpponents> recent = std::nullopt,
                         QWidget* parent = nullptr);

  // What the code field sends: trimmed, in capitals, without spaces; six bare letters and digits get "TZ-"
  // in front, anything else goes as typed. Empty: nothing to send.
  static QString normalizedCode(const QString& typed);
  // The notice for a "friend_result".
  static QString resultText(const QJsonObject& message);
  static QString removeQuestion(const QString& name);
  static QString blockQuestion(const QString& name);

  QLineEdit* codeField() const { return _field; }
  // "إضافة" (and Enter in the field): sends the field's code, then clears it.
  void addByCode();
  // "إضافة صديق": the keyboard goes to the code field.
  void focusCodeField();
  void accept(const Friend& requester);
  void decline(const Friend& requester);
  void challenge(const Friend& friend_);
  // The questions before removing and blocking; only their confirming button sends.
  void askRemove(const Friend& friend_);
  void askBlock(const QString& publicId, const QString& name);
  void unblock(const Friend& blocked);
  void befriendRecent(const RecentOpponent& opponent);

  // The recent opponents listed: neither friends, nor asking, nor blocked, nor this player.
  QList<RecentOpponent> recentShown() const;
  bool requested(const QString& publicId) const { return _requested.contains(publicId); }
  ConfirmDialog* confirmDialog() const { return _confirm; }

  // One server message, as the screen's subscription receives it.
  void handleMessage(const QJsonObject& message);

 private:
  OnlineService& _online() const;
  void _rebuild();
  void _ask(const QString& title, const QString& text, const QString& confirmLabel,
            std::function<void()> onConfirm);
  void _notice(const QString& text, int ms);

  AppSession* _session;
  RecentOpponents _store;
  QList<RecentOpponent> _recent;
  QSet<QString> _requested;
  QLineEdit* _field = nullptr;
  QWidget* _lists = nullptr;
  QVBoxLayout* _listsLayout = nullptr;
  QPointer<ConfirmDialog> _confirm;
};

// Pushes the friends screen on the navigator holding `from`; null outside the app shell.
FriendsScreen* openFriendsScreen(QWidget* from, AppSession* session = nullptr);
