#pragma once
// The update check and the installer download. `UpdateService` asks the download server whether a newer
// build is published; `UpdateDownloader` fetches the installer it names into the temporary folder and
// verifies it; `InstallerLauncher` starts it and ends the program. No widgets here.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "models/update_info.h"

class QFile;

class UpdateService : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void(std::optional<UpdateInfo>)>;

  static constexpr int kCheckTimeoutMs = 8000;

  // The download host and trusted CAs come from the build settings.
  explicit UpdateService(QObject* parent = nullptr);
  ~UpdateService() override;

  // host[:port] of the download server.
  void setDownloadHost(const QString& host) { _host = host; }
  QString downloadHost() const { return _host; }
  // The version this build compares against (the build's own version by default).
  void setCurrentVersion(const QString& version) { _current = version; }
  QString currentVersion() const { return _current; }
  void addCaCertificates(const QList<QSslCertificate>& certs);
  // System CAs plus the extra ones; the installer download uses the same.
  QSslConfiguration sslConfiguration() const { return _ssl; }

  // Fetches the manifest; `done` gets the offer, or none for no newer build and for every failure. It is
  // always called once, later, unless the service is destroyed first.
  void checkForUpdate(Done done);

  // Whether dotted version `published` is greater than `current`; parts that are not numbers count as 0,
  // missing parts as 0.
  static bool isNewer(const QString& published, const QString& current);
  // The offer in a manifest answer, or none; a manifest without a well-formed "sha256" offers nothing.
  static std::optional<UpdateInfo> offerFrom(int status, const QByteArray& body, const QString& current);
  static QString buildVersion();

 private:
  QString _host;
  QString _current;
  QSslConfiguration _ssl;
  QNetworkAccessManager _nam;
};

// Starting the installer and ending the program, behind an interface so tests can watch them.
class InstallerLauncher {
 public:
  virtual ~InstallerLauncher() = default;
  // False with *error (the platform's text) when the program could not be started.
  virtual bool start(const QString& path, const QStringList& args, QString* error);
  // Ends the program through the host when it takes the request (which then exits with 0), otherwise by
  // ending Qt's event loop with `code`.
  virtual void exitProgram(int code);

  static InstallerLauncher& system();
};

// One download of an installer: GET, written to disk chunk by chunk, then the digest check.
class UpdateDownloader : public QObject {
  Q_OBJECT
 public:
  // Gives up when no response has started after this long, and when a started download then stalls as long
  // (without that a stalled transfer would hold the dialog, which cannot be closed while downloading).
  static constexpr int kIdleTimeoutMs = 30000;

  explicit UpdateDownloader(QSslConfiguration ssl, QObject* parent = nullptr);
  ~UpdateDownloader() override;

  // Where the installer goes (the system's temporary folder by default).
  void setFolder(const QString& folder) { _folder = folder; }
  void setIdleTimeoutMs(int ms) { _idleTimer.setInterval(ms); }
  // "tazra-setup-<version>.exe", the version reduced to letters, digits, '.', '_' and '-' so that a
  // published version can never name another folder.
  static QString installerFileName(const QString& version);

  void start(const UpdateInfo& info);
  bool isRunning() const { return _reply != nullptr; }

 signals:
  // received ÷ total, only when the server gave a length.
  void progressed(double fraction);
  // The reason without the "تعذّر التحديث: " lead.
  void failed(const QString& reason);
  // The verified installer.
  void finished(const QString& path);

 private:
  void _onHeaders();
  void _onData();
  void _onFinished();
  void _fail(const QString& reason);

  QSslConfiguration _ssl;
  QNetworkAccessManager _nam;
  QString _folder;
  UpdateInfo _info;
  QPointer<QNetworkReply> _reply;
  std::unique_ptr<QFile> _file;
  QTimer _idleTimer;
  qint64 _received = 0;
  qint64 _total = 0;
  bool _timedOut = false;
  bool _statusChecked = false;
};
