#pragma once
// The voice service's settings: from the command line, optionally from a "key = value" file named by
// --config. The shared secret comes only from that file or the environment: a command line is visible to
// every local user.

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>

struct VoiceConfig {
  QHostAddress host = QHostAddress::LocalHost;
  quint16 port = 8444;
  QString certFile;
  QString keyFile;
  QByteArray secret;         // HMAC key of the tokens, shared with the game server
  int joinTimeoutMs = 5000;  // a new connection must send its join (or end) within this
  int pingMs = 15000;        // WebSocket ping interval
  int deadMs = 45000;        // a connection silent this long (no frame, no pong) is dropped

  static QString usage();
  // `envSecret` is TAZRA_VOICE_SECRET; the file's "voice-secret" wins over it. No secret is an error.
  static std::optional<VoiceConfig> fromArgs(const QStringList& args, const QByteArray& envSecret,
                                             QString* error);

 private:
  bool _set(const QString& key, const QString& value, bool fromFile, QString* error);
};
