#pragma once
// The server certificate chain and private key from PEM files, as every TLS listener of ours loads them.

#include <QSslConfiguration>
#include <optional>

// The chain's first certificate is the server's own; the key may be RSA or EC. Peers are not asked for
// certificates. On failure returns nothing and sets *error.
std::optional<QSslConfiguration> loadServerTls(const QString& certFile, const QString& keyFile,
                                               QString* error);
