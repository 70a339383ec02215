/*
 * Builds the AppSession that every picture shares, once and on the first call. A temporary
 * preference file gets the entered flag, a name and a gender, and the identity is made from that
 * file. The server host is set before start().
 */
#include "snap_session.h"

#include <QDir>

#include "services/app_session.h"

AppSession& snapSampleSession() {
  static AppSession* session = [] {
    const PreferenceStore store =
        PreferenceStore::file(QDir::temp().filePath(QStringLiteral("tazra_snap_session.ini")));
    store.write({{QStringLiteral("tazra_entered"), QVariant(true)},
                 {QStringLiteral("tazra_player_name"), QVariant(QStringLiteral("سالم"))},
                 {QStringLiteral("tazra_player_gender"), QVariant(QStringLiteral("male"))}});
    auto* s = new AppSession(IdentityService(store));
    // No server in a picture: a closed loopback port fails at once.
    s->online().setServerHost(QStringLiteral("127.0.0.1:1"));
    s->start();
    return s;
  }();
  return *session;
}
