// `tournament_detail`: one tournament as the server describes it: a running bracket of either format for
// 4..64 players, a national championship waiting for its qualifiers, or a private player-made tournament
// open for registration with a fee.

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>

#include "app.h"
#include "navigator.h"
#include "screens/tournaments/tournament_detail_screen.h"
#include "snap_registry.h"

namespace {

// Display names looked up by entry number in Sample::name as (entry − 1) % 32, so in a 64-player
// bracket entry 33 shows the name of entry 1.
const char* const kNames[] = {
    "سيدي محمد",   "مريم",          "Fatimetou", "الشيخ ولد عبد الله ولد محمد الأمين",
    "سالم",        "عائشة",         "Ahmed_77",  "خديجة",
    "بدر الصحراء", "محمد الأمين",   "زينب",      "Oumar",
    "أحمد سالم",   "الطالب",        "آمنة",      "يحيى",
    "Moussa",      "النانة",        "ابراهيم",   "مامة",
    "الحسن",       "Khadija",       "سعدبوه",    "لالة",
    "محمدن",       "فاطمة الزهراء", "الداه",     "Aly",
    "توت",         "المختار",       "الغالية",   "اعل"};

// One match: `bracket` is "w" for the winners' side, "l" for the losers' side or "g" for the match
// between their two winners. p1, p2 and winner are entry numbers, 0 while unknown.
struct Match {
  QString bracket;
  int round, slot;
  int p1 = 0, p2 = 0, winner = 0;
  QString status = QStringLiteral("pending");
};

// Matches of a bracket of `n` players (a power of two) and a deterministic run of its first `decided`
// playable matches; the next one is being played and the other playable ones are ready.
class Sample {
 public:
  // Creates every match empty except the seeded first round, then plays `decided` matches in round
  // order, each filling the slots it feeds. For n = 8: rounds = 3, with winners' rounds of 4, 2
  // and 1 matches, seeded 1 v 8, 2 v 7, 3 v 6, 4 v 5.
  Sample(int n, bool twoBrackets, int decided) : _n(n) {
    int rounds = 0;
    while ((1 << rounds) < n) ++rounds;
    for (int r = 1; r <= rounds; ++r)
      for (int s = 1; s <= n >> r; ++s) _m.append({"w", r, s});
    for (int s = 1; s <= n / 2; ++s) {
      at("w", 1, s).p1 = s;
      at("w", 1, s).p2 = n + 1 - s;
    }
    // Losers' round j has n >> (2 + (j − 1) / 2) matches, so sizes come in equal pairs: for n = 8,
    // rounds of 2, 2, 1 and 1.
    if (twoBrackets) {
      for (int j = 1; j <= 2 * (rounds - 1); ++j)
        for (int s = 1; s <= n >> (2 + (j - 1) / 2); ++s) _m.append({"l", j, s});
      _m.append({"g", 1, 1});
    }
    // In the order the rounds are played: each winners' round, then the losers' rounds it feeds.
    QList<QPair<QString, int>> order;
    // For n = 8 with two brackets: w1, w2, l1, l2, l3, w3, l4, g.
    for (int r = 1; r <= rounds; ++r) {
      order.append({"w", r});
      if (twoBrackets && r == 2) order.append({"l", 1});
      if (twoBrackets && r >= 2) order.append({"l", 2 * (r - 1)});
      if (twoBrackets && r >= 2 && r < rounds) order.append({"l", 2 * (r - 1) + 1});
    }
    if (twoBrackets) order.append({"g", 1});
    int done = 0;
    bool playing = false;
    // A match still missing a player is skipped and stays pending. Among the rest, the first
    // `decided` are played, the next is playing and all later ones are ready.
    for (const auto& [b, r] : order)
      for (Match& m : _m) {
        if (m.bracket != b || m.round != r || !m.p1 || !m.p2) continue;
        if (done < decided) {
          decide(m);
          ++done;
        } else {
          m.status = playing ? QStringLiteral("ready") : QStringLiteral("playing");
          playing = true;
        }
      }
  }

  QJsonArray json() const {
    QJsonArray out;
    int id = 100;
    for (const Match& m : _m) {
      QJsonObject o{
          {"id", ++id}, {"round", m.round}, {"slot", m.slot}, {"status", m.status}, {"bracket", m.bracket}};
      if (m.p1) o.insert("p1Id", m.p1), o.insert("p1Name", name(m.p1));
      if (m.p2) o.insert("p2Id", m.p2);
      // One side known only by its entry number.
      if (m.p2 && m.p2 != 7) o.insert("p2Name", name(m.p2));
      if (m.winner) o.insert("winnerId", m.winner);
      out.append(o);
    }
    return out;
  }

 private:
  static QString name(int entry) { return QString::fromUtf8(kNames[(entry - 1) % 32]); }

  // When no such match exists (past the last round, or any losers' match of a single bracket), it
  // returns a shared dummy whose round stays 0, which callers test; writes into it never reach
  // `_m`.
  Match& at(const QString& b, int r, int s) {
    for (Match& m : _m)
      if (m.bracket == b && m.round == r && m.slot == s) return m;
    static Match none;
    return none;
  }
  static void place(Match& m, bool first, int who) { (first ? m.p1 : m.p2) = who; }

  // E.g. 1 v 8: 5 + 24 = 29, 29 % 4 = 1, so 1 wins; 1 v 5: 20 % 4 = 0, so 5 wins. Odd slots feed
  // the next match's p1, even slots its p2, and the winners' final sends its winner to p1 of the
  // last match.
  void decide(Match& m) {
    // The better seed mostly wins.
    m.winner = (m.p1 * 5 + m.p2 * 3) % 4 == 0 ? std::max(m.p1, m.p2) : std::min(m.p1, m.p2);
    const int loser = m.winner == m.p1 ? m.p2 : m.p1;
    m.status = QStringLiteral("done");
    const bool odd = m.slot % 2 == 1;
    if (m.bracket == "w") {
      Match& next = at("w", m.round + 1, (m.slot + 1) / 2);
      if (next.round)
        place(next, odd, m.winner);
      else
        place(at("g", 1, 1), true, m.winner);
      // Round-one losers pair up by (slot + 1) / 2 in losers' round 1; a later winners' round r
      // sends its loser to p2 of the same slot in losers' round 2(r − 1).
      if (m.round == 1)
        place(at("l", 1, (m.slot + 1) / 2), odd, loser);
      else
        place(at("l", 2 * (m.round - 1), m.slot), false, loser);
    } else if (m.bracket == "l") {
      // Even losers' rounds feed pairs into a half-size round. Odd rounds feed the same slot as
      // p1, leaving p2 for a loser from the winners' side. The last losers' winner becomes p2 of
      // the final match.
      const bool feedsPair = m.round % 2 == 0;
      Match& next = at("l", m.round + 1, feedsPair ? (m.slot + 1) / 2 : m.slot);
      if (next.round)
        place(next, feedsPair ? odd : true, m.winner);
      else
        place(at("g", 1, 1), false, m.winner);
    }
  }

  int _n;
  QList<Match> _m;
};

QJsonObject tournament(qint64 id, const QString& name) {
  return QJsonObject{{"id", id}, {"name", name}};
}

// Reads --double when given, else --single, default 8; the checks apply even to --national and
// --private, which ignore the count. players & (players − 1) is 0 only for powers of two: 16 & 15
// = 0 passes, 12 & 11 = 8 fails.
QImage renderDetail(const SnapRequest& req, QString* error) {
  bool ok = true;
  const bool national = req.has("national"), privateOne = req.has("private");
  const bool twoBrackets = req.has("double");
  const int players = req.intValue(twoBrackets ? "double" : "single", 8, 4, 64, &ok);
  if (!ok || (players & (players - 1)) != 0) {
    *error = QStringLiteral("--single and --double want a power of two, 4..64");
    return {};
  }
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  QJsonObject t = tournament(7, QStringLiteral("كأس الصحراء الأسبوعية"));
  QJsonObject msg{{"type", "tournament"}};
  // --national takes precedence over --private; every kind keeps id 7, the id the screen is built
  // with below.
  if (national) {
    t = tournament(7, QStringLiteral("بطولة موريتانيا"));
    t.insert("kind", "national");
    t.insert("status", "qualifying");
    t.insert("tier", "legendary");
    t.insert("capacity", 16);
    t.insert("prizeBaraa", 5000), t.insert("prizeOud", 50), t.insert("prize2Baraa", 2000);
    t.insert("prize2Oud", 20), t.insert("prize3Baraa", 1000), t.insert("prize3Oud", 10);
    t.insert("prizeItem", "frame_camel");
    const QStringList wilayas{"نواكشوط الغربية", "داخلت نواذيبو", "الترارزة", "آدرار", "الحوض الشرقي"};
    QJsonArray children;
    for (int i = 0; i < wilayas.size(); ++i) {
      // Ids 20 to 24: the first two finished with champions kNames[0] and kNames[3], the rest
      // running. The fifth is then re-marked registering, since insert replaces the key.
      QJsonObject c{{"id", 20 + i}, {"wilayaName", wilayas[i]}, {"status", i < 2 ? "finished" : "running"}};
      if (i < 2) c.insert("championName", QString::fromUtf8(kNames[i * 3]));
      if (i == 4) c.insert("status", "registering");
      children.append(c);
    }
    msg.insert("registered", 2);
    msg.insert("children", children);
  } else if (privateOne) {
    t = tournament(7, QStringLiteral("دوري أصدقاء تفرغ زينة"));
    t.insert("kind", "player");
    t.insert("status", "registering");
    t.insert("capacity", 16);
    t.insert("entryFee", 50), t.insert("feeCurrency", "oud");
    t.insert("visibility", "private"), t.insert("hasPassword", true);
    t.insert("ownerId", 1), t.insert("ownerName", QStringLiteral("سيدي محمد"));
    t.insert("description", QStringLiteral("بطولة ودّية بين أبناء الحي — الفائز يأخذ الرسوم كلها"));
    t.insert("startsAt", now + 26 * 3600 * 1000LL);
    t.insert("format", twoBrackets ? "double_elim" : "single_elim");
    t.insert("code", "K7Q2MZ");
    msg.insert("registered", 5);
    msg.insert("isRegistered", req.has("registered"));
    msg.insert("isOwner", req.has("owner"));
  } else {
    t.insert("status", "running");
    t.insert("tier", "gold");
    t.insert("capacity", players);
    t.insert("format", twoBrackets ? "double_elim" : "single_elim");
    t.insert("prizeBaraa", 1000), t.insert("prizeOud", 10), t.insert("prize2Baraa", 500);
    t.insert("prize2Oud", 5), t.insert("prize3Baraa", 250);
    // Defaults: single decides players × 3 / 4 − 1 (8 → 5: all of round one and one semi-final,
    // the other semi-final playing); double decides players + players / 4 (8 → 10).
    const int decided =
        req.intValue("decided", twoBrackets ? players + players / 4 : players * 3 / 4 - 1, 0, 200, &ok);
    msg.insert("registered", players);
    msg.insert("isRegistered", true);
    msg.insert("matches", Sample(players, twoBrackets, decided).json());
  }
  msg.insert("tournament", t);

  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  auto* screen = new TournamentDetailScreen(7, nullptr);
  app->navigator()->push(screen);
  // With --waiting no message is sent, so the screen shows its state before any detail arrives.
  if (!req.has("waiting")) screen->handleMessage(msg);
  // After about 60 ms of events for layout, the bracket's top in the scrolled content's
  // coordinates becomes the scroll value; a missing bracket or scroll area leaves the page at the
  // top.
  if (req.has("scroll")) {
    // Laid out first, then down to the bracket.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    auto* bracket = screen->findChild<QWidget*>(QStringLiteral("tournamentBracket"));
    auto* area = screen->findChild<QScrollArea*>();
    if (bracket && area)
      area->verticalScrollBar()->setValue(bracket->mapTo(area->widget(), QPoint(0, 0)).y());
  }
  return snapWidget(app, req);
}

const bool registered = registerSnap(
    {QStringLiteral("tournament_detail"),
     QStringLiteral(
         "  --single N    a running single-elimination bracket of N players (8; 4..64, powers of two)\n"
         "  --double N    the same in double elimination\n"
         "  --decided N   how many matches are decided\n"
         "  --national    a national championship waiting for its qualifiers\n"
         "  --private     a private player-made tournament with a fee, open for registration\n"
         "                (--registered, --owner: the player is in it, or made it)\n"
         "  --scroll      scrolled down to the bracket\n"
         "  --waiting     the detail has not come yet\n"),
     renderDetail});

}  // namespace
