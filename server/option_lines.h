#pragma once
// The options of our programs: "key = value" lines of the file named by --config first, then "--key value"
// pairs of the command line, which win over the file.

#include <QStringList>
#include <functional>

// `set` takes one option (key without the dashes) and says whether it is acceptable, setting *error when
// not; `fromFile` tells where it came from (secrets are taken only from the file). Returns false with
// *error set on the first unreadable file, malformed line or refused option.
using OptionSetter =
    std::function<bool(const QString& key, const QString& value, bool fromFile, QString* error)>;
bool readOptions(const QStringList& args, const OptionSetter& set, QString* error);
