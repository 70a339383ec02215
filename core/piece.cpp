/*
 * Builds diagnostic text: the owner's letter, then the king letter if crowned.
 */
#include "piece.h"

QString Piece::toString() const {
  QString s = player == 1 ? QStringLiteral("ع") : QStringLiteral("ح");
  if (isKing) s += QStringLiteral("ظ");
  return s;
}
