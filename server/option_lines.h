#pragma once
// The options of our programs: "key = value" lines of the file named by --config first, then "--key value"
// pairs of the command line, which win over the file.

#include <QHostAddress>
#include <QStringList>
#include <functional>

// `set` takes one option (key without the dashes) and says whether it is acceptable, setting *error when
// not; `fromFile` tells where it came from (secrets are taken only from the file). Returns false with
// *error set on the first unreadable file, malformed line or refused option.
using OptionSetter =
    std::function<bool(const QString& key, const QString& value, bool fromFile, QString* error)>;
bool readOptions(const QStringList& args, const OptionSetter& set, QString* error);

// A whole number within [lo, hi].
bool optionInt(const QString& text, int lo, int hi, int* out);
// "HOST:PORT" with an IP address (IPv6 in brackets) or "localhost".
bool listenAddress(const QString& value, QHostAddress* host, quint16* port, QString* error);
