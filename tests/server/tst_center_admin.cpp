// The centre's operator command and snapshot without a running server: times, every refusal with its exit
// code (and nothing changed by it), pictures stored by their hash and dropped when no item shows them, the
// order and filters of the "center" message, and the command run as a process.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "center/center_admin.h"
#include "center/center_images.h"
#include "center/center_store.h"
#include "database.h"

namespace {

// Minimal picture bodies: each type's leading signature bytes followed by 40 filler bytes, far
// under the size limit. The type is judged from the content, which picturesByHash shows by storing
// these bytes from a file named upload.bin.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'p');
const QByteArray kJpeg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(40, 'j');
const QByteArray kWebp = QByteArray("RIFF\x30\0\0\0WEBPVP8 ", 16) + QByteArray(40, 'w');

// What one centre command left behind: its exit code (-1 until set, and still -1 when the process
// never finishes) and the text written to each stream.
struct Run {
  int code = -1;
  QString out, err;
};

// The "id" of each object in a snapshot list, in order, so a whole ordering can be compared in one
// QCOMPARE; an entry that is not an object gives 0.
QList<qint64> ids(const QJsonArray& list) {
  QList<qint64> out;
  for (const QJsonValue& v : list) out << v.toObject().value("id").toInteger();
  return out;
}

}  // namespace

// init empties the data directory before every test function and every data row, so item ids start
// at 1 and no picture is stored at the start of each case.
class TstCenterAdmin : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;

  // Runs the command in-process rather than as a process; --data-dir is placed before --center so
  // the command words of each test follow --center directly.
  Run admin(const QStringList& command) {
    Run r;
    QTextStream out(&r.out), err(&r.err);
    r.code = center::runAdmin(QStringList{"--data-dir", _dir.path(), "--center"} + command, out, err);
    return r;
  }

  // Writes bytes to a file in the data directory and returns its path, or an empty string when the
  // open or the full write fails.
  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = _dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return path;
  }

  // Names of the files in the centre's picture folder; a folder that does not exist yet gives an
  // empty list.
  QStringList pictures() { return QDir(center_images::folder(_dir.path())).entryList(QDir::Files); }

  // Opens the database in the data directory afresh on each call and reads every item; a failed
  // open or read gives an empty list, which the size checks then catch.
  QList<center::Item> stored() {
    QString error;
    const auto db = Database::open({}, _dir.path(), &error);
    return db ? center::items(*db).value_or(QList<center::Item>()) : QList<center::Item>();
  }

 private slots:
  // Removing and recreating the directory per row gives each refusal row its own store, so the
  // single kept item is always id 1.
  void init() {
    QDir(_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(_dir.path()));
  }

  void parseTime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("ms");  // -1: refused
    // Plain digits are taken as milliseconds since the epoch; the next rows name the same instant
    // in ISO forms, the offset row as local time an hour ahead of UTC.
    QTest::newRow("epoch ms") << "1798142400000" << qint64(1798142400000);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("UTC") << "2026-12-24T20:00:00Z" << qint64(1798142400000);
    QTest::newRow("offset") << "2026-12-24T21:00:00+01:00" << qint64(1798142400000);
    QTest::newRow("milliseconds") << "2026-12-24T20:00:00.250Z" << qint64(1798142400250);
    QTest::newRow("no such month") << "2026-13-01T00:00:00Z" << qint64(-1);
    QTest::newRow("negative") << "-5" << qint64(-1);
    QTest::newRow("words") << "tomorrow" << qint64(-1);
    // Letters after digits refuse the whole text instead of keeping the leading number.
    QTest::newRow("digits then letters") << "12abc" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
  }
  void parseTime() {
    QFETCH(QString, text);
    QFETCH(qint64, ms);
    const auto t = center::parseTime(text);
    // A refusal is read through value_or(-1), which is why no row expects -1 as a real result.
    QCOMPARE(t.value_or(-1), ms);
  }

  // Each refusal names its reason, exits 2 for a wrong command line and 1 for what failed, and changes
  // nothing: the items and the picture folder stay as they were.
  void refusals_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    // The expected text is matched as a substring of stderr, so each row gives only the part that
    // tells its message apart.
    QTest::newRow("no command") << QStringList{} << 2 << "wants a command";
    QTest::newRow("unknown command") << QStringList{"publish"} << 2 << "unknown command: publish";
    QTest::newRow("unknown section") << QStringList{"add", "poster", "--title", "T"} << 2
                                     << "news, banner or event";
    QTest::newRow("news without title")
        << QStringList{"add", "news", "--body", "B"} << 2 << "a news item wants --title";
    // A title of spaces only counts as no title.
    QTest::newRow("blank title") << QStringList{"add", "news", "--title", "  "} << 2 << "--title wants";
    QTest::newRow("banner without title or picture")
        << QStringList{"add", "banner", "--priority", "3"} << 2 << "--title or --image";
    QTest::newRow("event without end")
        << QStringList{"add", "event", "--title", "E", "--starts", "0"} << 2 << "--starts and --ends";
    // Here the end lies an hour before the start.
    QTest::newRow("event ends first") << QStringList{"add",      "event",
                                                     "--title",  "E",
                                                     "--starts", "2026-12-24T20:00:00Z",
                                                     "--ends",   "2026-12-24T19:00:00Z"}
                                      << 2 << "before it starts";
    QTest::newRow("bad time") << QStringList{"add",      "event",      "--title", "E",
                                             "--starts", "24/12/2026", "--ends",  "0"}
                              << 2 << "--starts wants an ISO-8601 time";
    // This event has no times either; the row only requires the multiplier message to be among
    // what is written to err.
    QTest::newRow("multiplier zero") << QStringList{"add", "event", "--title", "E", "--multiplier", "0"} << 2
                                     << "--multiplier wants";
    // Options belong to sections: --multiplier is an event option, so giving it to news is a
    // command-line error (exit 2).
    QTest::newRow("option of another section")
        << QStringList{"add", "news", "--title", "N", "--multiplier", "2"} << 2
        << "does not apply to news items";
    QTest::newRow("bad kind") << QStringList{"add", "news", "--title", "N", "--kind", "Big News"} << 2
                              << "--kind";
    QTest::newRow("option without value")
        << QStringList{"add", "news", "--title"} << 2 << "--title wants a value";
    QTest::newRow("unknown option") << QStringList{"list", "--colour", "red"} << 2
                                    << "unknown option: colour";
    QTest::newRow("update without id")
        << QStringList{"update", "first", "--title", "T"} << 2 << "id of an item";
    // Exit 1, not 2: the command line is well formed, but the item does not exist.
    QTest::newRow("update unknown id")
        << QStringList{"update", "999", "--title", "T"} << 1 << "no centre item 999";
    QTest::newRow("remove unknown id") << QStringList{"remove", "999"} << 1 << "no centre item 999";
    QTest::newRow("broadcast without title")
        << QStringList{"broadcast", "--body", "B"} << 2 << "wants --title";
    // Picture rows use @ placeholders that refusals() swaps for real paths; this one names a path
    // that does not exist.
    QTest::newRow("missing picture") << QStringList{"add", "news",    "--title",
                                                    "N",   "--image", "/nonexistent.png"}
                                     << 1 << "cannot read the picture";
    QTest::newRow("text as picture") << QStringList{"add", "news", "--title", "N", "--image", "@text"} << 1
                                     << "not a PNG, JPEG or WebP";
    QTest::newRow("GIF as picture") << QStringList{"add", "news", "--title", "N", "--image", "@gif"} << 1
                                    << "not a PNG, JPEG or WebP";
    // The PNG header plus kMaxBytes filler, so the body is over the limit by the header's length.
    QTest::newRow("picture too large")
        << QStringList{"add", "news", "--title", "N", "--image", "@large"} << 1 << "2 MiB";
    // The picture folder must stay as it was, so no picture may be stored when the id turns out
    // unknown.
    QTest::newRow("new picture on unknown id")
        << QStringList{"update", "999", "--image", "@png"} << 1 << "no centre item 999";
  }
  void refusals() {
    QFETCH(QStringList, command);
    QFETCH(int, code);
    QFETCH(QString, says);
    // Every placeholder file is written for every row before the baseline item exists, so the
    // before/after picture comparison includes them either way.
    const QHash<QString, QString> files = {
        {"@text", file("notes.png", "just words, named like a picture")},
        {"@gif", file("anim.gif", "GIF89a" + QByteArray(40, 'g'))},
        {"@large", file("large.png", kPng + QByteArray(center_images::kMaxBytes, 'x'))},
        {"@png", file("fine.png", kPng)},
    };
    // Arguments that are not placeholders map to themselves.
    for (QString& a : command) a = files.value(a, a);
    // A baseline item with its own picture that every refusal must leave untouched; the "kept"
    // suffix makes its bytes differ from fine.png, so the two never share a stored file.
    Run first = admin({"add", "news", "--title", "Kept", "--image", file("kept.png", kPng + "kept")});
    QCOMPARE(first.code, 0);
    const QStringList picturesBefore = pictures();
    const Run r = admin(command);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    // A refusal writes nothing to out.
    QVERIFY(r.out.isEmpty());
    const auto items = stored();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].title, QString("Kept"));
    QCOMPARE(pictures(), picturesBefore);
  }

  // A picture is stored under the first 16 hex digits of its SHA-256 with the extension of its type, once
  // however many items show it; changing or removing the last item showing it deletes it.
  void picturesByHash_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("ext");
    QTest::newRow("PNG") << kPng << "png";
    QTest::newRow("JPEG") << kJpeg << "jpg";
    QTest::newRow("WebP") << kWebp << "webp";
  }
  void picturesByHash() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, ext);
    // The expected stored name, computed here from the bytes alone.
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16)) +
        '.' + ext;
    // The file's own name and extension play no part.
    const QString source = file("upload.bin", bytes);
    // Two items showing the same bytes must leave exactly one file.
    QCOMPARE(admin({"add", "banner", "--image", source}).code, 0);
    QCOMPARE(admin({"add", "news", "--title", "Same picture", "--image", source}).code, 0);
    QCOMPARE(pictures(), QStringList{name});
    QFile copy(QDir(center_images::folder(_dir.path())).filePath(name));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
    QCOMPARE(stored()[0].image, name);
    QVERIFY(center_images::validName(name));

    // Removing the banner (id 1) keeps the file because item 2 still shows it.
    QCOMPARE(admin({"remove", "1"}).code, 0);
    QCOMPARE(pictures(), QStringList{name});  // the news item still shows it
    const QString other = file("other.png", kPng + "other");
    // Item 2 was the last to show the old picture, so replacing it deletes that file and stores
    // the new one.
    QCOMPARE(admin({"update", "2", "--image", other}).code, 0);
    QCOMPARE(pictures().size(), 1);
    QVERIFY(pictures()[0] != name);
    // An empty --image clears the picture; with no item showing it the folder ends empty.
    QCOMPARE(admin({"update", "2", "--image", ""}).code, 0);
    QCOMPARE(pictures(), QStringList());
    // After the banner's removal only item 2 remains, so index 0 is that item.
    QCOMPARE(stored()[0].image, QString());
  }

  void pictureNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("png") << "0123456789abcdef.png" << true;
    QTest::newRow("jpg") << "0123456789abcdef.jpg" << true;
    QTest::newRow("webp") << "0123456789abcdef.webp" << true;
    // Only exactly 16 lower-case hex digits with one of the three extensions pass; case, length,
    // extension, a leading path, a trailing newline or another file's name each fail.
    QTest::newRow("upper case") << "0123456789ABCDEF.png" << false;
    QTest::newRow("short") << "0123456789abcde.png" << false;
    QTest::newRow("gif") << "0123456789abcdef.gif" << false;
    QTest::newRow("parent") << "../0123456789abcdef.png" << false;
    QTest::newRow("trailing newline") << "0123456789abcdef.png\n" << false;
    QTest::newRow("database") << "tazra.sqlite" << false;
  }
  void pictureNames() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(center_images::validName(name), valid);
  }

  // Updates change only the options given; the event is checked again as a whole.
  void updateKeepsTheRest() {
    // Times given as epoch milliseconds, start 1000 and end 5000.
    QCOMPARE(admin({"add", "event", "--title", "Eid", "--kind", "special", "--body", "Gifts", "--multiplier",
                    "3", "--starts", "1000", "--ends", "5000"})
                 .code,
             0);
    // The new end lies before the kept start, so the item is checked as it would be after merging,
    // not only the options given; exit 2 and nothing changes.
    Run r = admin({"update", "1", "--ends", "500"});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains("before it starts"));
    QCOMPARE(admin({"update", "1", "--title", "Eid al-Adha", "--ends", "9000"}).code, 0);
    const center::Item it = stored().value(0);
    QCOMPARE(it.title, QString("Eid al-Adha"));
    QCOMPARE(it.body, QString("Gifts"));
    QCOMPARE(it.kind, QString("special"));
    QCOMPARE(it.multiplier, 3);
    QCOMPARE(it.startsAt, qint64(1000));
    QCOMPARE(it.endsAt, qint64(9000));
    r = admin({"list"});
    QCOMPARE(r.code, 0);
    // An end at 9000 ms after the epoch is long past, so the list marks the event ended.
    QVERIFY(r.out.contains("#1 event [ended] \"Eid al-Adha\""));
  }

  // News: expired ones out, pinned first, then priority, then newest. Banners by priority. Events: ended
  // ones out, live first, then by start. Optional keys only when set.
  void snapshotOrderAndFilters() {
    // Every time is relative to this fixed now, which snapshot and multiplierOf take as an
    // argument instead of reading the clock.
    const qint64 now = 1'000'000;
    QList<center::Item> all;
    const auto news = [&](qint64 id, bool pinned, int priority, qint64 created, qint64 expires = 0,
                          const QString& image = {}) {
      center::Item it;
      it.id = id, it.section = center::kNews, it.title = QString("n%1").arg(id), it.pinned = pinned;
      it.priority = priority, it.createdAt = created, it.expiresAt = expires, it.image = image;
      all << it;
    };
    const auto banner = [&](qint64 id, int priority, qint64 expires = 0) {
      center::Item it;
      it.id = id, it.section = center::kBanner, it.priority = priority, it.expiresAt = expires;
      all << it;
    };
    const auto event = [&](qint64 id, qint64 starts, qint64 ends, int multiplier = 1) {
      center::Item it;
      it.id = id, it.section = center::kEvent, it.startsAt = starts, it.endsAt = ends;
      it.multiplier = multiplier;
      all << it;
    };
    // Expected news order {2, 3, 1, 5}: 2 is pinned; 3 and 1 share priority 5 and the newer 3
    // comes first; 5 has priority 0; 4 drops out because an expiry at now already counts as
    // expired.
    news(1, false, 5, 100);
    news(2, true, 0, 50, now + 1, "0123456789abcdef.png");
    news(3, false, 5, 200);
    news(4, false, 9, 10, now);  // expires this very millisecond
    news(5, false, 0, 300);
    banner(6, 1);
    banner(7, 8);
    // Banner 8 expired a millisecond ago, leaving {7, 6} by priority 8 then 1.
    banner(8, 9, now - 1);
    // Expected event order {10, 13, 12, 9}: 10 and 13 are live (a start at now counts) and ordered
    // by start; 11 drops out as an end at now counts as ended; 12 and 9 follow by start.
    event(9, now + 500, now + 900);
    event(10, now - 10, now + 10, 2);  // live
    event(11, now - 100, now);         // just ended
    event(12, now + 100, now + 200, 3);
    event(13, now, now + 1, 4);  // live from this millisecond

    // imageUrl joins this base and the picture name with a slash.
    const QJsonObject s = center::snapshot(all, now, "https://example.org/center");
    QCOMPARE(s["type"].toString(), QString("center"));
    QCOMPARE(ids(s["news"].toArray()), (QList<qint64>{2, 3, 1, 5}));
    QCOMPARE(ids(s["banners"].toArray()), (QList<qint64>{7, 6}));
    QCOMPARE(ids(s["events"].toArray()), (QList<qint64>{10, 13, 12, 9}));
    const QJsonObject pinned = s["news"].toArray()[0].toObject();
    QCOMPARE(pinned["imageUrl"].toString(), QString("https://example.org/center/0123456789abcdef.png"));
    QCOMPARE(pinned["expiresAt"].toInteger(), now + 1);
    QCOMPARE(pinned["pinned"].toBool(), true);
    QCOMPARE(pinned["kind"].toString(), QString("news"));
    const QJsonObject plain = s["news"].toArray()[1].toObject();
    QVERIFY(!plain.contains("imageUrl") && !plain.contains("expiresAt"));
    // Event 10 was built without a kind, yet is reported as "special".
    QCOMPARE(s["events"].toArray()[0].toObject()["kind"].toString(), QString("special"));
    QCOMPARE(s["events"].toArray()[0].toObject()["multiplier"].toInt(), 2);

    // At now events 10 (×2) and 13 (×4) are both live and 4 is given; at now+1 event 13 has ended,
    // leaving 2; at now+150 only 12 (×3) is live; at now+600 event 9 is live with multiplier 1; at
    // now+900 none is live and the result is 1.
    QCOMPARE(center::multiplierOf(all, now), 4);
    QCOMPARE(center::multiplierOf(all, now + 1), 2);
    QCOMPARE(center::multiplierOf(all, now + 150), 3);
    QCOMPARE(center::multiplierOf(all, now + 600), 1);
    QCOMPARE(center::multiplierOf(all, now + 900), 1);
  }

  // The command as operators run it: exit codes and where the messages go.
  void asAProcess() {
    // Runs the built binary, with --data-dir after the command this time; a process that does not
    // finish within 30 s leaves code -1.
    const auto run = [&](const QStringList& command) {
      QProcess p;
      p.start(TAZRA_SERVER_BIN, QStringList{"--center"} + command + QStringList{"--data-dir", _dir.path()});
      Run r;
      if (!p.waitForFinished(30000)) return r;
      r.code = p.exitCode();
      r.out = QString::fromUtf8(p.readAllStandardOutput());
      r.err = QString::fromUtf8(p.readAllStandardError());
      return r;
    };
    // An ISO --starts mixed with an epoch-millisecond --ends; the list later shows both as ISO
    // times, 48 hours apart.
    Run r = run({"add", "event", "--title", "Weekend", "--kind", "weekend", "--starts",
                 "2026-12-24T20:00:00Z", "--ends", "1798315200000"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith("added #1 event"), qPrintable(r.out));
    r = run({"add", "event", "--title", "Weekend", "--starts", "soon", "--ends", "later"});
    QCOMPARE(r.code, 2);
    QVERIFY(r.out.isEmpty() && r.err.contains("--starts wants an ISO-8601 time"));
    // Only item 1 exists, so removing 7 fails with exit 1.
    r = run({"remove", "7"});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("no centre item 7"));
    r = run({"broadcast", "--title", "Maintenance tonight", "--action", "center"});
    QCOMPARE(r.code, 0);
    r = run({"list"});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains("#1 event"));
    QVERIFY(r.out.contains("2026-12-24T20:00:00Z .. 2026-12-26T20:00:00Z"));
    // Broadcasts have their own numbering and are listed with kind announcement when none is
    // given, marked waiting.
    QVERIFY(r.out.contains("broadcast #1 \"Maintenance tonight\" kind=announcement waiting"));
    r = run({"--help"});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains("--center add event"));
  }
};

QTEST_GUILESS_MAIN(TstCenterAdmin)
#include "tst_center_admin.moc"
