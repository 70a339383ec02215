#pragma once
// The operator command `tazra_server --center CMD ...`: lists, adds, changes and removes the centre's
// news, banners and events, and queues broadcasts. It works on the database beside a running server,
// which picks the changes up on its next poll.

#include <QStringList>
#include <optional>

class QTextStream;

namespace center {

// Exit codes: 0 done, 1 the command failed (unknown id, a refused picture, storage), 2 a usage error.
constexpr int kAdminOk = 0;
constexpr int kAdminFailed = 1;
constexpr int kAdminUsage = 2;

// `args`: the program's arguments without its name, "--center" among them. Arguments before "--center"
// and options after it that are not the command's own (--db, --data-dir, --config, ...) are the server's
// settings.
int runAdmin(const QStringList& args, QTextStream& out, QTextStream& err);

QString adminUsage();

// Epoch milliseconds from digits, or from an ISO-8601 date and time (without a zone: the server's local
// time). Nothing when it is neither.
std::optional<qint64> parseTime(const QString& text);

}  // namespace center
