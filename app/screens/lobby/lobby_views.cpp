// The lobby's five views and the bars of its menu.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "elements/gold_text.h"
#include "elements/golden_frame.h"
#include "elements/kit_paint.h"
#include "elements/rank_badge.h"
#include "progress_ring.h"
#include "screens/lobby/lobby_links.h"
#include "screens/lobby/lobby_menu_button.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/settings/settings_rows.h"
#include "services/app_session.h"
#include "theme.h"

namespace {

// Returns a parentless widget with a vertical layout that has 12px top and bottom margins, and
// hands the layout back through `layout` so the caller can add rows. Spacing is 14 unless given,
// and the menu passes 8.
QWidget* column(QVBoxLayout** layout, int spacing = 14) {
  auto* w = new QWidget;
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 12, 0, 12);
  col->setSpacing(spacing);
  *layout = col;
  return w;
}

// Returns the same label so it can wrap a textLabel call inline. Wrapping lets long Arabic lines
// break instead of widening the column.
QLabel* centred(QLabel* label) {
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

// `filled` picks both the heavier weight (800 against 700) and the filled dialog style. The 180×46
// minimum keeps short labels such as "إلغاء" a wide enough target.
QPushButton* viewButton(const QString& text, const QString& objectName, bool filled, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(objectName);
  b->setFont(cairoFont(16, filled ? 800 : 700));
  b->setStyleSheet(dialogButtonStyle(filled));
  b->setMinimumHeight(46);
  b->setMinimumWidth(180);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// The stretches on both sides centre the ring. Rings wider than 30 get a stroke of 4 and smaller
// ones 3, so the 44px rings used here draw at 4.
QWidget* spinnerRow(int diameter, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->addStretch(1);
  auto* ring = new ProgressRing(row, diameter, diameter > 30 ? 4 : 3);
  ring->setColor(argb(TazraPalette::gold));
  h->addWidget(ring);
  h->addStretch(1);
  return row;
}

// One frame style shared by the profile and name bars so the two match in padding, margin and the
// 20px corners.
GoldenFrameStyle barFrame() {
  GoldenFrameStyle s;
  s.padding = QMargins(12, 10, 12, 10);
  s.margin = QMargins(2, 4, 2, 4);
  s.radius = CornerRadii::all(20);
  return s;
}

}  // namespace

// Has no button: this view is left only when the view changes, and per the header connectToServer
// moves on to the menu or the failure.
QWidget* LobbyScreen::_buildConnecting() {
  QVBoxLayout* col;
  QWidget* view = column(&col);
  view->setObjectName(QStringLiteral("lobbyConnecting"));
  col->addWidget(spinnerRow(44, view));
  col->addWidget(
      centred(textLabel(QStringLiteral("جارٍ الاتصال بالسيرفر…"), 17, 700, TazraPalette::sand, view)));
  return view;
}

// The balance labels and rank widgets are created empty and stored in fields, so _refreshProfile
// can only run after this method, which _buildMenu calls.
QWidget* LobbyScreen::_buildProfileBar() {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(6);
  // The balances over the rank, so the bar stays narrow enough for a phone whatever the numbers.
  auto* standing = new QVBoxLayout;
  standing->setSpacing(2);
  auto* balances = new QHBoxLayout;
  balances->setSpacing(5);
  balances->addWidget(iconLabel(QStringLiteral("circle"), 15, 0xFF8A5C49, row));
  _baraaLabel = textLabel(QString(), 15, 800, 0xFFFFD700, row);
  _baraaLabel->setObjectName(QStringLiteral("lobbyBaraa"));
  balances->addWidget(_baraaLabel);
  balances->addWidget(textLabel(QStringLiteral("بعرة"), 13, 600, TazraPalette::mutedSand, row));
  balances->addSpacing(6);
  balances->addWidget(iconLabel(QStringLiteral("park"), 15, 0xFFB5793B, row));
  _oudLabel = textLabel(QString(), 15, 800, 0xFFFFD700, row);
  _oudLabel->setObjectName(QStringLiteral("lobbyOud"));
  balances->addWidget(_oudLabel);
  balances->addWidget(textLabel(QStringLiteral("عود"), 13, 600, TazraPalette::mutedSand, row));
  balances->addStretch(1);
  standing->addLayout(balances);
  // The rank opens the ranked ladder; the rest of the bar opens the profile.
  auto* rankButton = new QPushButton(row);
  rankButton->setFlat(true);
  rankButton->setCursor(Qt::PointingHandCursor);
  rankButton->setFocusPolicy(Qt::TabFocus);
  // The transparent 2px border keeps the button the same size when focus paints it, so the bar
  // does not shift as Tab reaches the rank.
  rankButton->setStyleSheet(
      QStringLiteral("QPushButton { background: transparent; border: 2px solid transparent; border-radius: "
                     "8px; padding: 0; }"
                     "QPushButton:focus { border-color: #FFF6D5; }"));
  connect(rankButton, &QPushButton::clicked, this, [this] { lobby_links::openRanked(this, _session); });
  _rankBox = rankButton;
  _rankBox->setObjectName(QStringLiteral("lobbyRank"));
  auto* rank = new QHBoxLayout(_rankBox);
  rank->setContentsMargins(0, 0, 0, 0);
  rank->setSpacing(6);
  _rankBadge = new RankBadge(RankTier::bronze, 22, 3, _rankBox);
  rank->addWidget(_rankBadge);
  _rankPoints = textLabel(QString(), 13, 800, TazraPalette::lightGold, _rankBox);
  _rankPoints->setObjectName(QStringLiteral("lobbyRankPoints"));
  rank->addWidget(_rankPoints);
  rank->addStretch(1);
  // Runs after the badge and points exist. Making them transparent to the mouse lets a press
  // anywhere on them reach the button, which opens the ladder instead of the profile. Children
  // added later would not get this.
  for (QWidget* child : _rankBox->findChildren<QWidget*>())
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
  standing->addWidget(_rankBox);
  // Only the balance and rank column stretches, so "حسابي" and the chevron keep their natural
  // width at the end of the row.
  h->addLayout(standing, 1);
  h->addWidget(textLabel(QStringLiteral("حسابي"), 14, 700, TazraPalette::lightGold, row));
  h->addWidget(iconLabel(QStringLiteral("chevron_left"), 22, TazraPalette::lightGold, row));
  // The frame, not `row`, is returned and placed in the menu. Its tap action covers the bar
  // outside the rank button.
  auto* frame = new GoldenFrame(row, barFrame());
  frame->setObjectName(QStringLiteral("lobbyProfileBar"));
  frame->setCursor(Qt::PointingHandCursor);
  frame->setTapAction([this] { openProfile(); });
  return frame;
}

// _nameLabel starts empty and gets its text from _refreshName. A tap anywhere on the bar opens the
// name editor.
QWidget* LobbyScreen::_buildNameBar() {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(10);
  h->addWidget(iconLabel(QStringLiteral("person"), 22, TazraPalette::lightGold, row));
  _nameLabel = outsideLabel(17, 800, TazraPalette::sand, row);
  _nameLabel->setObjectName(QStringLiteral("lobbyName"));
  h->addWidget(_nameLabel, 1);
  h->addWidget(iconLabel(QStringLiteral("edit"), 20, TazraPalette::lightGold, row));
  auto* frame = new GoldenFrame(row, barFrame());
  frame->setObjectName(QStringLiteral("lobbyNameBar"));
  frame->setCursor(Qt::PointingHandCursor);
  frame->setTapAction([this] { editName(); });
  return frame;
}

// The profile and name bars are built first, so their label fields are set by the time the menu
// exists. The buttons follow in the order of the table below.
QWidget* LobbyScreen::_buildMenu() {
  QVBoxLayout* col;
  QWidget* view = column(&col, 8);
  view->setObjectName(QStringLiteral("lobbyMenu"));
  col->addWidget(_buildProfileBar());
  col->addWidget(_buildNameBar());
  col->addSpacing(6);
  // `action` is a member pointer connected straight to the button's clicked signal, so each entry
  // needs no lambda.
  struct Item {
    const char* name;
    const char* icon;
    QString title, subtitle;
    void (LobbyScreen::*action)();
  };
  const Item items[] = {
      {"lobbyFriendly", "shuffle", QStringLiteral("لعب عشوائي"), QStringLiteral("ابحث عن خصم فوراً (ودّي)"),
       &LobbyScreen::playFriendly},
      {"lobbyRanked", "military_tech", QStringLiteral("لعب مصنّف"), QStringLiteral("نافس على التصنيف والرتبة"),
       &LobbyScreen::playRanked},
      {"lobbyLeaderboard", "leaderboard", QStringLiteral("لوحة المتصدرين"),
       QStringLiteral("أعلى اللاعبين تصنيفاً ورتبتك"), &LobbyScreen::openLeaderboard},
      {"lobbyPrivateRoom", "meeting_room", QStringLiteral("غرفة خاصة"),
       QStringLiteral("أنشئ غرفة أو انضمّ بكود"), &LobbyScreen::openPrivateRoom},
      {"lobbySpectate", "live_tv", QStringLiteral("مشاهدة مباريات"),
       QStringLiteral("تابع مباراة جارية مباشرة"), &LobbyScreen::openSpectate},
  };
  // The names and icons are Latin-1 literals, while the titles are already QStrings.
  for (const Item& item : items) {
    auto* b = new LobbyMenuButton(QString::fromLatin1(item.icon), item.title, item.subtitle, view);
    b->setObjectName(QString::fromLatin1(item.name));
    connect(b, &LobbyMenuButton::clicked, this, item.action);
    col->addWidget(b);
  }
  return view;
}

QWidget* LobbyScreen::_buildSearching() {
  QVBoxLayout* col;
  QWidget* view = column(&col);
  view->setObjectName(QStringLiteral("lobbySearching"));
  col->addWidget(spinnerRow(44, view));
  // Starts blank, because the text depends on whether the search is ranked or friendly.
  _searchingLabel = centred(textLabel(QString(), 18, 800, TazraPalette::sand, view));
  _searchingLabel->setObjectName(QStringLiteral("lobbySearchingText"));
  col->addWidget(_searchingLabel);
  // Shows "00:00" before any elapsed time is written.
  _elapsedLabel = centred(textLabel(QStringLiteral("00:00"), 22, 800, TazraPalette::lightGold, view));
  _elapsedLabel->setObjectName(QStringLiteral("lobbyElapsed"));
  // Digits read left to right whatever the layout.
  _elapsedLabel->setLayoutDirection(Qt::LeftToRight);
  col->addWidget(_elapsedLabel);
  auto* cancel = viewButton(QStringLiteral("إلغاء"), QStringLiteral("lobbyCancelSearch"), false, view);
  connect(cancel, &QPushButton::clicked, this, &LobbyScreen::cancelSearch);
  col->addWidget(cancel, 0, Qt::AlignHCenter);
  return view;
}

// Builds a heading, a read-only field and a square copy button. The field is written back through
// `value` so the caller keeps it (_codeValue, _passwordValue), and `copy` is wired to the button.
// The button takes the field's name plus "Copy", for example "lobbyCodeCopy".
QWidget* LobbyScreen::_valueBox(const QString& label, const QString& objectName, QLineEdit** value,
                                void (LobbyScreen::*copy)()) {
  auto* box = new QWidget;
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  col->addWidget(textLabel(label + QLatin1Char(':'), 14, 700, TazraPalette::lightGold, box));
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  // A read-only field: the value can be selected, and it is never read as markup.
  auto* field = new QLineEdit(box);
  field->setObjectName(objectName);
  field->setReadOnly(true);
  field->setAlignment(Qt::AlignCenter);
  // Like the elapsed time, the code and password read left to right in the RTL lobby.
  field->setLayoutDirection(Qt::LeftToRight);
  field->setFont(cairoFont(24, 800, 4));
  field->setMinimumHeight(52);
  field->setStyleSheet(QStringLiteral(
      "QLineEdit{background:rgba(41,24,19,0.75);color:#FFE7A6;border:1px solid rgba(214,166,74,0.6);"
      "border-radius:12px;padding:4px 10px;selection-background-color:#D6A64A;selection-color:#291813;}"
      "QLineEdit:focus{border:2px solid #D6A64A;}"));
  *value = field;
  row->addWidget(field, 1);
  auto* copyButton = new QPushButton(materialIcon(u"content_copy"), box);
  copyButton->setObjectName(objectName + QStringLiteral("Copy"));
  copyButton->setToolTip(QStringLiteral("نسخ"));
  copyButton->setFont(iconFont(22));
  copyButton->setFixedSize(52, 52);
  copyButton->setCursor(Qt::PointingHandCursor);
  copyButton->setStyleSheet(dialogButtonStyle(false));
  connect(copyButton, &QPushButton::clicked, this, copy);
  row->addWidget(copyButton);
  col->addLayout(row);
  return box;
}

// Both value fields are created empty here, under a title, in a golden frame, and followed by a
// waiting row and "رجوع".
QWidget* LobbyScreen::_buildWaitingRoom() {
  QVBoxLayout* col;
  QWidget* view = column(&col);
  view->setObjectName(QStringLiteral("lobbyWaitingRoom"));
  // Wrapped rather than cut on a narrow phone.
  col->addWidget(centred(textLabel(QStringLiteral("غرفة خاصة — شارك الكود وكلمة السر"), 18, 800,
                                   TazraPalette::lightGold, view)));
  auto* inner = new QWidget;
  auto* boxes = new QVBoxLayout(inner);
  boxes->setContentsMargins(0, 0, 0, 0);
  boxes->setSpacing(14);
  boxes->addWidget(
      _valueBox(QStringLiteral("الكود"), QStringLiteral("lobbyCode"), &_codeValue, &LobbyScreen::copyCode));
  boxes->addWidget(_valueBox(QStringLiteral("كلمة السر"), QStringLiteral("lobbyPassword"), &_passwordValue,
                             &LobbyScreen::copyPassword));
  GoldenFrameStyle frame;
  frame.padding = QMargins(16, 14, 16, 16);
  frame.margin = QMargins(2, 4, 2, 4);
  col->addWidget(new GoldenFrame(inner, frame, view));
  auto* waiting = new QWidget(view);
  auto* h = new QHBoxLayout(waiting);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(10);
  h->addStretch(1);
  // A small ring built directly rather than through spinnerRow, so it sits on one line beside the
  // waiting text.
  auto* ring = new ProgressRing(waiting, 20, 2.5);
  ring->setColor(argb(TazraPalette::gold));
  h->addWidget(ring);
  h->addWidget(textLabel(QStringLiteral("بانتظار انضمام الخصم…"), 15, 700, TazraPalette::sand, waiting));
  h->addStretch(1);
  col->addWidget(waiting);
  auto* back = viewButton(QStringLiteral("رجوع"), QStringLiteral("lobbyLeaveRoom"), false, view);
  connect(back, &QPushButton::clicked, this, &LobbyScreen::leaveWaitingRoom);
  col->addWidget(back, 0, Qt::AlignHCenter);
  return view;
}

// Retry calls connectToServer, which shows the connecting view again before ending in the menu or
// back here.
QWidget* LobbyScreen::_buildFailed() {
  QVBoxLayout* col;
  QWidget* view = column(&col);
  view->setObjectName(QStringLiteral("lobbyFailed"));
  auto* icon = iconLabel(QStringLiteral("wifi_off"), 64, TazraPalette::mutedSand, view);
  col->addWidget(icon, 0, Qt::AlignHCenter);
  col->addWidget(
      centred(textLabel(QStringLiteral("تعذّر الاتصال بالسيرفر"), 18, 800, TazraPalette::sand, view)));
  auto* retry = viewButton(QStringLiteral("إعادة المحاولة"), QStringLiteral("lobbyRetry"), true, view);
  connect(retry, &QPushButton::clicked, this, &LobbyScreen::connectToServer);
  col->addWidget(retry, 0, Qt::AlignHCenter);
  return view;
}

// Reads the session's profile into the menu's bar. The rank stays hidden while rank.games is 0, so
// a player with no ranked games sees only the balances. The badge and points are still updated
// while hidden, so they are right once shown; rp 1250 reads "1250 RP".
void LobbyScreen::_refreshProfile() {
  const ProfileState& profile = _session->profile();
  _baraaLabel->setText(QString::number(profile.baraa()));
  _oudLabel->setText(QString::number(profile.oud()));
  const RankProgress& rank = profile.rank();
  _rankBox->setVisible(rank.games > 0);
  _rankBadge->setRank(rank.tier, rank.division);
  _rankPoints->setText(QString::number(rank.rp) + QStringLiteral(" RP"));
}

// The bar shows nameShown() rather than the raw session name.
void LobbyScreen::_refreshName() {
  _nameLabel->setName(nameShown());
}
