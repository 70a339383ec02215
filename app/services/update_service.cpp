/*
 * Offers and installs updates. UpdateService fetches a version manifest over HTTPS and hands the
 * caller an UpdateInfo through offerFrom, but only when the published version is newer and carries
 * a SHA-256 digest. UpdateDownloader then streams the installer to a temporary file, restarting an
 * idle timer with each response and chunk, and emits finished with the path only after the file's
 * digest matches. Every failure goes through _fail, which removes the partial file.
 * InstallerLauncher starts the downloaded program detached and closes the app.
 */
#include "services/update_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QUrlQuery>
#include <cerrno>

#include "services/host_link.h"
#include "services/trusted_tls.h"

#if __has_include("online_build_config.h")
#include "online_build_config.h"
#endif
#if __has_include("update_build_config.h")
#include "update_build_config.h"
#endif
#ifndef TAZRA_DOWNLOAD_HOST
#define TAZRA_DOWNLOAD_HOST "localhost:8443"
#endif
#ifndef TAZRA_UPDATE_APP_VERSION
#define TAZRA_UPDATE_APP_VERSION "0.0.0"
#endif

namespace {

// A part that is not a number counts as 0, so "1.x" reads as [1, 0].
QList<qint64> versionParts(const QString& v) {
  QList<qint64> parts;
  for (const QString& p : v.split(QLatin1Char('.'))) {
    bool ok = false;
    const qint64 n = p.toLongLong(&ok);
    parts.append(ok ? n : 0);
  }
  return parts;
}

// Only lowercase hex is accepted, matching the lowercase text the downloader's hash comparison
// produces.
bool isSha256Hex(const QString& digest) {
  if (digest.size() != 64) return false;
  for (const QChar c : digest)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

QString timeoutText() {
  // The platform's own wording, as for the other network failures.
#ifdef Q_OS_WIN
  return qt_error_string(10060);  // WSAETIMEDOUT
#else
  return qt_error_string(ETIMEDOUT);
#endif
}

}  // namespace

// ---- UpdateService --------------------------------------------------------------------------------------

UpdateService::UpdateService(QObject* parent)
    : QObject(parent), _host(QStringLiteral(TAZRA_DOWNLOAD_HOST)), _current(buildVersion()) {
  _ssl = trusted_tls::configuration(trusted_tls::builtInCas());
}

UpdateService::~UpdateService() {
  // Answers still on their way must not call back into a service that is gone.
  for (QNetworkReply* r : _nam.findChildren<QNetworkReply*>()) {
    // The replies are children of the access manager. Disconnecting before abort keeps their
    // finished handlers from running into the destroyed service.
    r->disconnect(this);
    r->abort();
  }
}

QString UpdateService::buildVersion() {
  return QStringLiteral(TAZRA_UPDATE_APP_VERSION);
}

void UpdateService::addCaCertificates(const QList<QSslCertificate>& certs) {
  if (!certs.isEmpty()) _ssl.addCaCertificates(certs);
}

// Missing parts count as 0. "1.10" beats "1.9" because 10 > 9, while "1.2" and "1.2.0" are equal,
// so the result is false.
bool UpdateService::isNewer(const QString& published, const QString& current) {
  const QList<qint64> a = versionParts(published);
  const QList<qint64> b = versionParts(current);
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const qint64 x = i < a.size() ? a[i] : 0;
    const qint64 y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

std::optional<UpdateInfo> UpdateService::offerFrom(int status, const QByteArray& body,
                                                   const QString& current) {
  if (status != 200) return std::nullopt;
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  auto info = UpdateInfo::fromJson(doc.object());
  if (!info || !isNewer(info->version, current)) return std::nullopt;
  // The installer is never run unchecked, so an offer that cannot be checked could only ever fail.
  if (!isSha256Hex(info->sha256)) return std::nullopt;
  return info;
}

void UpdateService::checkForUpdate(Done done) {
  QUrl url(QStringLiteral("https://%1/downloads/tazra/windows-version.json").arg(_host), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) {
    // The callback is deferred, so it never runs before checkForUpdate returns, just as on the
    // network path.
    QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
    return;
  }
  // The time in the query keeps every cache on the way from answering.
  url.setQuery(QStringLiteral("ts=%1").arg(QDateTime::currentMSecsSinceEpoch()));
  QNetworkRequest req(url);
  req.setSslConfiguration(_ssl);
  req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  QNetworkReply* reply = _nam.get(req);
  // The timer is parented to the reply and dies with it. Its abort ends the reply with an error,
  // which answers nullopt.
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
  deadline->start(kCheckTimeoutMs);
  connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
      done(std::nullopt);
      return;
    }
    done(offerFrom(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                   _current));
  });
}

// ---- InstallerLauncher ----------------------------------------------------------------------------------

bool InstallerLauncher::start(const QString& path, const QStringList& args, QString* error) {
  QProcess p;
  p.setProgram(path);
  p.setArguments(args);
  // The installer outlives this process, so exiting right after does not stop it.
  if (p.startDetached()) return true;
  *error = p.errorString();
  return false;
}

void InstallerLauncher::exitProgram(int code) {
  // A host with a message loop of its own (Windows) never sees Qt's exit: it has to close the window.
  if (HostLink::requestClose()) return;
  QCoreApplication::exit(code);
}

InstallerLauncher& InstallerLauncher::system() {
  static InstallerLauncher launcher;
  return launcher;
}

// ---- UpdateDownloader -----------------------------------------------------------------------------------

UpdateDownloader::UpdateDownloader(QSslConfiguration ssl, QObject* parent)
    : QObject(parent), _ssl(std::move(ssl)), _folder(QDir::tempPath()) {
  // Restarted by _onHeaders and every chunk, the timer limits idle time between data rather than
  // the whole download.
  _idleTimer.setSingleShot(true);
  _idleTimer.setInterval(kIdleTimeoutMs);
  connect(&_idleTimer, &QTimer::timeout, this, [this] {
    _timedOut = true;
    if (_reply) _reply->abort();
  });
}

UpdateDownloader::~UpdateDownloader() {
  if (_reply) {
    _reply->disconnect(this);
    _reply->abort();
  }
  if (_file) _file->remove();
}

QString UpdateDownloader::installerFileName(const QString& version) {
  QString safe;
  for (const QChar c : version)
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.' ||
        c == u'_' || c == u'-')
      safe += c;
  // Only letters, digits, dots, underscores and hyphens are kept, so the name cannot leave the
  // folder. For example, "1.2.3-beta/../x" becomes "tazra-setup-1.2.3-beta..x.exe".
  return QStringLiteral("tazra-setup-") + safe + QStringLiteral(".exe");
}

void UpdateDownloader::start(const UpdateInfo& info) {
  // A download in progress makes further starts do nothing.
  if (_reply) return;
  _info = info;
  _received = 0;
  _total = 0;
  _timedOut = false;
  _statusChecked = false;
  const QUrl url(info.url, QUrl::StrictMode);
  // The address comes from the manifest; only HTTPS keeps the installer from being swapped on the way.
  if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) {
    // Deferred so that failed is emitted only after start has returned to the caller.
    QTimer::singleShot(0, this, [this] { emit failed(QStringLiteral("عنوان التنزيل غير آمن")); });
    return;
  }
  // Code downloaded from the network is never run unchecked.
  if (info.sha256.isEmpty()) {
    QTimer::singleShot(0, this, [this] { emit failed(QStringLiteral("لا يوجد رمز تحقق للملف")); });
    return;
  }
  QNetworkRequest req(url);
  req.setSslConfiguration(_ssl);
  req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  _reply = _nam.get(req);
  connect(_reply, &QNetworkReply::metaDataChanged, this, &UpdateDownloader::_onHeaders);
  connect(_reply, &QNetworkReply::readyRead, this, &UpdateDownloader::_onData);
  connect(_reply, &QNetworkReply::finished, this, &UpdateDownloader::_onFinished);
  _idleTimer.start();
}

void UpdateDownloader::_onHeaders() {
  const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A redirect is not yet the response.
  if (status >= 300 && status < 400) return;
  _idleTimer.start();
}

void UpdateDownloader::_onData() {
  if (!_reply) return;
  // The status is checked on the first data only, so a redirect's body never opens the file.
  if (!_statusChecked) {
    _statusChecked = true;
    const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
      _fail(QStringLiteral("HTTP ") + QString::number(status));
      return;
    }
    _file = std::make_unique<QFile>(QDir(_folder).filePath(installerFileName(_info.version)));
    if (!_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      const QString why = _file->errorString();
      // The file could not be opened, so nothing was created to remove and _fail must not remove
      // it.
      _file.reset();  // not ours to delete: it could not be opened
      _fail(why);
      return;
    }
    // A missing length gives 0, and then no progress is emitted.
    _total = std::max<qint64>(0, _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
  }
  const QByteArray chunk = _reply->readAll();
  if (chunk.isEmpty()) return;
  if (_file->write(chunk) != chunk.size()) {
    _fail(_file->errorString());
    return;
  }
  _received += chunk.size();
  _idleTimer.start();
  if (_total >= 1) emit progressed(std::min(1.0, double(_received) / double(_total)));
}

void UpdateDownloader::_onFinished() {
  if (!_reply) return;
  const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (_timedOut) {
    // The idle timer's abort arrives here as an error, but the timeout wording is reported
    // instead.
    _fail(timeoutText());
    return;
  }
  // Status 0 means no HTTP status attribute was set, and the error check below still applies.
  if (status != 0 && status != 200) {
    _fail(QStringLiteral("HTTP ") + QString::number(status));
    return;
  }
  if (_reply->error() != QNetworkReply::NoError) {
    _fail(_reply->errorString());
    return;
  }
  _onData();  // an empty body still makes its (empty) file
  // _onData may have failed and cleared _reply.
  if (!_reply) return;
  _reply->deleteLater();
  _reply = nullptr;
  _idleTimer.stop();
  _file->close();
  const QString path = _file->fileName();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // The hash is computed from the written file, reopened for reading, rather than from the chunks
  // in memory.
  if (!_file->open(QIODevice::ReadOnly) || !hash.addData(_file.get())) {
    _fail(_file->errorString());
    return;
  }
  _file->close();
  if (QString::fromLatin1(hash.result().toHex()) != _info.sha256) {
    _fail(QStringLiteral("فشل التحقق من سلامة الملف"));
    return;
  }
  // The file is released without removal, so the verified installer stays for the launcher.
  _file.reset();
  emit finished(path);
}

void UpdateDownloader::_fail(const QString& reason) {
  _idleTimer.stop();
  if (_reply) {
    // Disconnecting first keeps abort's finished signal from re-entering _onFinished.
    _reply->disconnect(this);
    _reply->abort();
    _reply->deleteLater();
    _reply = nullptr;
  }
  // A partial or mismatching installer is never left for anyone to run.
  if (_file) {
    _file->close();
    _file->remove();
    _file.reset();
  }
  emit failed(reason);
}
