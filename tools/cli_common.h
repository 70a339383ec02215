#pragma once
// Shared pieces of the `tazra` command: argument errors, reading a board.

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "game_state.h"

// Bad input from the command line or a board file; main prints it on one line and exits with 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a board in the wire form from a file, or standard input for "-".
GameState readBoard(const QString& source, int player);
// Parses a whole non-negative number; throws UsageError naming `what` otherwise.
int parseCount(const QString& text, const QString& what, int max);
int parsePlayer(const QString& text);
