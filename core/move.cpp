/*
 * Converts moves to and from a JSON object whose node lists are arrays of [r, c] pairs, and
 * formats them as diagnostic text. Reading checks every coordinate against the board size and
 * fails the whole move on any bad value.
 */
#include "move.h"

#include <QJsonArray>
#include <cmath>

namespace {

std::optional<int> boardInt(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // Rejects non-numbers, fractions and anything outside 0..kBoardSize−1: 4.0 passes, while -1 and
  // 4.5 do not.
  if (d != std::floor(d) || d < 0 || d >= kBoardSize) return std::nullopt;
  return static_cast<int>(d);
}

QJsonArray nodesToJson(const std::vector<Node>& nodes) {
  QJsonArray out;
  for (const Node& n : nodes) out.append(QJsonArray{n.r, n.c});
  return out;
}

// Absent or null reads as empty; anything else must be an array of [r, c] pairs on the board.
bool nodesFromJson(const QJsonValue& v, std::vector<Node>& out) {
  // Nodes are appended to out, so a fresh Move starts each list empty.
  if (v.isUndefined() || v.isNull()) return true;
  if (!v.isArray()) return false;
  for (const QJsonValue& e : v.toArray()) {
    if (!e.isArray()) return false;
    const QJsonArray pair = e.toArray();
    // Any elements after the first two in a pair are ignored.
    if (pair.size() < 2) return false;
    const auto r = boardInt(pair[0]);
    const auto c = boardInt(pair[1]);
    if (!r || !c) return false;
    out.push_back({*r, *c});
  }
  return true;
}

}  // namespace

QJsonObject Move::toJson() const {
  return QJsonObject{{"fromR", fromR},
                     {"fromC", fromC},
                     {"toR", toR},
                     {"toC", toC},
                     {"captured", nodesToJson(captured)},
                     {"path", nodesToJson(path)},
                     {"promotes", promotes}};
}

std::optional<Move> Move::fromJson(const QJsonObject& json) {
  const auto fr = boardInt(json.value("fromR"));
  const auto fc = boardInt(json.value("fromC"));
  const auto tr = boardInt(json.value("toR"));
  const auto tc = boardInt(json.value("toC"));
  if (!fr || !fc || !tr || !tc) return std::nullopt;
  Move m;
  m.fromR = *fr;
  m.fromC = *fc;
  m.toR = *tr;
  m.toC = *tc;
  if (!nodesFromJson(json.value("captured"), m.captured)) return std::nullopt;
  if (!nodesFromJson(json.value("path"), m.path)) return std::nullopt;
  const QJsonValue p = json.value("promotes");
  // A missing or non-boolean "promotes" reads as false instead of failing the move.
  m.promotes = p.isBool() && p.toBool();
  return m;
}

QString Move::toString() const {
  QString s =
      QStringLiteral("(%1,%2)->(%3,%4) أكل=%5").arg(fromR).arg(fromC).arg(toR).arg(toC).arg(captured.size());
  if (promotes) s += QStringLiteral(" ↑ظايم");
  return s;
}
