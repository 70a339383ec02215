#pragma once
// The search's private board: the node array the rules generator works on, plus bit sets of each side's
// pieces and of kings kept in step by make/unmake, so the questions asked at almost every node (is there
// a capture, is there any move, what is the position worth) are answered without walking all 81 nodes.

#include <array>
#include <bit>
#include <cstdint>

#include "move_generator.h"

// 81 nodes, bit r * 9 + c; bits 0..63 in lo, 64..80 in hi.
struct AiBits {
  uint64_t lo = 0;
  uint64_t hi = 0;

  static constexpr uint64_t kHiMask = (uint64_t{1} << (kNodeCount - 64)) - 1;

  constexpr bool any() const { return (lo | hi) != 0; }
  constexpr bool has(int sq) const { return sq < 64 ? (lo >> sq) & 1 : (hi >> (sq - 64)) & 1; }
  constexpr void set(int sq) { sq < 64 ? lo |= uint64_t{1} << sq : hi |= uint64_t{1} << (sq - 64); }
  constexpr void clear(int sq) { sq < 64 ? lo &= ~(uint64_t{1} << sq) : hi &= ~(uint64_t{1} << (sq - 64)); }
  int count() const { return std::popcount(lo) + std::popcount(hi); }

  friend constexpr AiBits operator&(AiBits a, AiBits b) { return {a.lo & b.lo, a.hi & b.hi}; }
  friend constexpr AiBits operator|(AiBits a, AiBits b) { return {a.lo | b.lo, a.hi | b.hi}; }
  constexpr AiBits operator~() const { return {~lo, ~hi & kHiMask}; }

  // Moves every node by `offset` squares (positive: towards higher indices). |offset| < 64.
  constexpr AiBits shifted(int offset) const {
    if (offset > 0) return {lo << offset, ((hi << offset) | (lo >> (64 - offset))) & kHiMask};
    const int n = -offset;
    return {(lo >> n) | (hi << (64 - n)), hi >> n};
  }

  // Calls f(sq) for every member, lowest square (row order, then column order) first.
  template <typename F>
  void forEach(F&& f) const {
    for (uint64_t w = lo; w; w &= w - 1) f(std::countr_zero(w));
    for (uint64_t w = hi; w; w &= w - 1) f(64 + std::countr_zero(w));
  }
};

class AiBoard {
 public:
  Cells cells{};

  void load(const Cells& from);
  void make(const FastMove& m);
  void unmake(const FastMove& m);

  // Same answers as the rules generator: a capture exists, any move exists when there is none.
  bool hasCapture(int player) const;
  bool hasSimpleMove(int player) const;
  // The simple moves of `player`, in the generator's order; only called when it has no capture.
  // Fills list[0..n) and returns n, reusing the entries already there.
  std::size_t simpleMoves(int player, MoveList& list) const;
  // The capture moves of `player` (maximum captures only), in the generator's order, given its
  // `capturers()`. Fills list[0..n) and returns n like simpleMoves.
  std::size_t captureMoves(int player, AiBits capturers, MoveList& list);
  // Sum over pieces in row and column order of their worth, added for `side`'s pieces and subtracted for
  // the others', or the win score when a side has no piece.
  double evaluate(int side) const;

  AiBits own(int player) const { return _own[player - 1]; }
  // Pieces of `player` with at least one jump, in a set.
  AiBits capturers(int player) const;
  AiBits kings() const { return _kings; }

 private:
  std::array<AiBits, 2> _own{};
  AiBits _kings{};
};
