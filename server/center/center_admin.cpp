/*
 * Runs the operator's centre commands against the database. Command::run splits the arguments into
 * command words, the command's own options (each checked by setOption) and server settings. It
 * checks which options fit the command before opening the database. add and update apply the
 * options to an item with apply, which checks the item as a whole for its section, and then store
 * any picture. update and remove afterwards delete a picture that no item uses any more, and
 * describe prints one line per item for list and for each change.
 */
#include "center_admin.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>
#include <optional>

#include "center_images.h"
#include "center_store.h"
#include "database.h"
#include "server_config.h"

namespace center {

namespace {

// setOption enforces these limits; out-of-range values are refused, never clamped.
constexpr int kMaxTitle = 200;
constexpr int kMaxBody = 4000;
constexpr int kMaxAction = 200;
constexpr int kMaxMultiplier = 100;
constexpr int kMaxPriority = 1000000;

// A refusal: the message for the operator and the exit code.
struct Refusal {
  QString message;
  // Every Refusal built here keeps this default code and is reported through usage().
  int code = kAdminUsage;
};

// The command's own options as given; unset ones leave the item as it is.
struct Options {
  // The unset state matters: apply copies only what is set, so an update changes just the named
  // fields.
  std::optional<QString> title, body, kind, image, action;
  std::optional<bool> pinned;
  std::optional<int> priority, multiplier;
  std::optional<qint64> startsAt, endsAt, expiresAt;
  QStringList given;  // option names, for the per-section check
};

// Only these options take a value that setOption checks; any other "--name value" pair after the
// command is passed on as a server setting.
const QStringList kValueOptions = {"--title",    "--body",       "--kind",   "--image", "--action",
                                   "--priority", "--multiplier", "--starts", "--ends",  "--expires"};

// The options that mean something for each section (and for broadcasts).
const QHash<QString, QStringList>& allowedOptions() {
  // A section missing from this table gets an empty list, so apply refuses every option for it.
  static const QHash<QString, QStringList> m = {
      {kNews,
       {"--title", "--body", "--kind", "--image", "--pinned", "--unpinned", "--priority", "--expires"}},
      {kBanner, {"--title", "--image", "--action", "--priority", "--expires"}},
      {kEvent, {"--title", "--body", "--kind", "--multiplier", "--starts", "--ends", "--priority"}},
      {"broadcast", {"--title", "--body", "--kind", "--action"}},
  };
  return m;
}

QString iso(qint64 ms) {
  // Printed in UTC, with a trailing Z, whatever the server's own zone.
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

std::optional<Refusal> setOption(Options& o, const QString& name, const QString& value) {
  const auto number = [&](int lo, int hi) -> std::optional<int> {
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok || v < lo || v > hi) return std::nullopt;
    return v;
  };
  const auto text = [&](int max, bool mayBeEmpty) -> std::optional<QString> {
    const QString t = value.trimmed();
    // The text is trimmed first, so "   " counts as empty: refused for a title, but accepted and
    // stored empty for a body or action, which clears them.
    if ((t.isEmpty() && !mayBeEmpty) || t.size() > max) return std::nullopt;
    return t;
  };
  o.given << name;
  if (name == "--title") {
    if (!(o.title = text(kMaxTitle, false)))
      return Refusal{QString("--title wants 1 to %1 characters").arg(kMaxTitle)};
  } else if (name == "--body") {
    if (!(o.body = text(kMaxBody, true)))
      return Refusal{QString("--body takes at most %1 characters").arg(kMaxBody)};
  } else if (name == "--action") {
    if (!(o.action = text(kMaxAction, true)))
      return Refusal{QString("--action takes at most %1 characters").arg(kMaxAction)};
  } else if (name == "--kind") {
    // \A and \z anchor the whole value, so "News" or "news\n" fails.
    static const QRegularExpression re(QStringLiteral("\\A[a-z0-9_]{1,32}\\z"));
    if (!re.match(value).hasMatch())
      return Refusal{"--kind wants a word of a-z, 0-9 and _ (such as news, update, double_baraa): " + value};
    o.kind = value;
  } else if (name == "--image") {
    // Only the path is kept here; takeImage reads and checks the file later, after the item has
    // passed apply.
    o.image = value;
  } else if (name == "--priority") {
    if (!(o.priority = number(-kMaxPriority, kMaxPriority)))
      return Refusal{
          QString("--priority wants a whole number from %1 to %2").arg(-kMaxPriority).arg(kMaxPriority)};
  } else if (name == "--multiplier") {
    // "2" passes, while "0", "101" and "2.5" fail, since toInt refuses anything that is not a
    // whole number.
    if (!(o.multiplier = number(1, kMaxMultiplier)))
      return Refusal{QString("--multiplier wants a whole number from 1 to %1").arg(kMaxMultiplier)};
  } else {
    // Only --starts, --ends and --expires reach this branch: run calls setOption only for names in
    // kValueOptions, and the branches above take the rest.
    const auto t = parseTime(value);
    if (!t)
      return Refusal{name + " wants an ISO-8601 time (2026-12-24T20:00:00Z) or epoch milliseconds: " + value};
    (name == "--starts" ? o.startsAt : name == "--ends" ? o.endsAt : o.expiresAt) = *t;
  }
  return std::nullopt;
}

// Applies the options to the item and checks the result as a whole.
std::optional<Refusal> apply(Item& it, const Options& o, bool adding) {
  // This check runs before anything is copied, so a refused option (such as --multiplier on a news
  // item) leaves the item untouched.
  for (const QString& name : o.given)
    if (!allowedOptions().value(it.section).contains(name))
      return Refusal{QString("%1 does not apply to %2 items").arg(name, it.section)};
  if (o.title) it.title = *o.title;
  if (o.body) it.body = *o.body;
  if (o.kind) it.kind = *o.kind;
  if (o.action) it.action = *o.action;
  if (o.pinned) it.pinned = *o.pinned;
  if (o.priority) it.priority = *o.priority;
  if (o.multiplier) it.multiplier = *o.multiplier;
  if (o.startsAt) it.startsAt = *o.startsAt;
  if (o.endsAt) it.endsAt = *o.endsAt;
  if (o.expiresAt) it.expiresAt = *o.expiresAt;
  // A given --image decides, even "" which drops the picture; otherwise the item's current picture
  // counts. So "update 5 --image ''" on a banner without a title is refused.
  const bool hasImage = o.image ? !o.image->isEmpty() : !it.image.isEmpty();
  if (it.section == kBanner ? it.title.isEmpty() && !hasImage : it.title.isEmpty())
    return Refusal{it.section == kBanner ? "a banner wants --title or --image"
                                         : (it.section == kEvent ? "an event" : "a news item") +
                                               QStringLiteral(" wants --title")};
  if (it.section == kEvent) {
    // On update, the stored times stand in for missing ones, and only their order is checked
    // below.
    if (adding && (!o.startsAt || !o.endsAt)) return Refusal{"an event wants --starts and --ends"};
    // Equal times are refused too: an event that starts and ends at the same moment never runs.
    if (it.endsAt <= it.startsAt)
      return Refusal{
          QString("the event would end (%1) before it starts (%2)").arg(iso(it.endsAt), iso(it.startsAt))};
  }
  return std::nullopt;
}

QString describe(const Item& it, qint64 now) {
  QString s = QString("#%1 %2").arg(it.id).arg(it.section);
  // Events show live, ended or upcoming from their times; other sections show only whether they
  // expired, and an expiresAt of 0 never expires.
  if (it.section == kEvent)
    s += it.live(now) ? " [live]" : now >= it.endsAt ? " [ended]" : " [upcoming]";
  else if (it.expiresAt > 0 && it.expiresAt <= now)
    s += " [expired]";
  s += " \"" + it.title + "\"";
  if (!it.kind.isEmpty()) s += " kind=" + it.kind;
  if (it.pinned) s += " pinned";
  if (it.priority != 0) s += QString(" priority=%1").arg(it.priority);
  if (it.section == kEvent)
    s += QString(" x%1 %2 .. %3").arg(it.multiplier).arg(iso(it.startsAt), iso(it.endsAt));
  if (it.expiresAt > 0) s += " expires " + iso(it.expiresAt);
  if (!it.image.isEmpty()) s += " image=" + it.image;
  if (!it.action.isEmpty()) s += " action=" + it.action;
  return s;
}

// Deletes a picture no item shows any more.
void dropImageIfUnused(Database& db, const QString& dataDir, const QString& image) {
  if (image.isEmpty() || !center_images::validName(image) || imageInUse(db, image)) return;
  QFile::remove(QDir(center_images::folder(dataDir)).filePath(image));
}

class Command {
 public:
  Command(QTextStream& out, QTextStream& err) : _out(out), _err(err) {}

  int run(const QStringList& args) {
    const qsizetype ci = args.indexOf("--center");
    QStringList config = args.mid(0, ci);
    const QStringList rest = args.mid(ci + 1);
    if (rest.value(0) == "--help" || rest.value(0) == "-h") {
      _out << adminUsage();
      return kAdminOk;
    }
    // Leading arguments up to the first one starting with "--" are the command words, such as
    // "update 7"; options follow them.
    qsizetype i = 0;
    while (i < rest.size() && !rest[i].startsWith("--")) _words << rest[i++];
    while (i < rest.size()) {
      const QString& a = rest[i];
      if (!a.startsWith("--")) return usage("unexpected argument: " + a);
      // These two flags take no value; when both are given, the later one wins.
      if (a == "--pinned" || a == "--unpinned") {
        _opts.given << a;
        _opts.pinned = a == "--pinned";
        ++i;
        continue;
      }
      if (i + 1 >= rest.size()) return usage(a + " wants a value");
      const QString value = rest[i + 1];
      i += 2;
      if (!kValueOptions.contains(a)) {
        // Appended after the arguments that came before --center, and parsed together with them by
        // ServerConfig::fromArgs.
        config << a << value;  // a server setting
      } else if (const auto r = setOption(_opts, a, value)) {
        return usage(r->message);
      }
    }
    // Settings are parsed only after every argument is read, and each command opens the database
    // itself, so a usage error never touches the database.
    if (_words.isEmpty()) return usage("--center wants a command");
    QString error;
    const auto cfg = ServerConfig::fromArgs(config, &error);
    if (!cfg) return usage(error);
    _cfg = *cfg;
    const QString cmd = _words[0];
    // Server settings are allowed with list, but any of the command's own options makes it a usage
    // error.
    if (cmd == "list")
      return _words.size() == 1 && _opts.given.isEmpty() ? withDb(&Command::list)
                                                         : usage("list takes nothing more");
    if (cmd == "add") {
      // "broadcast" sits in the table only for its option check, so it is excluded as a section.
      if (_words.size() != 2 || !allowedOptions().contains(_words[1]) || _words[1] == "broadcast")
        return usage("add wants news, banner or event");
      return withDb(&Command::add);
    }
    if (cmd == "update" || cmd == "remove") {
      bool ok = false;
      // Any word count other than two leaves ok false, so "update" alone and "update 7 8" are
      // usage errors, and so are ids of 0 or below.
      _id = _words.size() == 2 ? _words[1].toLongLong(&ok) : 0;
      if (!ok || _id <= 0) return usage(cmd + " wants the id of an item (see list)");
      if (cmd == "remove" && !_opts.given.isEmpty()) return usage("remove takes only the id");
      return withDb(cmd == "update" ? &Command::update : &Command::remove);
    }
    if (cmd == "broadcast") {
      if (_words.size() != 1) return usage("broadcast takes options only");
      // Checked here rather than in apply, because a broadcast is not an item.
      for (const QString& name : _opts.given)
        if (!allowedOptions().value("broadcast").contains(name))
          return usage(name + " does not apply to a broadcast");
      if (!_opts.title) return usage("broadcast wants --title");
      return withDb(&Command::broadcast);
    }
    return usage("unknown command: " + cmd);
  }

 private:
  int usage(const QString& why) {
    _err << "tazra_server --center: " << why << "\n(tazra_server --center --help lists the commands)\n";
    return kAdminUsage;
  }
  int fail(const QString& why) {
    _err << "tazra_server --center: " << why << "\n";
    return kAdminFailed;
  }

  int withDb(int (Command::*step)()) {
    QString error;
    // run has already set _cfg before any command gets here.
    _db = Database::open(_cfg.db, _cfg.dataDir, &error);
    if (!_db) return fail(error);
    // The clock offset from the settings shifts every "now" used for statuses and creation times.
    _now = QDateTime::currentMSecsSinceEpoch() + _cfg.clockOffsetMs;
    return (this->*step)();
  }

  // Stores the picture named by --image, if any; false after telling why.
  bool takeImage(Item& it) {
    if (!_opts.image) return true;
    if (_opts.image->isEmpty()) {
      it.image.clear();
      return true;
    }
    QString error;
    // A picture with the same content that is already stored is reused under its existing name.
    const QString name = center_images::store(*_opts.image, _cfg.dataDir, &error);
    if (name.isEmpty()) {
      // fail prints the message; the caller then returns kAdminFailed itself.
      fail(error);
      return false;
    }
    it.image = name;
    return true;
  }

  int list() {
    const auto all = items(*_db);
    const auto sent = broadcasts(*_db, false, 20);
    if (!all || !sent) return fail("cannot read the centre");
    for (const Item& it : *all) _out << describe(it, _now) << "\n";
    if (all->isEmpty()) _out << "no centre items\n";
    for (const Broadcast& b : *sent)
      _out << QString("broadcast #%1 \"%2\" kind=%3 %4\n")
                  .arg(b.id)
                  .arg(b.title, b.kind, b.sentAt > 0 ? "sent " + iso(b.sentAt) : QStringLiteral("waiting"));
    return kAdminOk;
  }

  int add() {
    Item it;
    it.section = _words[1];
    it.createdAt = _now;
    if (const auto r = apply(it, _opts, true)) return usage(r->message);
    // The picture is stored only after apply has accepted the item, so a refused option leaves no
    // new file behind.
    if (!takeImage(it)) return kAdminFailed;
    it.id = center::add(*_db, it);
    // An id of 0 marks a failed insert.
    if (it.id == 0) return fail("cannot store the item");
    _out << "added " << describe(it, _now) << "\n";
    return kAdminOk;
  }

  int update() {
    // The item is loaded before the option check, so an unknown id is a failure (1) even when no
    // options are given.
    auto it = item(*_db, _id);
    if (!it) return fail(QString("no centre item %1").arg(_id));
    if (_opts.given.isEmpty()) return usage("update wants at least one option");
    const QString oldImage = it->image;
    if (const auto r = apply(*it, _opts, false)) return usage(r->message);
    if (!takeImage(*it)) return kAdminFailed;
    if (!center::update(*_db, *it)) return fail(QString("cannot change centre item %1").arg(_id));
    // This runs only after the row is saved and only when the picture changed; dropImageIfUnused
    // keeps the file while another item still shows it.
    if (oldImage != it->image) dropImageIfUnused(*_db, _cfg.dataDir, oldImage);
    _out << "updated " << describe(*it, _now) << "\n";
    return kAdminOk;
  }

  int remove() {
    const auto it = item(*_db, _id);
    if (!it) return fail(QString("no centre item %1").arg(_id));
    if (!center::remove(*_db, _id)) return fail(QString("cannot remove centre item %1").arg(_id));
    // This runs after the row is gone, so imageInUse no longer counts this item.
    dropImageIfUnused(*_db, _cfg.dataDir, it->image);
    _out << "removed " << describe(*it, _now) << "\n";
    return kAdminOk;
  }

  int broadcast() {
    Broadcast b;
    // The defaults when an option is not given are kind "announcement" and an empty body and
    // action; run has already required --title.
    b.kind = _opts.kind.value_or(QStringLiteral("announcement"));
    b.title = *_opts.title;
    b.body = _opts.body.value_or(QString());
    b.action = _opts.action.value_or(QString());
    b.createdAt = _now;
    b.id = queueBroadcast(*_db, b);
    if (b.id == 0) return fail("cannot store the broadcast");
    // The command only queues; the running server sends the broadcast on its own poll, whose
    // interval this message reports.
    _out << QString("broadcast #%1 queued: the running server sends it to every player within %2 ms\n")
                .arg(b.id)
                .arg(_cfg.centerPollMs);
    return kAdminOk;
  }

  QTextStream& _out;
  QTextStream& _err;
  QStringList _words;
  Options _opts;
  ServerConfig _cfg;
  std::unique_ptr<Database> _db;
  qint64 _id = 0;
  qint64 _now = 0;
};

}  // namespace

std::optional<qint64> parseTime(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,16}\\z"));
  // Up to 16 digits are read directly as epoch milliseconds, so "0" gives 0, which --expires uses
  // for never. Longer digit runs fall through to the date forms and fail there.
  if (digits.match(text).hasMatch()) return text.toLongLong();
  // The form with milliseconds is tried first, then the plain ISO form.
  QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
  if (!t.isValid()) return std::nullopt;
  return t.toMSecsSinceEpoch();
}

QString adminUsage() {
  return QStringLiteral(
      "usage: tazra_server --center list\n"
      "       tazra_server --center add news --title T [--body B] [--kind K] [--image FILE] [--pinned]\n"
      "                                      [--priority N] [--expires TIME]\n"
      "       tazra_server --center add banner (--title T | --image FILE) [--action A] [--priority N]\n"
      "                                        [--expires TIME]\n"
      "       tazra_server --center add event --title T --starts TIME --ends TIME [--body B] [--kind K]\n"
      "                                       [--multiplier N] [--priority N]\n"
      "       tazra_server --center update ID [the options of its section; --unpinned; --image \"\" drops "
      "the picture]\n"
      "       tazra_server --center remove ID\n"
      "       tazra_server --center broadcast --title T [--body B] [--kind K] [--action A]\n"
      "TIME: ISO-8601 (2026-12-24T20:00:00Z; without a zone, the server's local time) or epoch "
      "milliseconds;\n"
      "--expires 0 never expires. Pictures: PNG, JPEG or WebP, at most 2 MiB. Server settings such as\n"
      "--config, --db and --data-dir go before or after the command.\n");
}

int runAdmin(const QStringList& args, QTextStream& out, QTextStream& err) {
  // A fresh Command for each call, since it keeps the parsed words, options and database as state.
  Command c(out, err);
  return c.run(args);
}

}  // namespace center
