#pragma once
// The offer of a newer build, drawn over the home screen: a veil and a card with the title, the notes,
// while downloading a progress bar and its text, an error in red, and the actions "لاحقاً" and
// "تحديث الآن" ("إعادة المحاولة" after an error). Accepting downloads the installer, checks its digest,
// starts it silently and ends the program. While downloading nothing closes it. Escape is "لاحقاً",
// Enter "تحديث الآن".

#include <QPointer>
#include <QSslConfiguration>
#include <optional>

#include "elements/overlay_dialog.h"
#include "models/update_info.h"

class QLabel;
class QProgressBar;
class QPushButton;
class InstallerLauncher;
class UpdateDownloader;

class UpdateDialog : public OverlayDialog {
  Q_OBJECT
 public:
  // Shown at once over `screen`, covering it. The download trusts `ssl` (the update check's CAs).
  UpdateDialog(const UpdateInfo& info, QWidget* screen, QSslConfiguration ssl = {});

  // Where the installer is written (the system's temporary folder by default) and who starts it.
  void setDownloadFolder(const QString& folder) { _folder = folder; }
  void setLauncher(InstallerLauncher* launcher) { _launcher = launcher; }

  static QStringList installerArguments();
  static QString titleFor(const QString& version);

  UpdateInfo info() const { return _info; }
  bool isDownloading() const { return _downloading; }
  std::optional<double> progress() const { return _progress; }
  std::optional<QString> error() const { return _error; }
  QString titleText() const { return _title; }
  QString bodyText() const;
  // "جارٍ التنزيل…" or "التنزيل 40%" while downloading, else empty.
  QString progressText() const;
  QProgressBar* progressBar() const { return _bar; }
  QPushButton* laterButton() const { return _later; }
  QPushButton* updateButton() const { return _update; }

  // The states the pictures and tests show without a server.
  void showDownloading(std::optional<double> fraction);
  void showError(const QString& reason);

 public slots:
  void startUpdate();
  // Closes the dialog unless a download is running; true when it closed.
  bool dismiss();

 signals:
  void dismissed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void place() override;

 private:
  void _refresh();
  void _onFinished(const QString& path);
  QRect _cardRect() const;

  UpdateInfo _info;
  QSslConfiguration _ssl;
  QString _folder;
  InstallerLauncher* _launcher = nullptr;
  QPointer<UpdateDownloader> _download;

  bool _downloading = false;
  std::optional<double> _progress;
  std::optional<QString> _error;

  QString _title;
  QWidget* _card = nullptr;
  QLabel* _body = nullptr;
  QProgressBar* _bar = nullptr;
  QLabel* _status = nullptr;
  QLabel* _errorLabel = nullptr;
  QWidget* _actions = nullptr;
  QPushButton* _later = nullptr;
  QPushButton* _update = nullptr;
};
