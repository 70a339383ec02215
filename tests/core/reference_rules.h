/*
 * Builds every legal move by recursion over copied positions. allLegalMoves first asks expand for
 * full capture chains from each of the player's pieces, and expand calls singleJumps at each step.
 * It keeps only the longest chains and falls back to simpleMovesFrom only when no capture exists.
 * perft chains allLegalMoves and applyMove to count leaf positions.
 */
#pragma once
// A deliberately plain rule book written straight from the rules' text: copies the board at every jump,
// allocates freely and uses no precomputed tables. Tests compare the real generator against it.

#include <vector>

#include "board_rules.h"
#include "game_state.h"
#include "move.h"

namespace reference {

// An empty node yields false, so empty squares are skipped the same way as the opponent's pieces.
inline bool own(const GameState& s, int r, int c, int player) {
  const auto p = s.pieceAt(r, c);
  return p && p->player == player;
}

// Kings fly: they pass over empty nodes, need the first piece met to be the opponent's, and may
// land on any empty node beyond it. Men jump one node in every direction that nodeDirections
// gives, backward included.
inline std::vector<Jump> singleJumps(const GameState& s, int r, int c) {
  std::vector<Jump> out;
  const auto piece = s.pieceAt(r, c);
  if (!piece) return out;
  for (const Dir& d : nodeDirections(r, c)) {
    if (piece->isKing) {
      int rr = r + d[0], cc = c + d[1];
      while (onBoard(rr, cc) && !s.pieceAt(rr, cc)) rr += d[0], cc += d[1];
      // Reaching the edge or one's own piece first ends this direction with no jump.
      if (!onBoard(rr, cc) || own(s, rr, cc, piece->player)) continue;
      const int capR = rr, capC = cc;
      rr += d[0], cc += d[1];
      // Each empty node up to the next piece or the edge is a separate landing. For example, a
      // king on (0,0) facing (2,2) with (3,3) and (4,4) empty gets two jumps.
      while (onBoard(rr, cc) && !s.pieceAt(rr, cc)) {
        out.push_back({rr, cc, capR, capC});
        rr += d[0], cc += d[1];
      }
    } else {
      const int mr = r + d[0], mc = c + d[1], lr = r + 2 * d[0], lc = c + 2 * d[1];
      // The landing node is checked first; when it is on the board, the middle node is too.
      if (!onBoard(lr, lc)) continue;
      const auto mid = s.pieceAt(mr, mc);
      if (mid && mid->player != piece->player && !s.pieceAt(lr, lc)) out.push_back({lr, lc, mr, mc});
    }
  }
  return out;
}

// Each jump is played on a fresh clone. The start node is emptied and the captured piece removed
// at once, so no piece can be taken twice and the mover may pass its own origin. A Move is
// recorded only when the chain cannot go on, so partial chains are never returned.
inline void expand(const GameState& s, Node origin, Node cur, int player, bool isKing, bool promotedSoFar,
                   const std::vector<Node>& captured, const std::vector<Node>& path, std::vector<Move>& out) {
  for (const Jump& j : singleJumps(s, cur.r, cur.c)) {
    GameState copy = s.clone();
    copy.setPiece(cur.r, cur.c, std::nullopt);
    copy.setPiece(j.capR, j.capC, std::nullopt);
    // Only a man can promote. Once crowned in mid-chain, it keeps jumping as a king for the rest
    // of the chain.
    const bool promotedNow = !isKing && j.toR == promotionRow(player);
    copy.setPiece(j.toR, j.toC, Piece{player, isKing || promotedNow});
    std::vector<Node> cap2 = captured, path2 = path;
    cap2.push_back({j.capR, j.capC});
    path2.push_back({j.toR, j.toC});
    const bool promotes = promotedSoFar || promotedNow;
    if (!singleJumps(copy, j.toR, j.toC).empty()) {
      expand(copy, origin, {j.toR, j.toC}, player, isKing || promotedNow, promotes, cap2, path2, out);
    } else {
      out.push_back(Move{origin.r, origin.c, j.toR, j.toC, cap2, path2, promotes});
    }
  }
}

inline std::vector<Move> simpleMovesFrom(const GameState& s, int r, int c) {
  std::vector<Move> out;
  const auto piece = s.pieceAt(r, c);
  if (!piece) return out;
  if (piece->isKing) {
    for (const Dir& d : nodeDirections(r, c)) {
      int rr = r + d[0], cc = c + d[1];
      while (onBoard(rr, cc) && !s.pieceAt(rr, cc)) {
        out.push_back(Move{r, c, rr, cc, {}, {{rr, cc}}, false});
        rr += d[0], cc += d[1];
      }
    }
  } else {
    for (const Dir& d : forwardDirs(r, c, piece->player)) {
      const int rr = r + d[0], cc = c + d[1];
      if (onBoard(rr, cc) && !s.pieceAt(rr, cc))
        out.push_back(Move{r, c, rr, cc, {}, {{rr, cc}}, rr == promotionRow(piece->player)});
    }
  }
  return out;
}

// Captures are compulsory and only maximum ones count. With chains of 2 and 1 captures on the
// board, only the 2-capture chains are returned.
inline std::vector<Move> allLegalMoves(const GameState& s, int player) {
  std::vector<Move> captures;
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) {
      if (!own(s, r, c, player)) continue;
      expand(s, {r, c}, {r, c}, player, s.pieceAt(r, c)->isKing, false, {}, {}, captures);
    }
  }
  if (captures.empty()) {
    std::vector<Move> simple;
    for (int r = 0; r < 9; ++r) {
      for (int c = 0; c < 9; ++c) {
        if (!own(s, r, c, player)) continue;
        for (Move& m : simpleMovesFrom(s, r, c)) simple.push_back(m);
      }
    }
    return simple;
  }
  size_t best = 0;
  for (const Move& m : captures) best = std::max(best, m.captured.size());
  std::vector<Move> out;
  for (const Move& m : captures) {
    if (m.captured.size() == best) out.push_back(m);
  }
  return out;
}

// The start node is cleared before the piece is placed, so a chain that ends on its own origin
// keeps the piece. If the start node is empty, only the removals happen.
inline void applyMove(GameState& s, const Move& m) {
  const auto piece = s.pieceAt(m.fromR, m.fromC);
  s.setPiece(m.fromR, m.fromC, std::nullopt);
  for (const Node& n : m.captured) s.setPiece(n.r, n.c, std::nullopt);
  if (!piece) return;
  Piece p = *piece;
  if (m.promotes) p.isKing = true;
  s.setPiece(m.toR, m.toC, p);
}

// At depth 1 the moves are counted without being played. The side alternates 1↔2 through 3 -
// player rather than through currentPlayer.
inline uint64_t perft(const GameState& s, int player, int depth) {
  if (depth == 0) return 1;
  const auto moves = allLegalMoves(s, player);
  if (depth == 1) return moves.size();
  uint64_t n = 0;
  for (const Move& m : moves) {
    GameState next = s.clone();
    applyMove(next, m);
    n += perft(next, 3 - player, depth - 1);
  }
  return n;
}

// The captured nodes and the path must match in order, not just as sets.
inline bool sameMove(const Move& a, const Move& b) {
  return a.fromR == b.fromR && a.fromC == b.fromC && a.toR == b.toR && a.toC == b.toC &&
         a.captured == b.captured && a.path == b.path && a.promotes == b.promotes;
}

}  // namespace reference
