#include "screens/centre/picture_loader.h"

#include <QCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "services/trusted_tls.h"

namespace {

// About a dozen banner-sized pictures; the cost is in kilobytes.
QCache<QString, QImage>& cache() {
  static QCache<QString, QImage> c(48 * 1024);
  return c;
}

}  // namespace

PictureLoader::PictureLoader(const QList<QSslCertificate>& extraCas, QObject* parent)
    : QObject(parent), _extraCas(extraCas) {}

PictureLoader::~PictureLoader() {
  // Answers still on their way must not call back into a loader that is gone.
  for (QNetworkReply* r : _nam.findChildren<QNetworkReply*>()) {
    r->disconnect(this);
    r->abort();
  }
}

void PictureLoader::clearCache() {
  cache().clear();
}

void PictureLoader::remember(const QString& url, const QImage& picture) {
  if (!picture.isNull())
    cache().insert(url, new QImage(picture), std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
}

QImage PictureLoader::image(const QString& url) const {
  const QImage* cached = cache().object(url);
  return cached ? *cached : QImage();
}

PictureLoader::State PictureLoader::request(const QString& url) {
  if (cache().contains(url)) return State::ready;
  const auto known = _states.constFind(url);
  // A picture dropped from the cache since it was fetched is fetched again.
  if (known != _states.constEnd() && known.value() != State::ready) return known.value();
  const QUrl address(url);
  if (!address.isValid() || address.scheme() != QLatin1String("https") || address.host().isEmpty()) {
    _states.insert(url, State::failed);
    return State::failed;
  }
  _states.insert(url, State::loading);
  QNetworkRequest req(address);
  req.setSslConfiguration(trusted_tls::configuration(_extraCas));
  req.setTransferTimeout(kTimeoutMs);
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = _nam.get(req);
  auto body = std::make_shared<QByteArray>();
  connect(reply, &QNetworkReply::readyRead, this, [reply, body] {
    *body += reply->read(kMaxBytes + 1 - body->size());
    if (body->size() > kMaxBytes) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, url, body] {
    reply->deleteLater();
    *body += reply->read(kMaxBytes + 1 - body->size());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    _finish(url, *body,
            reply->error() == QNetworkReply::NoError && status == 200 && body->size() <= kMaxBytes);
  });
  return State::loading;
}

void PictureLoader::_finish(const QString& url, const QByteArray& body, bool ok) {
  QImage picture;
  if (ok) picture = QImage::fromData(body);
  // Cards are at most a few hundred pixels wide: a huge picture is kept at a size worth keeping.
  if (picture.width() > kMaxWidth) picture = picture.scaledToWidth(kMaxWidth, Qt::SmoothTransformation);
  if (picture.isNull() ||
      !cache().insert(url, new QImage(picture), std::max<qsizetype>(1, picture.sizeInBytes() / 1024))) {
    _states.insert(url, State::failed);
  } else {
    _states.insert(url, State::ready);
  }
  emit settled(url);
}
