/*
 * Maps the sign-in page's request paths to compiled-in resources and answers them. resourceFor
 * turns a path into a ":/signin/" resource name or returns empty. answer refuses other methods,
 * then sends the resource with a type chosen by contentType and the page's security headers.
 */
#include "signin_files.h"

#include <QFile>
#include <QRegularExpression>

#include "downloads.h"

namespace signin_files {

namespace {

const QByteArray kPage = QByteArrayLiteral("/tazra-signin.html");
const QByteArray kFolder = QByteArrayLiteral("/tazra-signin/");
// The page may load only what this server serves, and no other site may frame it.
const QByteArray kHeaders = QByteArrayLiteral(
    "Content-Security-Policy: default-src 'self'; frame-ancestors 'none'\r\n"
    "X-Content-Type-Options: nosniff\r\n");

}  // namespace

QString resourceFor(const QByteArray& path) {
  if (path == kPage) return QStringLiteral(":/signin/tazra-signin.html");
  // Anything outside the page and its folder is not a sign-in file; the caller gets empty, and
  // answer turns that into 404.
  if (!path.startsWith(kFolder)) return {};
  // Plain names only: nothing encoded, no folders, no "..".
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9]+)+$"));
  const QString name = QString::fromLatin1(path.mid(kFolder.size()));
  // For example "app.min.js" passes, while "a/b.js", "%2e%2e", "fonts" (no ending) and a path
  // still carrying "?v=1" all fail.
  if (!plain.match(name).hasMatch()) return {};
  return QStringLiteral(":/signin/") + name;
}

QByteArray contentType(const QString& name) {
  // The text after the last dot, lower-cased, so "Logo.PNG" gives "png"; unknown endings fall back
  // to a generic binary type.
  const QString ext = name.section(QLatin1Char('.'), -1).toLower();
  if (ext == u"html") return "text/html; charset=utf-8";
  if (ext == u"css") return "text/css; charset=utf-8";
  if (ext == u"js" || ext == u"mjs") return "text/javascript; charset=utf-8";
  if (ext == u"json") return "application/json; charset=utf-8";
  if (ext == u"svg") return "image/svg+xml; charset=utf-8";
  if (ext == u"ttf") return "font/ttf";
  if (ext == u"woff2") return "font/woff2";
  if (ext == u"png") return "image/png";
  return "application/octet-stream";
}

void answer(QTcpSocket* socket, const HttpHead& head, const QString& resource) {
  const bool get = head.method == "GET";
  // The method is checked first, so a POST to a missing file gets 405, not 404.
  if (!get && head.method != "HEAD") {
    answerStatus(socket, 405);
    return;
  }
  QFile f(resource);
  // An empty name from resourceFor is refused before any open, the same as a resource that does
  // not exist.
  if (resource.isEmpty() || !f.open(QIODevice::ReadOnly)) {
    answerStatus(socket, 404);
    return;
  }
  // Every answer carries "Cache-Control: no-store", the page's included.
  answerBody(socket, 200, contentType(resource), f.readAll(), kHeaders, get);
}

}  // namespace signin_files
