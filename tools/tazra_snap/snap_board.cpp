// `board`: one frame of the board painter, from a position file or the initial position, with any skins,
// theme, selection, targets and last move.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "cosmetics_visuals.h"
#include "elements/board_view.h"
#include "snap_registry.h"

namespace {

// "r,c" with both in 0..8.
std::optional<Node> parseNode(const QString& text) {
  // Compiled once. The anchors and the single-digit class take exactly one digit from 0 to 8 per
  // coordinate, with spaces allowed around each. So "3, 4" gives row 3, column 4, while "9,0" or
  // "10,1" fail.
  static const QRegularExpression re(QStringLiteral("^\\s*([0-8])\\s*,\\s*([0-8])\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  return Node{m.captured(1).toInt(), m.captured(2).toInt()};
}

// Reads at most 1 MiB of the file; a larger file is read only up to that limit.
std::optional<GameState> readPosition(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read position file '%1': %2").arg(path, file.errorString());
    return std::nullopt;
  }
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.read(1 << 20), &err);
  if (err.error != QJsonParseError::NoError) {
    *error = QStringLiteral("position file is not valid JSON: %1").arg(err.errorString());
    return std::nullopt;
  }
  // Either the bare 9 x 9 board or {"board": [...], "currentPlayer": n}.
  const QJsonValue board =
      doc.isArray() ? QJsonValue(doc.array()) : doc.object().value(QStringLiteral("board"));
  // A bare array always means player 1. In the object form, a missing currentPlayer or any value
  // other than 2 also gives player 1.
  const int player = doc.isObject() ? doc.object().value(QStringLiteral("currentPlayer")).toInt(1) : 1;
  auto state = GameState::fromBoardJson(board, player == 2 ? 2 : 1);
  if (!state) *error = QStringLiteral("position must be a 9 x 9 JSON array of integers from 0 to 4");
  return state;
}

// Starts from the initial position and applies each option to a BoardPainter. The first bad option
// fills *error and returns a null image, so no partial board is drawn.
QImage renderBoard(const SnapRequest& req, QString* error) {
  BoardPainter bp;
  bp.state = GameState::initial();
  if (req.has(QStringLiteral("position"))) {
    // A failed read leaves its own message in *error, which is returned as is.
    const auto state = readPosition(req.value(QStringLiteral("position")), error);
    if (!state) return {};
    bp.state = *state;
  }
  bp.flipped = req.has(QStringLiteral("flip"));
  // When an option is absent, its empty value still goes through skinFromWire or boardThemeOf.
  bp.skin1 = skinFromWire(req.value(QStringLiteral("skin1")));
  bp.skin2 = skinFromWire(req.value(QStringLiteral("skin2")));
  bp.theme = boardThemeOf(req.value(QStringLiteral("theme")));
  bp.cacheLayers = !req.has(QStringLiteral("no-cache"));
  if (req.has(QStringLiteral("select"))) {
    const auto n = parseNode(req.value(QStringLiteral("select")));
    if (!n) {
      *error = QStringLiteral("--select wants r,c with both in 0..8");
      return {};
    }
    bp.selectedR = n->r;
    bp.selectedC = n->c;
  }
  if (req.has(QStringLiteral("targets"))) {
    // Empty parts are skipped, so "3,4;" and "3,4;;5,5" are accepted, but one bad part rejects the
    // whole request.
    for (const QString& part :
         req.value(QStringLiteral("targets")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const auto n = parseNode(part);
      if (!n) {
        *error = QStringLiteral("--targets wants r,c;r,c;... with every number in 0..8");
        return {};
      }
      bp.targets.push_back(*n);
    }
  }
  bp.targetsAreCaptures = req.has(QStringLiteral("captures"));
  if (req.has(QStringLiteral("last"))) {
    const QJsonDocument doc = QJsonDocument::fromJson(req.value(QStringLiteral("last")).toUtf8());
    // Anything that is not a JSON object, including unparsable text, gives no move and so produces
    // the same error.
    const auto move = doc.isObject() ? Move::fromJson(doc.object()) : std::nullopt;
    if (!move) {
      *error = QStringLiteral("--last wants a move in its JSON wire form");
      return {};
    }
    bp.lastMove = *move;
  }
  auto* view = new BoardView;
  view->setPainter(bp);
  return snapWidget(view, req);
}

// The --last example in the help is a move in the same wire form that Move::fromJson reads here.
const bool boardRegistered = registerSnap(
    {QStringLiteral("board"),
     QStringLiteral(
         "  --position FILE      board wire form (9 x 9 JSON array), or {\"board\": ..., \"currentPlayer\": "
         "n}\n"
         "  --flip               turn the board by 180°\n"
         "  --skin1 WIRE         player 1's skins, e.g. stick_jade+dung_moon (pellets shown)\n"
         "  --skin2 WIRE         player 2's skins (sticks shown)\n"
         "  --theme ID           board theme, e.g. board_night\n"
         "  --select R,C         selected node\n"
         "  --targets R,C;R,C    highlighted targets (green), --captures to draw them as captures (red)\n"
         "  --last JSON          last move in its wire form, e.g. "
         "'{\"fromR\":6,\"fromC\":4,\"toR\":4,\"toC\":4,\"path\":[[4,4]]}'\n"
         "  --no-cache           draw every layer from scratch\n"),
     renderBoard});

}  // namespace
