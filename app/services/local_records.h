#pragma once
// The records of the games played on this device: a folder of ".tazra" files, one per finished series,
// the newest 200 kept, plus "unfinished.tazra" for the game in progress. Every write goes through a
// QSaveFile, so a failed write (a full disk) leaves the files that were there as they were.

#include <QList>
#include <QString>
#include <optional>

#include "game_record.h"

class LocalRecords {
 public:
  static constexpr int kMaxRecords = 200;

  explicit LocalRecords(QString dir);

  // The application's local data folder + "/records".
  static QString defaultDir();
  QString dir() const { return _dir; }

  // Writes the record as "<id>.tazra" (an empty id gets one made from the start time), replacing one of
  // the same id, then drops the oldest beyond 200. False with `error` set when the folder or file could
  // not be written; nothing stored before is lost then.
  bool save(const GameRecord& record, QString* error = nullptr);
  // Every readable record, newest first (by start time, then id). Unreadable files are skipped.
  QList<GameRecord> list() const;
  std::optional<GameRecord> load(const QString& id) const;
  bool remove(const QString& id);

  // The game in progress, kept apart from the finished ones.
  bool saveUnfinished(const GameRecord& record, QString* error = nullptr);
  std::optional<GameRecord> unfinished() const;
  void clearUnfinished();

  // The file name an id is stored under: characters other than letters, digits, '-' and '_' are replaced,
  // so an id can never reach outside the folder.
  static QString fileNameFor(const QString& id);

 private:
  bool _write(const QString& fileName, const QString& text, QString* error);
  void _prune();

  QString _dir;
};
