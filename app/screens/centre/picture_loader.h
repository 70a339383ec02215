#pragma once
// Pictures the server names by address ("imageUrl"), fetched over HTTPS with the trust the app has for
// its own server, decoded off nothing slow (they are small), and kept in a small process-wide cache so
// reopening the centre does not fetch them again.

#include <QHash>
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QString>

class PictureLoader : public QObject {
  Q_OBJECT
 public:
  enum class State { loading, ready, failed };
  // Larger answers are cut off and count as failures.
  static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
  static constexpr int kTimeoutMs = 20000;
  static constexpr int kMaxWidth = 1200;

  explicit PictureLoader(const QList<QSslCertificate>& extraCas, QObject* parent = nullptr);
  ~PictureLoader() override;

  // Where the picture stands; the first call for an address starts fetching it. Anything but an https
  // address fails at once.
  State request(const QString& url);
  // The picture once ready; null otherwise.
  QImage image(const QString& url) const;
  // Empties the process-wide cache (tests).
  static void clearCache();
  // Puts a picture in the cache as if fetched from `url` (previews with no server behind them).
  static void remember(const QString& url, const QImage& picture);

 signals:
  // The picture at `url` is ready or failed.
  void settled(const QString& url);

 private:
  void _finish(const QString& url, const QByteArray& body, bool ok);

  QNetworkAccessManager _nam;
  QList<QSslCertificate> _extraCas;
  QHash<QString, State> _states;
};
