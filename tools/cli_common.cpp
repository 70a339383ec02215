/*
 * Turns command-line text into checked values for the tazra commands. readBoard takes a file name
 * or "-" for standard input, reads at most one mebibyte, parses it as JSON and hands a top-level
 * array to GameState::fromBoardJson. parseCount and parsePlayer check numeric and player
 * arguments. Every bad input ends in a UsageError whose message names what was wrong.
 */
#include "cli_common.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cstdio>

GameState readBoard(const QString& source, int player) {
  QFile file;
  // "-" selects standard input, so a board can be piped in.
  if (source == "-") {
    if (!file.open(stdin, QIODevice::ReadOnly)) throw UsageError("cannot read the board from standard input");
  } else {
    file.setFileName(source);
    if (!file.open(QIODevice::ReadOnly)) {
      throw UsageError(
          QStringLiteral("cannot read board file '%1': %2").arg(source, file.errorString()).toStdString());
    }
  }
  // A board is under a kilobyte; refuse anything absurdly large rather than reading it all.
  const QByteArray data = file.read(1 << 20);
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
  // The message carries Qt's description and the byte offset where parsing stopped.
  if (err.error != QJsonParseError::NoError) {
    throw UsageError(QStringLiteral("board is not valid JSON: %1 at offset %2")
                         .arg(err.errorString())
                         .arg(err.offset)
                         .toStdString());
  }
  // Any document that is not an array, such as an object, is handed over as a null value instead
  // of its contents.
  const auto state = GameState::fromBoardJson(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(), player);
  if (!state) {
    throw UsageError("board must be a 9 x 9 JSON array of integers from 0 to 4");
  }
  return *state;
}

// toInt fails on non-digits and on values beyond int. The range is inclusive: with max 12, "12"
// passes while "13" and "-1" throw.
int parseCount(const QString& text, const QString& what, int max) {
  bool ok = false;
  const int n = text.toInt(&ok);
  if (!ok || n < 0 || n > max) {
    throw UsageError(QStringLiteral("%1 must be a whole number from 0 to %2, got '%3'")
                         .arg(what)
                         .arg(max)
                         .arg(text)
                         .toStdString());
  }
  return n;
}

// Only the exact texts "1" and "2" pass, so "01" or " 2" throw.
int parsePlayer(const QString& text) {
  if (text == "1") return 1;
  if (text == "2") return 2;
  throw UsageError(QStringLiteral("--player must be 1 or 2, got '%1'").arg(text).toStdString());
}
