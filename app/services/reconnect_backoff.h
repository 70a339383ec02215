#pragma once
// The pauses between attempts to reach the server after a drop or a failure: doubling from the first pause
// up to the longest, each shortened by a random share of up to half so that many clients cut off at once
// do not all come back in the same second.

class ReconnectBackoff {
 public:
  static constexpr int kFirstMs = 1000;
  static constexpr int kLongestMs = 30000;

  // Tests shorten both; the longest is never below the first.
  void setDelays(int firstMs, int longestMs);
  int firstMs() const { return _firstMs; }
  int longestMs() const { return _longestMs; }

  // The pause before the next attempt, in [full / 2, full] where full doubles with every call.
  int next();
  // The undisturbed pause next() is drawn from, without using it up.
  int full() const;
  // Back to the first pause, once the server has answered.
  void reset() { _failures = 0; }

 private:
  int _firstMs = kFirstMs;
  int _longestMs = kLongestMs;
  int _failures = 0;
};
