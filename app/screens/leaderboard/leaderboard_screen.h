#pragma once
// "لوحة المتصدرين": the ranked leaderboard in one of three scopes (everyone, the player's wilaya, the
// player's friends). The server ranks; the screen asks for one scope at a time, shows its top entries and
// the player's own standing, and highlights the player's own row. An answer for a scope the player has
// already left is ignored.

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "models/leaderboard_entry.h"
#include "models/rank.h"

class AppSession;
class OnlineService;
class QStackedLayout;
class QVBoxLayout;
class ScopeTab;

class LeaderboardScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLimit = 50;
  static constexpr int kContentWidth = 560;

  LeaderboardScreen(OnlineService* online, const QString& publicId, QWidget* parent = nullptr);

  // The scopes in the order of their tabs.
  static QStringList scopes();
  // "🥇", "🥈", "🥉" for ranks 1 to 3, the number otherwise.
  static QString placeText(int rank);
  // The two lines shown when a scope has no entries.
  static QPair<QString, QString> emptyTexts(const QString& scope, const std::optional<QString>& wilayaName);
  // The line under "رتبتك": not ranked yet, placement under way, or points and wins.
  static QString standingText(const RankProgress& progress);

  QString scope() const { return _scope; }
  // None while the answer for the current scope is awaited.
  const std::optional<QList<LeaderboardEntry>>& entries() const { return _entries; }
  int myRank() const { return _myRank; }
  const std::optional<RankProgress>& myProgress() const { return _myProgress; }
  const std::optional<QString>& myWilayaName() const { return _myWilayaName; }
  QString publicId() const { return _publicId; }

  // A tab tapped: another scope drops the entries shown and asks the server; the current one does nothing.
  void selectScope(const QString& scope);
  // One server message, as the screen's subscription receives it.
  void handleMessage(const QJsonObject& message);

 private:
  void _request();
  void _show();
  QWidget* _card(const RankProgress& progress);
  QWidget* _row(const LeaderboardEntry& entry);
  QWidget* _empty();

  QPointer<OnlineService> _online;
  QString _publicId;
  QString _scope = QStringLiteral("all");
  std::optional<QList<LeaderboardEntry>> _entries;
  int _myRank = 0;
  std::optional<RankProgress> _myProgress;
  std::optional<QString> _myWilayaName;

  QList<ScopeTab*> _tabs;
  QStackedLayout* _area = nullptr;  // the progress indicator, or the list
  QWidget* _list = nullptr;
  QVBoxLayout* _listColumn = nullptr;
};

// Pushes the leaderboard of `session`'s player (the process's session when null) on the navigator holding
// `from`; null outside the app shell.
LeaderboardScreen* openLeaderboardScreen(QWidget* from, AppSession* session = nullptr);
