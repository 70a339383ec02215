#include "tournaments/bracket.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace bracket {

namespace {

const QString kWinners = QStringLiteral("w");
const QString kLosers = QStringLiteral("l");
const QString kGrand = QStringLiteral("g");
const QString kReset = QStringLiteral("r");
const QString kPending = QStringLiteral("pending");
const QString kReady = QStringLiteral("ready");
const QString kPlaying = QStringLiteral("playing");
const QString kDone = QStringLiteral("done");
const QString kBye = QStringLiteral("bye");

// Where a player goes next: a side (1 or 2) of one match; round 0 is nowhere.
struct Where {
  QString bracket;
  int round = 0;
  int slot = 0;
  int side = 0;
};

struct Layout {
  int size = 0;    // a power of two, 0 when the list holds no bracket
  int rounds = 0;  // of the winners' bracket
  bool isDouble = false;
};

QString keyOf(const QString& bracket, int round, int slot) {
  return bracket + QLatin1Char('/') + QString::number(round) + QLatin1Char('/') + QString::number(slot);
}

Layout layoutOf(const QList<Match>& matches) {
  Layout l;
  int first = 0;
  for (const Match& m : matches) {
    if (m.bracket == kWinners && m.round == 1) ++first;
    if (m.bracket != kWinners) l.isDouble = true;
  }
  const int size = 2 * first;
  if (size < 2 || (size & (size - 1)) != 0) return {};
  l.size = size;
  while ((1 << l.rounds) < size) ++l.rounds;
  return l;
}

// Slot k of a round feeds slot (k + 1) / 2 of the next, odd slots on the p1 side.
Where halved(const QString& bracket, int round, int slot) {
  return {bracket, round, (slot + 1) / 2, slot % 2 == 1 ? 1 : 2};
}

Where winnerGoes(const Layout& l, const Match& m) {
  if (m.bracket == kWinners) {
    if (m.round < l.rounds) return halved(kWinners, m.round + 1, m.slot);
    if (l.isDouble) return {kGrand, 1, 1, 1};
    return {};
  }
  if (m.bracket == kLosers) {
    if (m.round >= 2 * (l.rounds - 1)) return {kGrand, 1, 1, 2};
    if (m.round % 2 == 1) return {kLosers, m.round + 1, m.slot, 2};
    return halved(kLosers, m.round + 1, m.slot);
  }
  return {};
}

// Losers of winners' round r > 1 drop into losers' round 2(r - 1), in reversed order on one drop and with
// the halves swapped on the next, so a player rarely meets again the one who sent them down.
Where loserGoes(const Layout& l, const Match& m) {
  if (!l.isDouble || m.bracket != kWinners) return {};
  if (l.rounds == 1) return {kGrand, 1, 1, 2};
  if (m.round == 1) return halved(kLosers, 1, m.slot);
  const int count = l.size >> m.round;
  const int drop = m.round - 1;
  const int slot = drop % 2 == 1 ? count + 1 - m.slot : (m.slot - 1 + count / 2) % count + 1;
  return {kLosers, 2 * (m.round - 1), slot, 1};
}

bool mayArrive(const Match& m, int side) {
  return m.state.size() < side || m.state.at(side - 1) != QLatin1Char('0');
}

void closeSide(Match& m, int side) {
  if (m.state.size() != 2) m.state = QStringLiteral("11");
  m.state[side - 1] = QLatin1Char('0');
}

// One edit of a list: works on a copy so a broken list (a missing match) leaves the caller's untouched.
struct Edit {
  QList<Match> list;
  Layout layout;
  QHash<QString, int> at;
  QSet<int> changed;

  explicit Edit(const QList<Match>& matches) : list(matches), layout(layoutOf(matches)) {
    for (int i = 0; i < list.size(); ++i) at.insert(keyOf(list[i].bracket, list[i].round, list[i].slot), i);
  }

  int find(const QString& bracket, int round, int slot) const {
    return at.value(keyOf(bracket, round, slot), -1);
  }

  // Puts `player` (0: nobody will come) on a side of the match `to`, then resolves what that settles.
  bool deliver(const Where& to, int player) {
    if (to.round == 0) return true;
    const int j = find(to.bracket, to.round, to.slot);
    if (j < 0) return false;
    Match& t = list[j];
    if (player != 0)
      (to.side == 1 ? t.p1 : t.p2) = player;
    else
      closeSide(t, to.side);
    changed.insert(j);
    return settle(j);
  }

  // A pending match becomes ready with both sides, or a bye once no missing side can still arrive.
  bool settle(int i) {
    Match& m = list[i];
    if (m.status != kPending) return true;
    const bool has1 = m.p1 != 0, has2 = m.p2 != 0;
    if (has1 && has2) {
      m.status = kReady;
      changed.insert(i);
      return true;
    }
    if ((!has1 && mayArrive(m, 1)) || (!has2 && mayArrive(m, 2))) return true;
    m.status = kBye;
    m.winner = has1 ? m.p1 : m.p2;
    changed.insert(i);
    const Where up = winnerGoes(layout, m), down = loserGoes(layout, m);
    const int winner = m.winner;
    return deliver(up, winner) && deliver(down, 0);
  }
};

QList<int> seedOrder(int size) {
  QList<int> order{1};
  for (int half = 1; half < size; half *= 2) {
    QList<int> next;
    for (int s : order) next << s << 2 * half + 1 - s;
    order = next;
  }
  return order;
}

Match blank(const QString& bracket, int round, int slot) {
  Match m;
  m.bracket = bracket;
  m.round = round;
  m.slot = slot;
  m.state = QStringLiteral("11");
  return m;
}

const Match* doneAt(const QList<Match>& matches, const QString& bracket, int round, int slot) {
  for (const Match& m : matches)
    if (m.bracket == bracket && m.round == round && m.slot == slot) return m.status == kDone ? &m : nullptr;
  return nullptr;
}

int loserOf(const Match& m) {
  return m.winner == m.p1 ? m.p2 : m.p1;
}

}  // namespace

Format formatFrom(const QString& text) {
  return text == QLatin1String("double_elim") ? Format::double_ : Format::single;
}

QList<Match> draw(Format format, int entries) {
  if (entries < 2) return {};
  int size = 2, rounds = 1;
  while (size < entries) size *= 2, ++rounds;

  QList<Match> list;
  const QList<int> order = seedOrder(size);
  for (int r = 1; r <= rounds; ++r)
    for (int s = 1; s <= (size >> r); ++s) list << blank(kWinners, r, s);
  for (int k = 0; k < size / 2; ++k) {
    Match& m = list[k];
    const int a = order[2 * k], b = order[2 * k + 1];
    if (a <= entries)
      m.p1 = a;
    else
      closeSide(m, 1);
    if (b <= entries)
      m.p2 = b;
    else
      closeSide(m, 2);
  }
  if (format == Format::double_) {
    for (int r = 1; r <= 2 * (rounds - 1); ++r)
      for (int s = 1; s <= (size >> ((r + 1) / 2 + 1)); ++s) list << blank(kLosers, r, s);
    list << blank(kGrand, 1, 1);
  }

  Edit edit(list);
  for (int k = 0; k < size / 2; ++k) edit.settle(k);
  return edit.list;
}

QList<int> decide(QList<Match>& matches, int index, int winner) {
  if (index < 0 || index >= matches.size()) return {};
  const Match& m = matches.at(index);
  if (m.status != kReady && m.status != kPlaying) return {};
  if (m.p1 == 0 || m.p2 == 0 || m.p1 == m.p2 || (winner != m.p1 && winner != m.p2)) return {};

  Edit edit(matches);
  if (edit.layout.size == 0) return {};
  Match& d = edit.list[index];
  d.status = kDone;
  d.winner = winner;
  edit.changed.insert(index);
  if (d.bracket == kGrand) {
    // The losers' champion has beaten the unbeaten one: both have lost once, so one more match decides.
    if (winner == d.p2 && edit.find(kReset, 2, 1) < 0) {
      Match reset = blank(kReset, 2, 1);
      reset.p1 = d.p1;
      reset.p2 = d.p2;
      reset.status = kReady;
      edit.list << reset;
      edit.changed.insert(edit.list.size() - 1);
    }
  } else {
    const Where up = winnerGoes(edit.layout, d), down = loserGoes(edit.layout, d);
    const int loser = loserOf(d);
    if (!edit.deliver(up, winner) || !edit.deliver(down, loser)) return {};
  }
  matches = edit.list;
  QList<int> changed(edit.changed.begin(), edit.changed.end());
  std::sort(changed.begin(), changed.end());
  return changed;
}

bool finished(const QList<Match>& matches) {
  if (matches.isEmpty()) return false;
  bool resetDue = false, reset = false;
  for (const Match& m : matches) {
    if (m.status != kDone && m.status != kBye) return false;
    if (m.bracket == kGrand && m.winner != 0 && m.winner == m.p2) resetDue = true;
    if (m.bracket == kReset) reset = true;
  }
  return !resetDue || reset;
}

Podium podium(const QList<Match>& matches) {
  Podium p;
  const Layout l = layoutOf(matches);
  if (l.size == 0) return p;
  const auto place = [&p](const Match* final) {
    if (!final) return;
    p.first = final->winner;
    p.second = loserOf(*final);
  };
  if (!l.isDouble) {
    place(doneAt(matches, kWinners, l.rounds, 1));
    if (p.first == 0 || l.rounds < 2) return p;
    const Match* semi1 = doneAt(matches, kWinners, l.rounds - 1, 1);
    const Match* semi2 = doneAt(matches, kWinners, l.rounds - 1, 2);
    if (semi1 && semi1->winner == p.first)
      p.third = loserOf(*semi1);
    else if (semi2 && semi2->winner == p.first)
      p.third = loserOf(*semi2);
    else if (semi1)
      p.third = loserOf(*semi1);  // the champion's semi-final was a bye
    else if (semi2)
      p.third = loserOf(*semi2);
    return p;
  }
  const Match* grand = doneAt(matches, kGrand, 1, 1);
  if (const Match* reset = doneAt(matches, kReset, 2, 1))
    place(reset);
  else if (grand && grand->winner == grand->p1)
    place(grand);
  if (l.rounds >= 2)
    if (const Match* last = doneAt(matches, kLosers, 2 * (l.rounds - 1), 1)) p.third = loserOf(*last);
  return p;
}

}  // namespace bracket
