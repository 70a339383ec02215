#pragma once
// The hall of fame, compiled from finished tournaments: the reigning national champion, the players with
// the most titles, the current champion of each wilaya, earlier national champions and the latest winners.
// Answers "get_hall" and gives the profile its honours. The compiled hall is kept for a minute, and
// compiled again at once when the number of finished tournaments changes or invalidate() is called.

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

class ServerHub;
struct Client;

class HallOfFame {
 public:
  explicit HallOfFame(ServerHub& hub);
  // The "hall" message.
  QJsonObject message();
  // The profile's "honors" without "wilayaName": "tournamentTitles", "nationalChampion", "stateChampion".
  QJsonObject honors(const QString& publicId);
  // Compiles again at the next request (a tournament finished, a champion changed name).
  void invalidate() { _valid = false; }

 private:
  void _refresh();

  ServerHub& _hub;
  bool _valid = false;
  qint64 _compiledAt = 0;
  qint64 _finishedCount = -1;
  QJsonObject _message;
  QString _national;           // public id of the reigning national champion
  QSet<QString> _stateTitles;  // public ids holding a wilaya title
  QHash<QString, int> _titles;
};
