/*
 * Writes a series record as tagged text and reads it back, replaying every move through the move
 * generator so only moves the rules offer enter a record. nodeName and moveText build node and
 * move names, and parseNodeName reads names back. findLegalMove turns an origin plus landings into
 * the full move with its captures. fromText walks the text line by line, keeping one RoundReader
 * for the round being read: tags fill the record, move tokens are checked against the reader's
 * position and then advance it, and closeRound settles the round's times when the next round
 * starts or the text ends. positions, score and finishedRounds work on a finished record.
 */
#include "game_record.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "move_generator.h"

// The column maps to a letter counted from 'a' and the row digit counts up from the bottom: (4, 4)
// gives 'e' and 9 − 4 = 5, so "e5", while (0, 0) gives "a9".
QString nodeName(int r, int c) {
  if (!onBoard(r, c)) return QString();
  return QString(QChar(u'a' + c)) + QChar(u'0' + (kBoardSize - r));
}

std::optional<Node> parseNodeName(const QString& name) {
  if (name.size() != 2) return std::nullopt;
  const char16_t col = name[0].unicode();
  const char16_t row = name[1].unicode();
  // Only a lowercase letter a..i followed by a digit 1..9 passes, so "E5" or "e0" give none; "e5"
  // maps back to row 9 − 5 = 4, column 4.
  if (col < u'a' || col > u'i' || row < u'1' || row > u'9') return std::nullopt;
  return Node{kBoardSize - (row - u'0'), col - u'a'};
}

QString moveText(const Move& move) {
  QString text = nodeName(move.fromR, move.fromC);
  // A capture is written from its path rather than from toR/toC, so every landing shows: origin e3
  // with path e5, g5 gives "e3xe5xg5".
  if (!move.isCapture()) return text + QLatin1Char('-') + nodeName(move.toR, move.toC);
  for (const Node& n : move.path) text += QLatin1Char('x') + nodeName(n.r, n.c);
  return text;
}

std::optional<Move> findLegalMove(const GameState& state, Node from, const std::vector<Node>& path) {
  if (path.empty()) return std::nullopt;
  // Only moves the generator offers can match, so when any capture exists a simple move never
  // matches, and neither does a chain shorter than the longest one available.
  for (Move& m : MoveGenerator::allLegalMoves(state, state.currentPlayer)) {
    if (m.fromR != from.r || m.fromC != from.c) continue;
    // A simple move's path may be left empty by the generator: its one landing is (toR, toC).
    const std::vector<Node> landings = m.path.empty() ? std::vector<Node>{{m.toR, m.toC}} : m.path;
    // Landings are compared in full and in order, so a prefix of a longer chain finds nothing; the
    // match is moved out of the temporary list.
    if (landings == path) return std::move(m);
  }
  return std::nullopt;
}

namespace {

QString escaped(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (const QChar ch : value) {
    // This is the inverse of readTag's unescaping: a quote or a backslash gets a backslash put in
    // front of it.
    if (ch == u'"' || ch == u'\\') out += QLatin1Char('\\');
    // A line break inside a value would end the tag line; the record keeps one line per tag.
    out += (ch == u'\n' || ch == u'\r') ? QChar(u' ') : ch;
  }
  return out;
}

QString tagLine(const QString& name, const QString& value) {
  return QStringLiteral("[%1 \"%2\"]\n").arg(name, escaped(value));
}

// Writes milliseconds as seconds with at most three decimals and no trailing zeros: 2400 gives
// "2.400" and then "2.4", while 1000 gives "1." and then "1"; a negative time is written as 0.
QString secondsText(int ms) {
  QString s = QString::number(std::max(ms, 0) / 1000.0, 'f', 3);
  while (s.endsWith(QLatin1Char('0'))) s.chop(1);
  if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  return s;
}

QString winnerText(int winner) {
  // Unfinished rounds (-1), and any value outside 0..2, are written as "*".
  return (winner >= 0 && winner <= 2) ? QString::number(winner) : QStringLiteral("*");
}

GameState roundStart(int firstPlayer) {
  GameState s = GameState::initial();
  s.currentPlayer = firstPlayer;
  return s;
}

void play(GameState& state, const Move& move) {
  MoveGenerator::applyMove(state, move);
  // applyMove leaves the side to move as it was, so the replay flips it after each move.
  state.currentPlayer = opponentOf(state.currentPlayer);
}

// Reads one tag line; false when it is not of the form [Name "value"] with only \" and \\ escaped.
bool readTag(const QString& line, QString* name, QString* value) {
  // The value group is greedy and runs to the last "] on the line, so any quote inside the value
  // is left for the loop below to judge.
  static const QRegularExpression re(QStringLiteral(R"re(^\[([A-Za-z][A-Za-z0-9_]*)\s+"(.*)"\]$)re"));
  const auto m = re.match(line);
  if (!m.hasMatch()) return false;
  *name = m.captured(1);
  const QString raw = m.captured(2);
  value->clear();
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar ch = raw[i];
    if (ch == u'\\') {
      // A trailing backslash, or an escape of any character other than a quote or a backslash,
      // rejects the whole tag.
      if (i + 1 >= raw.size() || (raw[i + 1] != u'"' && raw[i + 1] != u'\\')) return false;
      *value += raw[++i];
    } else if (ch == u'"') {
      return false;  // an unescaped quote inside the value
    } else {
      *value += ch;
    }
  }
  return true;
}

// The state of a round being read: the position moves are checked against.
struct RoundReader {
  bool started = false;  // a move has been read: [First] may no longer change
  // Position after the moves read so far; each new move is checked against it and then played on
  // it.
  GameState state;
  std::vector<int> times;  // -1 for a move read without a time
};

}  // namespace

QString GameRecord::toText() const {
  QString out;
  // Every header tag is written even when its value is empty, and rounds follow, each after a
  // blank line and numbered from 1.
  out += tagLine(QStringLiteral("Tazra"), QStringLiteral("1"));
  out += tagLine(QStringLiteral("Id"), id);
  out += tagLine(QStringLiteral("Mode"), mode);
  out += tagLine(QStringLiteral("Level"), level);
  out += tagLine(QStringLiteral("Player1"), player1);
  out += tagLine(QStringLiteral("Player2"), player2);
  out += tagLine(QStringLiteral("Player1Id"), player1Id);
  out += tagLine(QStringLiteral("Player2Id"), player2Id);
  out += tagLine(QStringLiteral("Date"),
                 started.isValid() ? started.toUTC().toString(Qt::ISODateWithMs) : QString());
  out += tagLine(QStringLiteral("Series"), QString::number(seriesLength));
  for (size_t i = 0; i < rounds.size(); ++i) {
    const RecordedRound& round = rounds[i];
    out += QLatin1Char('\n');
    out += tagLine(QStringLiteral("Round"), QString::number(i + 1));
    out += tagLine(QStringLiteral("First"), QString::number(round.firstPlayer));
    out += tagLine(QStringLiteral("Winner"), winnerText(round.winner));
    out += tagLine(QStringLiteral("Reason"), round.reason);
    // Times are written only when there is exactly one per move; a round whose list is partial is
    // written with no times at all.
    const bool timed = round.moveMs.size() == round.moves.size();
    for (size_t k = 0; k < round.moves.size(); ++k) {
      // Two moves go on each numbered line, whichever side moved first: k = 0 opens "1. ", k = 1
      // adds a space, and k = 2 starts a new line "2. ".
      if (k % 2 == 0) {
        if (k > 0) out += QLatin1Char('\n');
        out += QString::number(k / 2 + 1) + QStringLiteral(". ");
      } else {
        out += QLatin1Char(' ');
      }
      out += moveText(round.moves[k]);
      if (timed) out += QStringLiteral(" {") + secondsText(round.moveMs[k]) + QLatin1Char('}');
    }
    if (!round.moves.empty()) out += QLatin1Char('\n');
  }
  return out;
}

std::optional<GameRecord> GameRecord::fromText(const QString& text, QString* error) {
  GameRecord rec;
  bool seenVersion = false;
  std::optional<RoundReader> reader;
  int lineNo = 0;
  auto fail = [&](const QString& what) -> std::optional<GameRecord> {
    // lineNo is read at the moment fail is called, so the message names the line being processed,
    // or the last line for errors found after the loop.
    if (error) *error = QStringLiteral("line %1: %2").arg(lineNo).arg(what);
    return std::nullopt;
  };
  // Closes the round being read: its times are kept only when at least one move had one.
  auto closeRound = [&] {
    if (!reader) return;
    RecordedRound& round = rec.rounds.back();
    bool anyTime = false;
    for (int t : reader->times) anyTime = anyTime || t >= 0;
    round.moveMs.clear();
    if (anyTime) {
      // A move read without a time gets 0, so moveMs keeps one entry per move, the length
      // RecordedRound expects.
      for (int t : reader->times) round.moveMs.push_back(std::max(t, 0));
    }
    reader.reset();
  };

  // The text is split on "\n" and each line is trimmed, so a trailing "\r" from CRLF text and any
  // indentation do no harm.
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString& rawLine : lines) {
    ++lineNo;
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    // Only blank lines and comment lines may come before the version tag; readTag then checks the
    // tag in full.
    if (!seenVersion && !line.startsWith(QStringLiteral("[Tazra ")))
      return fail("the record must start with [Tazra \"1\"]");

    if (line.startsWith(QLatin1Char('['))) {
      QString name, value;
      if (!readTag(line, &name, &value)) return fail("malformed tag (expected [Name \"value\"]): " + line);
      if (name == QLatin1String("Tazra")) {
        if (seenVersion) return fail("a second [Tazra] tag");
        if (value != QLatin1String("1")) return fail("unsupported record version \"" + value + "\"");
        seenVersion = true;
      } else if (name == QLatin1String("Id")) {
        rec.id = value;
      } else if (name == QLatin1String("Mode")) {
        rec.mode = value;
      } else if (name == QLatin1String("Level")) {
        rec.level = value;
      } else if (name == QLatin1String("Player1")) {
        rec.player1 = value;
      } else if (name == QLatin1String("Player2")) {
        rec.player2 = value;
      } else if (name == QLatin1String("Player1Id")) {
        rec.player1Id = value;
      } else if (name == QLatin1String("Player2Id")) {
        rec.player2Id = value;
      } else if (name == QLatin1String("Date")) {
        if (value.isEmpty()) {
          rec.started = QDateTime();
        } else {
          // The parsed time is converted to UTC, so a value given with an offset is stored as the
          // same instant in UTC.
          const QDateTime d = QDateTime::fromString(value, Qt::ISODateWithMs);
          if (!d.isValid())
            return fail("bad date \"" + value + "\" (expected ISO 8601, e.g. 2026-12-15T07:30:00Z)");
          rec.started = d.toUTC();
        }
      } else if (name == QLatin1String("Series")) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < 1) return fail("bad series length \"" + value + "\"");
        rec.seriesLength = n;
      } else if (name == QLatin1String("Round")) {
        bool ok = false;
        const int n = value.toInt(&ok);
        // Rounds must be numbered 1, 2, 3 and so on, in order; a gap or a repeat fails before the
        // previous round is closed.
        if (!ok || n != static_cast<int>(rec.rounds.size()) + 1)
          return fail(
              QStringLiteral("expected [Round \"%1\"], found \"%2\"").arg(rec.rounds.size() + 1).arg(value));
        closeRound();
        rec.rounds.emplace_back();
        reader.emplace();
        // The round starts with player 1 to move until a [First] tag says otherwise, matching
        // RecordedRound's default.
        reader->state = roundStart(1);
      } else if (name == QLatin1String("First") || name == QLatin1String("Winner") ||
                 name == QLatin1String("Reason")) {
        if (!reader) return fail("[" + name + "] outside a round");
        RecordedRound& round = rec.rounds.back();
        if (name == QLatin1String("First")) {
          if (value != QLatin1String("1") && value != QLatin1String("2"))
            return fail("bad first player \"" + value + "\" (expected 1 or 2)");
          // Changing the first player resets the position, so once moves have been replayed from
          // the old start the tag is refused.
          if (reader->started) return fail("[First] after the round's moves");
          round.firstPlayer = value.toInt();
          reader->state = roundStart(round.firstPlayer);
        } else if (name == QLatin1String("Winner")) {
          if (value == QLatin1String("*"))
            round.winner = -1;
          else if (value == QLatin1String("0") || value == QLatin1String("1") || value == QLatin1String("2"))
            round.winner = value.toInt();
          else
            return fail("bad winner \"" + value + "\" (expected 1, 2, 0 or *)");
        } else {
          round.reason = value;
        }
      }
      // Other tags are ignored on purpose (see the header).
      continue;
    }

    if (!reader) return fail("moves before the first [Round] tag");
    RecordedRound& round = rec.rounds.back();
    static const QRegularExpression space(QStringLiteral("\\s+"));
    static const QRegularExpression number(QStringLiteral("^\\d+\\.$"));
    static const QRegularExpression time(QStringLiteral("^\\{(\\d+(?:\\.\\d+)?)\\}$"));
    for (const QString& token : line.split(space, Qt::SkipEmptyParts)) {
      // Move numbers are skipped wherever they stand and are never checked against the actual
      // count.
      if (number.match(token).hasMatch()) continue;
      if (const auto t = time.match(token); t.hasMatch()) {
        // A time must directly follow an untimed move: an empty list means no move has been read
        // yet, and a non-negative last entry means that move already has its time.
        if (reader->times.empty() || reader->times.back() >= 0)
          return fail("time " + token + " does not follow a move");
        // {2.4} becomes 2400 ms, rounded to the nearest millisecond; the limit below keeps the
        // cast to int in range.
        const double ms = std::round(t.captured(1).toDouble() * 1000.0);
        if (ms > 2147483647.0) return fail("time " + token + " is too long");
        reader->times.back() = static_cast<int>(ms);
        continue;
      }
      if (token.startsWith(QLatin1Char('{')))
        return fail("bad time \"" + token + "\" (expected seconds, e.g. {2.4})");
      // Any 'x' makes the token a capture; a simple move must have exactly one '-' and two nodes,
      // while a capture needs at least one landing.
      const bool capture = token.contains(QLatin1Char('x'));
      if (capture && token.contains(QLatin1Char('-')))
        return fail("bad move \"" + token + "\" (mixes - and x)");
      const QStringList parts = token.split(capture ? QLatin1Char('x') : QLatin1Char('-'));
      if (parts.size() < 2 || (!capture && parts.size() != 2))
        return fail("bad move \"" + token + "\" (expected e4-e5 or e3xe5xg5)");
      std::vector<Node> nodes;
      for (const QString& p : parts) {
        const auto n = parseNodeName(p);
        if (!n) return fail("bad node \"" + p + "\" in move \"" + token + "\"");
        nodes.push_back(*n);
      }
      // The first node is the origin and the rest are landings: "e3xe5xg5" gives origin e3 and
      // landings e5, g5.
      const Node from = nodes.front();
      nodes.erase(nodes.begin());
      const int moveNo = static_cast<int>(round.moves.size()) + 1;
      auto move = findLegalMove(reader->state, from, nodes);
      // The separator must match the kind of move found, so a capture written with '-' is refused
      // even when its landing matches.
      if (!move || move->isCapture() != capture)
        return fail(QStringLiteral("move %1 \"%2\" of round %3 is not legal for player %4 here")
                        .arg(moveNo)
                        .arg(token)
                        .arg(rec.rounds.size())
                        .arg(reader->state.currentPlayer));
      // The position advances only after the move has been accepted, and the move's time slot
      // starts at -1 until a {..} token fills it.
      play(reader->state, *move);
      reader->started = true;
      reader->times.push_back(-1);
      round.moves.push_back(std::move(*move));
    }
  }
  // A text with no version tag, including an empty text, is an error; otherwise the last round's
  // times are settled here.
  if (!seenVersion) return fail("empty record: no [Tazra \"1\"] line");
  closeRound();
  return rec;
}

std::vector<GameState> GameRecord::positions(int round) const {
  if (round < 0 || round >= static_cast<int>(rounds.size())) return {};
  const RecordedRound& r = rounds[round];
  std::vector<GameState> out;
  out.reserve(r.moves.size() + 1);
  // Moves are applied as stored, with no legality check; a round read by fromText has already
  // passed that check.
  GameState s = roundStart(r.firstPlayer);
  out.push_back(s);
  for (const Move& m : r.moves) {
    play(s, m);
    out.push_back(s);
  }
  return out;
}

std::pair<int, int> GameRecord::score() const {
  std::pair<int, int> s{0, 0};
  for (const RecordedRound& r : rounds) {
    // Draws (0) and unfinished rounds (-1) count for neither side.
    if (r.winner == 1) ++s.first;
    if (r.winner == 2) ++s.second;
  }
  return s;
}

int GameRecord::finishedRounds() const {
  int n = 0;
  for (const RecordedRound& r : rounds) n += r.winner >= 0 ? 1 : 0;
  return n;
}
