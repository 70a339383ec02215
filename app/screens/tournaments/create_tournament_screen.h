#pragma once
// "إنشاء بطولة": a player's own tournament. The name, an optional description, the number of players, the
// format, who may register (with a password for a private one), when it starts and an optional entry fee
// taken from everyone, the creator included, the champion taking the pool. One "create_tournament" goes to
// the server; on "created" this page gives way to the new tournament's detail.

#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <optional>

class AppSession;
class ChoiceChips;
class GoldButton;
class OnlineService;
class QLabel;
class QLineEdit;

// What the form asks the server for; empty texts and a null fee currency are left out of the message.
struct CreateTournamentRequest {
  QString name;
  QString description;
  int capacity = 8;
  qint64 entryFee = 0;
  QString feeCurrency;  // "oud" only with a fee paid in oud
  QString visibility;
  QString password;
  qint64 startsAt = 0;
  QString format;
  friend bool operator==(const CreateTournamentRequest&, const CreateTournamentRequest&) = default;
};

class CreateTournamentScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 460;

  explicit CreateTournamentScreen(AppSession* session = nullptr, QWidget* parent = nullptr);

  // The fee typed: the trimmed text as a whole number, 0 when it is not one.
  qint64 entryFee() const;
  // The request the form stands for, starting its delay from `now` (ms since the epoch).
  CreateTournamentRequest request(qint64 now) const;
  // A reason the form cannot be sent ("اكتب اسم البطولة", ...), none when it can.
  std::optional<QString> problem() const;

  QLineEdit* nameField() const { return _name; }
  QLineEdit* descriptionField() const { return _description; }
  QLineEdit* passwordField() const { return _password; }
  QLineEdit* feeField() const { return _fee; }
  ChoiceChips* capacityChips() const { return _capacity; }
  ChoiceChips* formatChips() const { return _format; }
  ChoiceChips* visibilityChips() const { return _visibility; }
  ChoiceChips* delayChips() const { return _delay; }
  ChoiceChips* currencyChips() const { return _currency; }
  bool isSubmitting() const { return _submitting; }
  QString formatNote() const;
  QString feeHint() const;
  QString feeLabel() const;
  bool currencyShown() const;
  bool passwordShown() const;
  QString buttonText() const;

  // "إنشاء البطولة": a notice for a form that cannot be sent, else the request, once.
  void submit();
  // One server message, as the screen's subscription receives it.
  void handleMessage(const QJsonObject& message);

 private:
  void _sync();
  void _setSubmitting(bool on);

  QPointer<OnlineService> _online;
  QLineEdit* _name = nullptr;
  QLineEdit* _description = nullptr;
  QLineEdit* _password = nullptr;
  QLineEdit* _fee = nullptr;
  ChoiceChips* _capacity = nullptr;
  ChoiceChips* _format = nullptr;
  ChoiceChips* _visibility = nullptr;
  ChoiceChips* _delay = nullptr;
  ChoiceChips* _currency = nullptr;
  QLabel* _formatNote = nullptr;
  QLabel* _passwordLabel = nullptr;
  QLabel* _feeLabel = nullptr;
  QLabel* _currencyLabel = nullptr;
  QLabel* _feeHint = nullptr;
  GoldButton* _create = nullptr;
  GoldButton* _creating = nullptr;
  bool _submitting = false;
};

// Pushes the form on the navigator holding `from`; null outside the app shell.
CreateTournamentScreen* openCreateTournamentScreen(QWidget* from, AppSession* session = nullptr);
