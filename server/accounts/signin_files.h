#pragma once
// The sign-in page's static files, compiled in under ":/signin/": "/tazra-signin.html" and
// "/tazra-signin/<name>" (its styles, scripts and fonts).

#include <QByteArray>
#include <QString>

class QTcpSocket;
struct HttpHead;

namespace signin_files {

// The resource a request path names, or empty when it names none (other paths, names with folders).
QString resourceFor(const QByteArray& path);
// "text/html; charset=utf-8" and the like, from the name's ending.
QByteArray contentType(const QString& name);
// Answers a GET or HEAD of a sign-in file: 200 with the file, or 404.
void answer(QTcpSocket* socket, const HttpHead& head, const QString& resource);

}  // namespace signin_files
