#pragma once
// The dialling countries offered on the sign-in screen's phone row; the first is the default selection.

#include <QList>
#include <QString>

struct Country {
  QString name;      // Arabic name
  QString iso;       // ISO 3166 alpha-2 code
  QString dialCode;  // E.164 country calling code with its "+"
  QString flag;      // the two regional-indicator symbols of `iso`
};

// In display order.
const QList<Country>& countries();

// The flag emoji of an ISO 3166 alpha-2 code; empty unless the code is two letters A to Z.
QString flagOf(const QString& iso);
