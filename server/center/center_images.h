#pragma once
// The centre's pictures: checked by their bytes, stored under the data folder by their hash, and served
// on the HTTPS port at "/center/<name>". A name is always "<16 lower-case hex>.<png|jpg|webp>": it comes
// from the picture's hash, never from outside input.

#include <QByteArray>
#include <QString>

class QTcpSocket;
struct HttpHead;

namespace center_images {

constexpr qint64 kMaxBytes = 2 * 1024 * 1024;
inline const QByteArray kPathPrefix = QByteArrayLiteral("/center/");

// "png", "jpg" or "webp" for a picture of that type by its first bytes; empty otherwise.
QString extensionOf(const QByteArray& bytes);
// Whether `name` has the exact form of a stored picture's name.
bool validName(const QString& name);
// "image/png", "image/jpeg" or "image/webp" by a valid name's extension.
QByteArray contentType(const QString& name);
// The picture folder under the data folder.
QString folder(const QString& dataDir);

// Checks the file and copies it into the folder (kept when the same picture is already there). Returns
// its name, or empty with *error set to a sentence for the operator.
QString store(const QString& file, const QString& dataDir, QString* error);

// Answers a request for "/center/<name>" (its head read): the picture with its type, 404 for any other
// name or a missing file, 405 for methods other than GET and HEAD.
void answer(QTcpSocket* socket, const HttpHead& head, const QString& dataDir);

}  // namespace center_images
