/*
 * Handles the centre's pictures from both ends. store checks a file's size and leading bytes,
 * names it by its content hash and saves it whole under the data folder. answer serves such names
 * back over HTTP and accepts only names of that exact form.
 */
#include "center_images.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "downloads.h"

namespace center_images {

QString extensionOf(const QByteArray& bytes) {
  if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return QStringLiteral("png");
  if (bytes.startsWith("\xff\xd8\xff")) return QStringLiteral("jpg");
  // A WebP file needs twelve bytes: "RIFF", four size bytes, then "WEBP".
  if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
    return QStringLiteral("webp");
  return {};
}

bool validName(const QString& name) {
  static const QRegularExpression re(QStringLiteral("\\A[0-9a-f]{16}\\.(png|jpg|webp)\\z"));
  return re.match(name).hasMatch();
}

QByteArray contentType(const QString& name) {
  if (name.endsWith(QLatin1String(".png"))) return "image/png";
  if (name.endsWith(QLatin1String(".jpg"))) return "image/jpeg";
  // Only names that have passed validName reach here, so any other ending is taken to be ".webp".
  return "image/webp";
}

QString folder(const QString& dataDir) {
  return QDir(dataDir).filePath(QStringLiteral("center"));
}

QString store(const QString& file, const QString& dataDir, QString* error) {
  QFile in(file);
  if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly)) {
    *error = "cannot read the picture " + file;
    return {};
  }
  if (in.size() > kMaxBytes) {
    *error = QString("the picture %1 is %2 bytes; at most %3 (2 MiB) are allowed")
                 .arg(file)
                 .arg(in.size())
                 .arg(kMaxBytes);
    return {};
  }
  // One byte past the limit is read, so a file that grew after the size check is still refused.
  const QByteArray bytes = in.read(kMaxBytes + 1);
  if (bytes.size() > kMaxBytes) {
    *error = "the picture " + file + " is larger than 2 MiB";
    return {};
  }
  const QString ext = extensionOf(bytes);
  if (ext.isEmpty()) {
    *error = "the picture " + file + " is not a PNG, JPEG or WebP file";
    return {};
  }
  // The first 16 hex digits of the SHA-256, so the same picture always gets the same name.
  const QString name =
      QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16)) +
      '.' + ext;
  const QString dir = folder(dataDir);
  if (!QDir().mkpath(dir)) {
    *error = "cannot make the folder " + dir;
    return {};
  }
  const QString target = QDir(dir).filePath(name);
  // A file already there with the same name and size is reused without being rewritten.
  if (QFileInfo(target).isFile() && QFileInfo(target).size() == bytes.size()) return name;
  // Written whole and then renamed, so the running server never serves half a picture.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    *error = "cannot write " + target;
    return {};
  }
  return name;
}

void answer(QTcpSocket* socket, const HttpHead& head, const QString& dataDir) {
  if (head.method != "GET" && head.method != "HEAD") {
    answerStatus(socket, 405);
    return;
  }
  QByteArray path = head.target;
  if (const qsizetype q = path.indexOf('?'); q >= 0) path.truncate(q);
  // The name is taken before the prefix check, but it is used only once the prefix has matched.
  const QString name = QString::fromLatin1(path.mid(kPathPrefix.size()));
  if (!path.startsWith(kPathPrefix) || !validName(name)) {
    answerStatus(socket, 404);
    return;
  }
  // A name is its content's hash: what it names never changes.
  answerFile(socket, head, QDir(folder(dataDir)).filePath(name), contentType(name),
             "Cache-Control: public, max-age=31536000, immutable\r\nX-Content-Type-Options: nosniff\r\n");
}

}  // namespace center_images
