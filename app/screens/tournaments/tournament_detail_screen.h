#pragma once
// One tournament, opened by its id: the information card, what the player can do now (register, withdraw,
// or a card saying they play or who won), the regional qualifiers of a national championship and the
// bracket. It asks the server once and redraws from every "tournament" message for its id (the server
// pushes one on each change); results of the player's requests come back as short notices. A one-second
// tick keeps the countdown current.

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "models/tournament.h"
#include "screens/tournaments/tournament_password_dialog.h"

class DesertScaffold;
class OnlineService;
class QScrollArea;
class TournamentInfoCard;

class TournamentDetailScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 460;
  static constexpr int kBracketWidth = 1600;  // the bracket may spread wider than the cards
  static constexpr int kCodeNoticeMs = 4000;
  static constexpr int kResultNoticeMs = 4000;
  static constexpr int kTickMs = 1000;

  // What the action area offers.
  enum class Action { none, withdraw, join, playing, champion };

  // `online` may be null (pictures, tests): nothing is sent then.
  TournamentDetailScreen(qint64 id, OnlineService* online, QWidget* parent = nullptr);

  qint64 tournamentId() const { return _id; }
  // None until the first "tournament" message for this id.
  const std::optional<TournamentDetail>& detail() const { return _detail; }
  QString title() const;
  bool isTicking() const { return _tick.isActive(); }

  static Action actionFor(const TournamentDetail& detail);
  // "سجّل الآن", or "سجّل (fee unit)" when there is a fee.
  static QString joinLabel(const Tournament& t);
  // The notice for the "status" of a "tournament_result"; "تعذّرت العملية" for anything unknown.
  static QString resultNotice(const QJsonValue& status);

  // One server message, as the screen's subscription receives it.
  void handleMessage(const QJsonObject& message);

  // The action area's buttons and the code chip.
  void pressJoin();
  void withdraw();
  void copyCode();
  // A qualifier row tapped: a new detail screen for it.
  void openQualifier(qint64 id);

  // The password dialog while it is open.
  TournamentPasswordDialog* passwordDialog() const { return _password; }
  // The last notice this screen showed.
  QString lastNotice() const { return _lastNotice; }

 private:
  void _rebuild();
  void _join(const QString& password);
  void _notice(const QString& text, int ms);

  qint64 _id;
  QPointer<OnlineService> _online;
  std::optional<TournamentDetail> _detail;
  DesertScaffold* _scaffold = nullptr;
  QScrollArea* _scroll = nullptr;
  QPointer<TournamentInfoCard> _card;
  QPointer<TournamentPasswordDialog> _password;
  QTimer _tick;
  QString _lastNotice;
};

// Makes the detail screen the one every tournament link opens (the list, the qualifier rows, the
// creation form, the inbox's "tournament:ID" actions). The app shell calls it once it is built; it does
// nothing when a detail screen is already registered.
void registerTournamentDetailScreen();
