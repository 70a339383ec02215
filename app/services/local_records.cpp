/*
 * Stores game records as UTF-8 text files in one folder: one file per record id, plus a separate
 * file for the game in progress. save maps the id to a file name through fileNameFor, writes it
 * with _write, and then calls _prune. _prune lists every record newest first and removes those
 * past kMaxRecords by id. list, load and remove reach the same files through the same name
 * mapping. list skips the unfinished file, so it never counts toward the limit.
 */
#include "services/local_records.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace {

const QString kSuffix = QStringLiteral(".tazra");
const QString kUnfinished = QStringLiteral("unfinished.tazra");

// Gives an empty optional when the file cannot be opened; otherwise it returns whatever
// GameRecord::fromText makes of the decoded text.
std::optional<GameRecord> readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return GameRecord::fromText(QString::fromUtf8(f.readAll()));
}

// Sort order for list: the later start comes first, and equal start times fall back to the larger
// id first, so two listings of the same files agree.
bool newerFirst(const GameRecord& a, const GameRecord& b) {
  if (a.started != b.started) return a.started > b.started;
  return a.id > b.id;
}

}  // namespace

LocalRecords::LocalRecords(QString dir) : _dir(std::move(dir)) {}

QString LocalRecords::defaultDir() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/records");
}

// Example: "a/b.c" turns '/' and '.' into '_', giving "a_b_c.tazra". Ids that differ only in
// replaced characters therefore share one file. An empty id gives "game_.tazra" and "unfinished"
// gives "game_unfinished.tazra", so neither lands on kUnfinished.
QString LocalRecords::fileNameFor(const QString& id) {
  QString name;
  for (const QChar ch : id) {
    const bool plain = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
                       (ch >= u'0' && ch <= u'9') || ch == u'-' || ch == u'_';
    name += plain ? ch : QChar(u'_');
  }
  // The unfinished game's file is not a finished record, whatever an id says.
  if (name.isEmpty() || name == QLatin1String("unfinished")) name.prepend(QLatin1String("game_"));
  return name + kSuffix;
}

// mkpath also succeeds when the folder already exists. QSaveFile writes to a temporary file and
// replaces the target only on commit, so every early return here leaves the old file untouched.
bool LocalRecords::_write(const QString& fileName, const QString& text, QString* error) {
  if (!QDir().mkpath(_dir)) {
    if (error) *error = QStringLiteral("cannot create the folder ") + _dir;
    return false;
  }
  QSaveFile f(QDir(_dir).filePath(fileName));
  if (!f.open(QIODevice::WriteOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  const QByteArray bytes = text.toUtf8();
  // A short write counts as failure; commit is then skipped and the previous file stays as it was.
  if (f.write(bytes) != bytes.size() || !f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

bool LocalRecords::save(const GameRecord& record, QString* error) {
  GameRecord r = record;
  // A generated id has the form local-yyyyMMdd-HHmmsszzz in UTC, taken from the start time when
  // valid, otherwise from the current clock.
  if (r.id.isEmpty()) {
    const QDateTime when = r.started.isValid() ? r.started : QDateTime::currentDateTimeUtc();
    r.id = QStringLiteral("local-") + when.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
  }
  // Pruning runs only after a successful write, and it re-reads and parses the whole folder
  // through list.
  if (!_write(fileNameFor(r.id), r.toText(), error)) return false;
  _prune();
  return true;
}

QList<GameRecord> LocalRecords::list() const {
  QList<GameRecord> out;
  const QDir dir(_dir);
  for (const QString& name : dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files)) {
    // The game in progress shares the suffix but is not a finished record.
    if (name == kUnfinished) continue;
    if (auto r = readFile(dir.filePath(name))) out.append(std::move(*r));
  }
  std::sort(out.begin(), out.end(), newerFirst);
  return out;
}

std::optional<GameRecord> LocalRecords::load(const QString& id) const {
  if (id.isEmpty()) return std::nullopt;
  return readFile(QDir(_dir).filePath(fileNameFor(id)));
}

bool LocalRecords::remove(const QString& id) {
  if (id.isEmpty()) return false;
  return QFile::remove(QDir(_dir).filePath(fileNameFor(id)));
}

bool LocalRecords::saveUnfinished(const GameRecord& record, QString* error) {
  return _write(kUnfinished, record.toText(), error);
}

std::optional<GameRecord> LocalRecords::unfinished() const {
  return readFile(QDir(_dir).filePath(kUnfinished));
}

void LocalRecords::clearUnfinished() {
  QFile::remove(QDir(_dir).filePath(kUnfinished));
}

// list returns newest first, so indices from kMaxRecords on are the oldest. Each one is deleted
// through the file name its parsed id maps to.
void LocalRecords::_prune() {
  QList<GameRecord> all = list();
  for (qsizetype i = kMaxRecords; i < all.size(); ++i) remove(all[i].id);
}
