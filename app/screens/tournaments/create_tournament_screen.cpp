/*
 * Builds the tournament form inside a scrolling scaffold, keeps its dependent parts in step
 * through _sync, and sends the request from submit. Changes to the format, visibility or currency
 * chips and to the fee text all run _sync. _sync refreshes the notes and label, shows the password
 * only for private, and shows the currency only for a positive fee. submit checks problem, swaps
 * the create button for a busy one and calls createTournament. handleMessage sees every server
 * message but acts only on tournament_result: it navigates on created and otherwise clears the
 * busy state and shows a notice.
 */
#include "screens/tournaments/create_tournament_screen.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "elements/desert_scaffold.h"
#include "elements/gold_button.h"
#include "elements/scroll_page.h"
#include "models/json_read.h"
#include "navigator.h"
#include "screens/common/coming_soon.h"
#include "screens/lobby/lobby_dialog.h"
#include "screens/settings/settings_rows.h"
#include "screens/tournaments/choice_chips.h"
#include "screens/tournaments/tournament_nav.h"
#include "services/app_session.h"
#include "services/online_service.h"
#include "theme.h"

namespace {

constexpr int kNoticeMs = 4000;

QLabel* heading(const QString& text, QWidget* parent) {
  return LobbyDialog::fieldLabel(text, parent);
}

QLabel* note(QWidget* parent) {
  auto* l = textLabel(QString(), 13, 600, TazraPalette::mutedSand, parent);
  l->setWordWrap(true);
  return l;
}

}  // namespace

CreateTournamentScreen::CreateTournamentScreen(AppSession* session, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("createTournamentScreen"));
  // A null session falls back to the app-wide instance.
  AppSession* s = session ? session : &AppSession::instance();
  // _online is a QPointer, so it reads null once the service is destroyed and submit then skips
  // the send.
  _online = &s->online();

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("createTournamentForm"));
  content->setMaximumWidth(kContentWidth);
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(14, 10, 14, 24);
  col->setSpacing(8);

  col->addWidget(heading(QStringLiteral("اسم البطولة"), content));
  _name = LobbyDialog::field(QStringLiteral("tournamentNameField"), 40, false, content);
  col->addWidget(_name);
  col->addWidget(heading(QStringLiteral("وصف (اختياري)"), content));
  _description = LobbyDialog::field(QStringLiteral("tournamentDescriptionField"), 200, false, content);
  col->addWidget(_description);

  col->addWidget(heading(QStringLiteral("عدد اللاعبين"), content));
  _capacity =
      new ChoiceChips(QStringLiteral("capacityChips"), {{"4", "4"}, {"8", "8"}, {"16", "16"}, {"32", "32"}},
                      QStringLiteral("8"), content);
  col->addWidget(_capacity);

  col->addWidget(heading(QStringLiteral("نظام البطولة"), content));
  _format = new ChoiceChips(QStringLiteral("formatChips"),
                            {{"single_elim", "إقصاء مباشر"}, {"double_elim", "إقصاء مزدوج"}},
                            QStringLiteral("single_elim"), content);
  col->addWidget(_format);
  _formatNote = note(content);
  _formatNote->setObjectName(QStringLiteral("formatNote"));
  col->addWidget(_formatNote);

  col->addWidget(heading(QStringLiteral("الخصوصية"), content));
  _visibility = new ChoiceChips(QStringLiteral("visibilityChips"),
                                {{"public", "عامة"}, {"private", "خاصّة"}, {"friends", "أصدقاء"}},
                                QStringLiteral("public"), content);
  col->addWidget(_visibility);
  _passwordLabel = heading(QStringLiteral("كلمة سر البطولة"), content);
  col->addWidget(_passwordLabel);
  _password = LobbyDialog::field(QStringLiteral("tournamentPasswordField"), 64, true, content);
  col->addWidget(_password);

  col->addWidget(heading(QStringLiteral("تبدأ خلال"), content));
  // The values are minutes, turned into milliseconds in request.
  _delay = new ChoiceChips(QStringLiteral("delayChips"),
                           {{"10", "١٠ دقائق"}, {"60", "ساعة"}, {"180", "٣ ساعات"}, {"1440", "يوم"}},
                           QStringLiteral("60"), content);
  col->addWidget(_delay);

  _feeLabel = heading(QString(), content);
  col->addWidget(_feeLabel);
  _fee = LobbyDialog::field(QStringLiteral("tournamentFeeField"), 9, false, content);
  // Starting at 0 means _sync hides the currency chips until a fee is typed.
  _fee->setText(QStringLiteral("0"));
  _fee->setInputMethodHints(Qt::ImhDigitsOnly);
  // Digits would sit at the left edge; the form's texts start at the right.
  _fee->setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
  // Accepts only ASCII digits, or nothing. An empty field fails toLongLong, and entryFee reads it
  // as 0.
  _fee->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), _fee));
  col->addWidget(_fee);
  _currencyLabel = heading(QStringLiteral("عملة الرسوم"), content);
  col->addWidget(_currencyLabel);
  _currency = new ChoiceChips(QStringLiteral("currencyChips"), {{"baraa", "بعرة"}, {"oud", "عود"}},
                              QStringLiteral("baraa"), content);
  col->addWidget(_currency);
  _feeHint = note(content);
  _feeHint->setObjectName(QStringLiteral("feeHint"));
  col->addWidget(_feeHint);

  col->addSpacing(6);
  _create = new GoldButton(
      QStringLiteral("إنشاء البطولة"), QStringLiteral("emoji_events"), [this] { submit(); }, 58, content);
  _create->setObjectName(QStringLiteral("createTournamentSubmit"));
  col->addWidget(_create);
  // While the request is out the button reads so and does nothing.
  _creating = new GoldButton(
      QStringLiteral("جارٍ الإنشاء…"), QStringLiteral("hourglass_empty"), [] {}, 58, content);
  _creating->setObjectName(QStringLiteral("createTournamentBusy"));
  _creating->hide();
  col->addWidget(_creating);
  col->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(QStringLiteral("إنشاء بطولة"),
                                      transparentScrollArea(centredColumn(content)), -1, true, {}, this));

  // Capacity and delay are left out because nothing shown depends on them.
  for (ChoiceChips* chips : {_format, _visibility, _currency})
    connect(chips, &ChoiceChips::changed, this, &CreateTournamentScreen::_sync);
  connect(_fee, &QLineEdit::textChanged, this, &CreateTournamentScreen::_sync);
  connect(_online, &OnlineService::messages, this, &CreateTournamentScreen::handleMessage);
  // Runs once, so the notes and hidden rows match the initial chips before any change.
  _sync();
}

qint64 CreateTournamentScreen::entryFee() const {
  bool ok = false;
  // Empty text, and digits too large for a qint64, fail the conversion and read as 0.
  const qint64 fee = _fee->text().trimmed().toLongLong(&ok);
  return ok ? fee : 0;
}

QString CreateTournamentScreen::formatNote() const {
  return _format->chosen() == QLatin1String("double_elim")
             ? QStringLiteral("إقصاء مزدوج: لا تخرج إلا بخسارتين — لكل لاعب فرصة ثانية في قوس الخاسرين.")
             : QStringLiteral("إقصاء مباشر: خسارة واحدة تُخرجك.");
}

QString CreateTournamentScreen::feeHint() const {
  return entryFee() < 1 ? QStringLiteral("بلا رسوم — للمتعة والمجد فقط.")
                        : QStringLiteral("تُخصم من كل مشارك (وأنت منهم) ويأخذ البطلُ المجموع.");
}

QString CreateTournamentScreen::feeLabel() const {
  // Every currency other than oud is labelled as the default.
  const bool oud = _currency->chosen() == QLatin1String("oud");
  return QStringLiteral("رسوم الدخول (") + (oud ? QStringLiteral("عود") : QStringLiteral("بعرة")) +
         QLatin1Char(')');
}

bool CreateTournamentScreen::currencyShown() const {
  // Uses isHidden rather than isVisible, so the answer reflects _sync's choice even while the
  // screen itself is not shown.
  return !_currency->isHidden();
}

bool CreateTournamentScreen::passwordShown() const {
  return !_password->isHidden();
}

QString CreateTournamentScreen::buttonText() const {
  return _submitting ? QStringLiteral("جارٍ الإنشاء…") : QStringLiteral("إنشاء البطولة");
}

void CreateTournamentScreen::_sync() {
  _formatNote->setText(formatNote());
  // A password typed stays in its field when another visibility is chosen.
  const bool isPrivate = _visibility->chosen() == QLatin1String("private");
  _passwordLabel->setVisible(isPrivate);
  _password->setVisible(isPrivate);
  _feeLabel->setText(feeLabel());
  const bool paid = entryFee() > 0;
  _currencyLabel->setVisible(paid);
  _currency->setVisible(paid);
  _feeHint->setText(feeHint());
}

CreateTournamentRequest CreateTournamentScreen::request(qint64 now) const {
  CreateTournamentRequest r;
  r.name = _name->text().trimmed();
  r.description = _description->text().trimmed();
  r.capacity = _capacity->chosen().toInt();
  r.entryFee = entryFee();
  // feeCurrency stays empty for a free tournament or the default currency: a fee of 50 in oud sets
  // it, a fee of 50 in the default leaves it empty.
  if (r.entryFee > 0 && _currency->chosen() == QLatin1String("oud")) r.feeCurrency = QStringLiteral("oud");
  r.visibility = _visibility->chosen();
  r.password = _password->text().trimmed();
  // Minutes to milliseconds: the 60 chip with now = 1,000,000 gives 1,000,000 + 3,600,000 =
  // 4,600,000.
  r.startsAt = now + _delay->chosen().toLongLong() * 60000;
  r.format = _format->chosen();
  return r;
}

std::optional<QString> CreateTournamentScreen::problem() const {
  // Checked in order, and the first failing reason is the one returned.
  if (_name->text().trimmed().isEmpty()) return QStringLiteral("اكتب اسم البطولة");
  if (_visibility->chosen() == QLatin1String("private") && _password->text().trimmed().isEmpty())
    return QStringLiteral("البطولة الخاصّة تحتاج كلمة سر");
  return std::nullopt;
}

void CreateTournamentScreen::submit() {
  // Ignores repeated taps while a request is out.
  if (_submitting) return;
  if (const auto why = problem()) {
    showNotice(this, *why, kNoticeMs);
    return;
  }
  // The form turns busy before the send, so the create button is already hidden while the request
  // goes out.
  _setSubmitting(true);
  const CreateTournamentRequest r = request(QDateTime::currentMSecsSinceEpoch());
  if (_online)
    _online->createTournament(r.name, r.description, r.capacity, r.entryFee, r.feeCurrency, r.visibility,
                              r.password, r.startsAt, r.format);
}

void CreateTournamentScreen::_setSubmitting(bool on) {
  _submitting = on;
  _create->setVisible(!on);
  _creating->setVisible(on);
}

void CreateTournamentScreen::handleMessage(const QJsonObject& message) {
  // Every message from the service arrives here, and anything but a tournament result is ignored.
  if (json_read::text(message, QStringLiteral("type")) != QLatin1String("tournament_result")) return;
  const QString status = json_read::text(message, QStringLiteral("status"));
  if (status == QLatin1String("created")) {
    // A created result without a readable id is ignored.
    const auto id = json_read::truncatedNumber(message, QStringLiteral("id"));
    if (!id) return;
    // Going back from the detail returns to the list, not to this form.
    if (!replaceWithTournamentDetail(this, *id))
      if (Navigator* nav = Navigator::of(this)) nav->pop();
    return;
  }
  // Any other status, an empty one included, ends the busy state. Known statuses replace the
  // general text with a specific one.
  _setSubmitting(false);
  QString text = QStringLiteral("تعذّر إنشاء البطولة");
  if (status == QLatin1String("poor"))
    text = QStringLiteral("رصيدك لا يكفي لرسوم دخولك");
  else if (status == QLatin1String("bad_name"))
    text = QStringLiteral("اسم غير صالح");
  else if (status == QLatin1String("guest"))
    text = QStringLiteral("أنشئ حساباً لإنشاء بطولة");
  showNotice(this, text, kNoticeMs);
}

CreateTournamentScreen* openCreateTournamentScreen(QWidget* from, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  CreateTournamentScreen* screen = nullptr;
  // The factory stores the screen it builds in screen. screen stays null if the navigator has not
  // called the factory by the time push returns.
  nav->push([&]() -> QWidget* { return screen = new CreateTournamentScreen(session); });
  return screen;
}
