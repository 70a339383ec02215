// `tazra export`: the record of a finished online series, read from the server's database.

#include <QFile>
#include <QSaveFile>
#include <cstdio>

#include "cli_common.h"
#include "database.h"
#include "game_records.h"
#include "tazra_commands.h"

namespace {

// Every option takes a value: value() advances i past the next argument and throws if there is
// none. For example, "--db x --game 7" moves i from 0 to 1 and then from 2 to 3.
int cmdExport(const QStringList& args) {
  QString db, game, out;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    auto value = [&]() -> QString {
      if (i + 1 >= args.size()) throw UsageError(QStringLiteral("%1 needs a value").arg(a).toStdString());
      return args[++i];
    };
    if (a == "--db")
      db = value();
    else if (a == "--game")
      game = value();
    else if (a == "--out")
      out = value();
    else
      throw UsageError(QStringLiteral("unknown argument '%1' (see tazra --help)").arg(a).toStdString());
  }
  // --out is optional; without it the record goes to standard output.
  if (db.isEmpty() || game.isEmpty()) throw UsageError("export needs --db LOCATION and --game ID");
  QString error;
  const auto database = Database::open(db, QString(), &error);
  if (!database) throw UsageError(QStringLiteral("cannot open the database: %1").arg(error).toStdString());
  const auto stored = GameRecordsStore(*database).load(game);
  if (!stored)
    throw UsageError(QStringLiteral("no finished game '%1' in the database").arg(game).toStdString());
  const QByteArray text = stored->record.toUtf8();
  if (out.isEmpty()) {
    // The record's bytes are written unchanged, with no newline added.
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
  }
  // QSaveFile writes to a temporary file and replaces FILE only on commit, so if the write fails
  // partway an existing FILE is left as it was.
  QSaveFile f(out);
  if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
    throw UsageError(QStringLiteral("cannot write '%1': %2").arg(out, f.errorString()).toStdString());
  return 0;
}

const bool registered = registerCommand(
    "export",
    "  export --db LOCATION --game ID [--out FILE]\n"
    "      Write the record (.tazra) of a finished online series from the server's database (LOCATION as\n"
    "      the server's --db: sqlite:PATH or postgres://...) to FILE, or to standard output.\n",
    cmdExport);

}  // namespace
