/*
 * Shows one tournament by its id and keeps it current from server messages. The constructor
 * subscribes to the service's messages, draws a waiting ring and asks for the tournament.
 * handleMessage stores each matching "tournament" record and calls _rebuild, which replaces the
 * whole scroll page while keeping the scroll position. A matching "tournament_result" only shows a
 * notice. The one-second tick, started by the first valid record, refreshes just the info card.
 * The page's buttons call pressJoin, withdraw and copyCode, which send requests only when a
 * service was given.
 */
#include "screens/tournaments/tournament_detail_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "elements/desert_scaffold.h"
#include "elements/gold_button.h"
#include "elements/gold_text.h"
#include "elements/golden_frame.h"
#include "elements/outside_text.h"
#include "elements/scroll_page.h"
#include "progress_ring.h"
#include "screens/common/coming_soon.h"
#include "screens/notifications/notifications_popup.h"
#include "screens/tournaments/bracket_view.h"
#include "screens/tournaments/qualifiers_view.h"
#include "screens/tournaments/tournament_info_card.h"
#include "screens/tournaments/tournament_nav.h"
#include "screens/tournaments/tournament_password_dialog.h"
#include "services/app_session.h"
#include "services/online_service.h"
#include "theme.h"

namespace {

qint64 now() {
  return QDateTime::currentMSecsSinceEpoch();
}

// The id a message is about; −1 when it has none.
qint64 idOf(const QJsonObject& o) {
  // toInteger(-1) also returns −1 when "id" is missing or not an integer.
  return o.value(QLatin1String("id")).toInteger(-1);
}

// A plain-text, word-wrapped label, so its text is never read as rich text.
QLabel* plainLabel(const QString& text, double size, int weight, QRgb colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(cairoFont(size, weight));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, argb(colour));
  label->setPalette(pal);
  return label;
}

}  // namespace

TournamentDetailScreen::TournamentDetailScreen(qint64 id, OnlineService* online, QWidget* parent)
    : QWidget(parent), _id(id), _online(online) {
  setObjectName(QStringLiteral("tournamentDetailScreen"));
  // The scroll area is made first and handed to the scaffold as its body. _rebuild later swaps the
  // page inside it.
  _scroll = transparentScrollArea(new QWidget);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _scaffold = new DesertScaffold(QStringLiteral("بطولة"), _scroll, -1, true, {}, this);
  // The cards keep their own narrow column; the bracket spreads as wide as the window allows.
  _scaffold->setWideBody(true);
  outer->addWidget(_scaffold);
  _tick.setInterval(kTickMs);
  // _card is a QPointer, so it turns null once a rebuild deletes the old page, and a tick in
  // between skips the refresh.
  connect(&_tick, &QTimer::timeout, this, [this] {
    if (_card) _card->refresh(now());
  });
  // Connected before getTournament is sent, so a reply emitted at once is still received.
  if (_online) connect(_online, &OnlineService::messages, this, &TournamentDetailScreen::handleMessage);
  // The first build has no detail yet, so it shows only the waiting ring.
  _rebuild();
  if (_online) _online->getTournament(_id);
}

QString TournamentDetailScreen::title() const {
  return _scaffold->title();
}

TournamentDetailScreen::Action TournamentDetailScreen::actionFor(const TournamentDetail& detail) {
  const Tournament& t = detail.tournament;
  // While registering, a registered player can withdraw and anyone else can join. While running,
  // only a registered player gets the "playing" card. Once finished, the champion card needs a
  // known champion name. Any other status offers nothing.
  switch (t.state()) {
    case TournamentStatus::registering:
      return detail.isRegistered ? Action::withdraw : Action::join;
    case TournamentStatus::running:
      return detail.isRegistered ? Action::playing : Action::none;
    case TournamentStatus::finished:
      return t.championName ? Action::champion : Action::none;
    default:
      return Action::none;
  }
}

QString TournamentDetailScreen::joinLabel(const Tournament& t) {
  // A fee below 1, zero or negative, counts as free. With a fee of 50 the label reads "سجّل (50",
  // a space, the unit and ")".
  if (t.entryFee < 1) return QStringLiteral("سجّل الآن");
  return QStringLiteral("سجّل (") + QString::number(t.entryFee) + QLatin1Char(' ') + t.feeUnit() +
         QLatin1Char(')');
}

QString TournamentDetailScreen::resultNotice(const QJsonValue& status) {
  static const QList<QPair<QString, QString>> notices{
      {"ok", QStringLiteral("تسجيلك تمّ — بالتوفيق! 🏆")},
      {"left", QStringLiteral("أُلغي تسجيلك (ورُدّت رسومك)")},
      {"already", QStringLiteral("أنت مسجّل بالفعل")},
      {"full", QStringLiteral("اكتمل عدد اللاعبين")},
      {"closed", QStringLiteral("التسجيل مغلق")},
      {"guest", QStringLiteral("أنشئ حساباً للمشاركة في البطولات")},
      {"poor", QStringLiteral("رصيدك لا يكفي لرسوم الدخول")},
      {"wrong_password", QStringLiteral("كلمة السر غير صحيحة")},
      {"not_friend", QStringLiteral("هذه البطولة لأصدقاء المنشئ فقط")},
      {"no_wilaya", QStringLiteral("حدّد ولايتك في ملفّك للمشاركة في تصفيتها")},
      {"wrong_wilaya", QStringLiteral("هذه التصفية لأهل ولايتها فقط")},
  };
  // Only string statuses are looked up. A number, null or an unknown word all yield the generic
  // failure text.
  if (status.isString())
    for (const auto& [word, text] : notices)
      if (status.toString() == word) return text;
  return QStringLiteral("تعذّرت العملية");
}

void TournamentDetailScreen::handleMessage(const QJsonObject& message) {
  const QString type = message.value(QLatin1String("type")).toString();
  if (type == QLatin1String("tournament")) {
    const QJsonValue record = message.value(QLatin1String("tournament"));
    // A record without an id or for another tournament is ignored, so each screen reacts only to
    // its own tournament.
    if (!record.isObject() || idOf(record.toObject()) != _id) return;
    // fromJson reads the whole message, not just the "tournament" record.
    auto detail = TournamentDetail::fromJson(message);
    if (!detail) return;  // malformed: keep what is shown
    _detail = std::move(*detail);
    // The tick starts with the first valid record and is not stopped here. Before that, there is
    // no card to refresh.
    if (!_tick.isActive()) _tick.start();
    _rebuild();
  } else if (type == QLatin1String("tournament_result")) {
    // Results are matched on the message's top-level id.
    if (idOf(message) != _id) return;
    // Only the notice: the detail changes when the server pushes it.
    _notice(resultNotice(message.value(QLatin1String("status"))), kResultNoticeMs);
  }
}

void TournamentDetailScreen::pressJoin() {
  if (!_detail) return;
  const Tournament& t = _detail->tournament;
  // Only a private tournament with a password asks for it. The QPointer check keeps a second tap
  // from opening a second dialog while one is still open.
  if (t.isPrivate() && t.hasPassword) {
    if (_password) return;
    _password = new TournamentPasswordDialog(this);
    connect(_password, &TournamentPasswordDialog::accepted, this,
            [this](const QString& password) { _join(password.trimmed()); });
    return;
  }
  // Every other tournament joins at once with an empty password.
  _join(QString());
}

void TournamentDetailScreen::_join(const QString& password) {
  // An empty password is left out of the request.
  if (_online) _online->joinTournament(_id, password);
}

void TournamentDetailScreen::withdraw() {
  if (_online) _online->leaveTournament(_id);
}

void TournamentDetailScreen::copyCode() {
  // Without a detail or a code nothing is copied and no notice appears.
  if (!_detail || !_detail->tournament.code) return;
  QGuiApplication::clipboard()->setText(*_detail->tournament.code);
  _notice(QStringLiteral("نُسخ كود البطولة"), kCodeNoticeMs);
}

void TournamentDetailScreen::openQualifier(qint64 id) {
  // Opens a separate screen through the shared opener; this screen stays as it is.
  openTournamentDetail(this, id);
}

void TournamentDetailScreen::_notice(const QString& text, int ms) {
  // Stored for lastNotice before it is shown.
  _lastNotice = text;
  showNotice(this, text, ms);
}

void TournamentDetailScreen::_rebuild() {
  auto* page = new QWidget;
  auto* pageCol = new QVBoxLayout(page);
  pageCol->setContentsMargins(12, 10, 12, 28);
  pageCol->setSpacing(12);

  if (!_detail) {
    auto* ring = new ProgressRing(page);
    ring->setObjectName(QStringLiteral("tournamentWaiting"));
    pageCol->addSpacing(48);
    pageCol->addWidget(ring, 0, Qt::AlignHCenter);
    pageCol->addStretch(1);
  } else {
    const TournamentDetail& d = *_detail;
    // The title follows the tournament's name on every rebuild, cleaned to a single line.
    _scaffold->setTitle(outside_text::cleaned(d.tournament.name, outside_text::kLineChars));

    auto* narrow = new QWidget;
    // The column is capped at kContentWidth plus its two 14 px side margins: 460 + 28.
    narrow->setMaximumWidth(kContentWidth + 28);
    auto* col = new QVBoxLayout(narrow);
    // Room at the sides and the top for the cards' glow, which the column would cut.
    col->setContentsMargins(14, 10, 14, 0);
    col->setSpacing(12);
    // A new info card is made on each rebuild, and _card, the tick's target, now points at it.
    _card = new TournamentInfoCard(
        d, now(), [this] { copyCode(); }, narrow);
    col->addWidget(_card);

    // At most one action block goes under the card, as actionFor chooses.
    switch (actionFor(d)) {
      case Action::withdraw: {
        auto* b = new GoldButton(
            QStringLiteral("إلغاء التسجيل"), QStringLiteral("logout"), [this] { withdraw(); }, 60, narrow);
        b->setObjectName(QStringLiteral("tournamentWithdraw"));
        b->setAccessibleName(QStringLiteral("إلغاء التسجيل"));
        col->addWidget(b);
        break;
      }
      case Action::join: {
        auto* b = new GoldButton(
            joinLabel(d.tournament), QStringLiteral("how_to_reg"), [this] { pressJoin(); }, 60, narrow);
        b->setObjectName(QStringLiteral("tournamentJoin"));
        b->setAccessibleName(joinLabel(d.tournament));
        col->addWidget(b);
        break;
      }
      case Action::playing: {
        auto* text = plainLabel(QStringLiteral("أنت في البطولة! ستبدأ مباراتك تلقائياً حين يتّصل خصمك."), 14.5,
                                700, TazraPalette::sand, nullptr);
        text->setAlignment(Qt::AlignCenter);
        GoldenFrameStyle style;
        style.radius = CornerRadii::all(18);
        style.glow = false;
        auto* card = new GoldenFrame(text, style, narrow);
        card->setObjectName(QStringLiteral("tournamentPlayingCard"));
        col->addWidget(card);
        break;
      }
      case Action::champion: {
        auto* inner = new QWidget;
        auto* line = new QHBoxLayout(inner);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addStretch(1);
        line->addWidget(plainLabel(QStringLiteral("🏆"), 26, 400, TazraPalette::lightGold, inner));
        auto* lead = plainLabel(QStringLiteral("البطل: "), 17, 800, TazraPalette::lightGold, inner);
        lead->setWordWrap(false);
        line->addWidget(lead);
        auto* name = new OutsideLabel(OutsideLabel::Fit::Line, inner);
        name->setObjectName(QStringLiteral("tournamentChampion"));
        // actionFor picks champion only when championName is set, so this dereference has a value.
        name->setName(*d.tournament.championName);
        name->setFont(cairoFont(17, 800));
        // Shares the lead's palette, so both parts of the line have the same gold.
        name->setPalette(lead->palette());
        line->addWidget(name, 0);
        line->addStretch(1);
        GoldenFrameStyle style;
        style.radius = CornerRadii::all(18);
        auto* card = new GoldenFrame(inner, style, narrow);
        card->setObjectName(QStringLiteral("tournamentChampionCard"));
        col->addWidget(card);
        break;
      }
      case Action::none:
        break;
    }
    // Only a tournament with child qualifiers shows them, and each row opens a screen for that
    // child's id.
    if (!d.children.isEmpty())
      col->addWidget(new QualifiersView(
          d.children, [this](qint64 id) { openQualifier(id); }, narrow));
    pageCol->addWidget(centredColumn(narrow));

    // The bracket goes outside the narrow column and may spread up to kBracketWidth.
    if (!d.matches.isEmpty()) {
      auto* wide = new QWidget;
      wide->setObjectName(QStringLiteral("tournamentBracket"));
      wide->setMaximumWidth(kBracketWidth);
      auto* bcol = new QVBoxLayout(wide);
      bcol->setContentsMargins(0, 8, 0, 0);
      bcol->setSpacing(4);
      GoldTextStyle style;
      style.fontSize = 20;
      bcol->addWidget(new GoldText(QStringLiteral("القوس"), style, wide));
      auto* bracket = new BracketView(wide);
      bracket->setDetail(d);
      bcol->addWidget(bracket);
      pageCol->addWidget(centredColumn(wide));
    }
    pageCol->addStretch(1);
  }

  // The scroll position is read before the swap and restored after it, so a server push does not
  // jump the reader to the top. The old page is removed with deleteLater rather than deleted at
  // once.
  const int scrolled = _scroll->verticalScrollBar()->value();
  if (QWidget* old = _scroll->takeWidget()) old->deleteLater();
  _scroll->setWidget(page);
  page->setAutoFillBackground(false);
  _scroll->verticalScrollBar()->setValue(scrolled);
}

void registerTournamentDetailScreen() {
  // Once per process; a builder put there before (a test's stand-in) stays.
  if (tournament_nav::hasDetailBuilder()) return;
  // Each opened screen talks to the app session's online service.
  tournament_nav::setDetailBuilder(
      [](qint64 id) -> QWidget* { return new TournamentDetailScreen(id, &AppSession::instance().online()); });
  // Routes every tournament link through openTournamentDetail.
  setTournamentOpener([](QWidget* from, qint64 id) { openTournamentDetail(from, id); });
}
