#pragma once
// The wilayas a player may choose as home region. The client only stores and sends the code; the server
// decides which regional tournaments and events the player may enter.

#include <QList>
#include <QString>
#include <optional>

struct Wilaya {
  QString code;  // three lower-case letters, sent to the server
  QString name;  // Arabic name shown to the player
};

// In display order.
const QList<Wilaya>& wilayas();

// The Arabic name of the wilaya with exactly this code; none for an empty or unknown code.
std::optional<QString> wilayaLabel(const std::optional<QString>& code);
bool isValidWilaya(const std::optional<QString>& code);
