#pragma once
// The wilayas a player may name as home region: the codes the server accepts and their Arabic names.

#include <QString>
#include <QStringList>

namespace wilayas {

// The Arabic name of the wilaya with this code; empty for any other text (codes compare exactly).
QString name(const QString& code);
// Every code, in display order.
const QStringList& codes();
inline bool isValid(const QString& code) {
  return !name(code).isEmpty();
}

}  // namespace wilayas
