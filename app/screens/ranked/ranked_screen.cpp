/*
 * Shows the ranked page and keeps it in step with the profile mirror by rebuilding its whole
 * content on each change. The constructor draws once from what the mirror already holds, then asks
 * the server for the profile. Each changed signal rebuilds the page and then shows any promote,
 * demote or season notice. The start button goes through the lobby screen, and may have to wait
 * for it to finish connecting. The leaderboard button hands off to lobby_links.
 */
#include "screens/ranked/ranked_screen.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

#include "elements/desert_scaffold.h"
#include "elements/gold_button.h"
#include "elements/scroll_page.h"
#include "messenger.h"
#include "navigator.h"
#include "screens/common/profile_notice.h"
#include "screens/lobby/lobby_links.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/ranked/ranked_cards.h"
#include "screens/settings/settings_rows.h"
#include "services/app_session.h"
#include "theme.h"

RankedScreen::RankedScreen(AppSession* session, QWidget* parent)
    : QWidget(parent), _session(session ? session : &AppSession::instance()) {
  setObjectName(QStringLiteral("rankedScreen"));
  _scroll = transparentScrollArea(new QWidget);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(QStringLiteral("الوضع المصنّف"), _scroll, -1, true, {}, this));

  // The rebuild runs before the notice, so the notice appears over the new content.
  connect(&_session->profile(), &ProfileState::changed, this, [this] {
    _rebuild();
    _showEvent();
  });
  // The first draw uses the cached mirror, then the profile request goes out.
  _rebuild();
  _session->online().getProfile();
}

void RankedScreen::_rebuild() {
  const ProfileState& profile = _session->profile();
  auto* content = new QWidget;
  content->setMaximumWidth(kContentWidth);
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(16, 8, 16, 24);
  col->setSpacing(6);
  // The countdown is computed from the clock at rebuild time and only changes on the next rebuild.
  col->addWidget(ranked_cards::mainCard(profile, QDateTime::currentMSecsSinceEpoch(), content));
  col->addWidget(ranked_cards::statsCard(profile.rank(), content));
  auto* start = new GoldButton(
      QStringLiteral("ابدأ مباراة مصنّفة"), QStringLiteral("military_tech"), [this] { startRanked(); }, 60,
      content);
  start->setObjectName(QStringLiteral("startRankedButton"));
  col->addWidget(start);
  auto* note = textLabel(QStringLiteral("الفوز يرفع نقاطك (RP)، والخسارة تخفضها، والمغادرة عقوبتها أكبر."),
                         12, 400, TazraPalette::mutedSand, content);
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignHCenter);
  col->addWidget(note);
  col->addWidget(ranked_cards::ladderCard(profile.rank(), content));
  // The history card is left out when there are no finished seasons.
  if (QWidget* history = ranked_cards::historyCard(profile.seasonHistory(), content)) col->addWidget(history);
  auto* board = new GoldButton(
      QStringLiteral("لوحة المتصدرين"), QStringLiteral("leaderboard"), [this] { openLeaderboard(); }, 56,
      content);
  board->setObjectName(QStringLiteral("leaderboardButton"));
  col->addWidget(board);
  col->addStretch(1);

  // Centred in the page and at most the content's width wide; the scroll position survives a redraw.
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(0);
  row->addWidget(content, 1);
  row->addStretch(0);
  row->setAlignment(content, Qt::AlignHCenter);
  // The scroll position is read before the old page is replaced.
  const int scrolled = _scroll->verticalScrollBar() ? _scroll->verticalScrollBar()->value() : 0;
  page->setAttribute(Qt::WA_TranslucentBackground);
  page->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  // The previous page and all its cards are deleted. If no widget was set, delete receives null
  // and does nothing.
  delete _scroll->takeWidget();
  _scroll->setWidget(page);
  page->setAutoFillBackground(false);
  // QScrollBar clamps the restored value to the new page's range.
  _scroll->verticalScrollBar()->setValue(scrolled);
}

void RankedScreen::_showEvent() {
  static const QStringList kinds{QStringLiteral("promote"), QStringLiteral("demote"),
                                 QStringLiteral("season")};
  // _lastNotice changes only when a notice was actually shown.
  if (auto shown = showProfileEvent(this, _session->profile(), kinds, kNoticeMs)) _lastNotice = *shown;
}

void RankedScreen::startRanked() {
  LobbyScreen* lobby = openLobbyScreen(this, _session);
  // Nothing happens when there is no lobby screen to open.
  if (!lobby) return;
  if (lobby->view() == LobbyScreen::View::menu) {
    lobby->playRanked();
    return;
  }
  // Still connecting: the search starts once the lobby reaches its menu; a failure leaves it there.
  auto link = std::make_shared<QMetaObject::Connection>();
  *link = connect(lobby, &LobbyScreen::viewChanged, lobby, [lobby, link](LobbyScreen::View view) {
    if (view == LobbyScreen::View::connecting) return;
    QObject::disconnect(*link);
    if (view == LobbyScreen::View::menu) lobby->playRanked();
  });
}

void RankedScreen::openLeaderboard() {
  lobby_links::openLeaderboard(this, _session);
}

RankedScreen* openRankedScreen(QWidget* from, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  RankedScreen* screen = nullptr;
  // The factory assigns screen, so the returned pointer is whatever it set by the time push
  // returns.
  nav->push([&]() -> QWidget* { return screen = new RankedScreen(session); });
  return screen;
}
