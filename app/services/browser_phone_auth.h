#pragma once
// Phone verification on desktop: the account service's sign-in page opens in the system browser, checks
// the number by a code sent to the phone, and sends the browser back to a small HTTP server this object
// runs on the loopback interface, carrying the verification token. A request without the attempt's
// random state, or without a token, is refused and the attempt keeps waiting, so a stale or forged tab
// cannot end it.

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

class BrowserPhoneAuth : public QObject {  // one per sign-in screen
  Q_OBJECT

 public:
  explicit BrowserPhoneAuth(QObject* parent = nullptr);
  // Stops the callback server; an attempt still running ends without calling its `done`.
  ~BrowserPhoneAuth() override;

  // Starts an attempt (cancelling any running one); `done` gets the token or nullopt (cancelled, timed out,
  // browser did not open). Called at most once per attempt, never from inside verify() itself.
  void verify(const QString& phone, std::function<void(std::optional<QString>)> done);
  void cancel();
  quint16 callbackPort() const;  // 0 when no attempt runs (for tests)

  static QString internationalPhone(const QString& field, const QString& dialCode /* "+222" */);
  static bool phoneEntered(const QString& field);  // >= 6 digits

  // How long an attempt waits for the browser; tests shorten it.
  void setTimeLimit(int ms) { _timeLimit.setInterval(ms); }
  static constexpr int kTimeLimitMs = 360 * 1000;

 private:
  void _onConnection();
  void _onReadable(QTcpSocket* socket);
  void _answer(QTcpSocket* socket, const QByteArray& head);
  void _finish(std::optional<QString> token);
  void _close();

  QTcpServer* _server = nullptr;
  QString _state;
  std::function<void(std::optional<QString>)> _done;  // set while the attempt's result is open
  quint64 _attempt = 0;                               // tells a late callback from the current attempt
  QTimer _timeLimit;
};
