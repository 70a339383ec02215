#pragma once
// The inbox panel, opened by the bell over whatever screen holds it: a right-to-left card anchored at the
// top-left corner that fades in while growing, with a header (bell, "الإشعارات", close) and the list of
// notifications, which follows the inbox while the panel is open. Tapping outside, the close button or
// Escape closes it.

#include <QPointer>
#include <QVariantAnimation>
#include <functional>

#include "elements/overlay_dialog.h"
#include "models/app_notification.h"

class NotifCard;
class NotificationsState;
class OnlineService;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// Opens the tournament detail screen for an id, from the screen holding `context`. The tournament screens
// register it; until they do, a tournament notification only closes the panel.
using TournamentOpener = std::function<void(QWidget* context, qint64 id)>;
void setTournamentOpener(TournamentOpener opener);

class NotificationsPopup : public OverlayDialog {
  Q_OBJECT
 public:
  static constexpr int kWideWidth = 400;
  static constexpr int kWideFrom = 420;  // screens at least this wide get the fixed width
  static constexpr int kMargin = 12;
  static constexpr double kMaxHeightFraction = 0.72;
  static constexpr double kStartScale = 0.94;
  static constexpr int kAppearMs = 220;
  static constexpr int kHeaderHeight = 56;
  static constexpr int kCardGap = 8;
  static constexpr int kBottomInset = 10;
  static inline const QString kEmptyText = QStringLiteral("لا إشعارات بعد.");

  // The panel's size on a screen of `screen` logical pixels, for a list `listHeight` high.
  static QSize panelSize(QSize screen, int listHeight);

  NotificationsPopup(QWidget* context, bool followActions, NotificationsState* state, QWidget* host);

  bool followsActions() const { return _follow; }
  QWidget* panel() const { return _panel; }
  QList<NotifCard*> cards() const { return _cards; }
  // The "nothing yet" line is showing.
  bool showsEmptyText() const;
  // 0 when it starts to appear, 1 once fully shown.
  double appearance() const { return _appearance; }
  void finishAppearance();
  void closePopup();
  // Escape and the back action close the panel.
  void cancel() override { closePopup(); }

 signals:
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void place() override;

 private:
  void _rebuildList();
  void _setAppearance(double t);
  void _onCardTapped(const AppNotification& n);

  QPointer<QWidget> _context;
  bool _follow;
  QPointer<NotificationsState> _state;
  QWidget* _panel = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _list = nullptr;
  QVBoxLayout* _listBox = nullptr;
  QLabel* _empty = nullptr;
  QList<NotifCard*> _cards;
  QVariantAnimation _appear;
  double _appearance = 0;
  bool _closing = false;
};

// Opens the inbox panel over the screen holding `context`: tells the server everything is read, asks it
// for the inbox, and clears the badge at once. `state` and `online` default to the session's. Tournament
// actions are followed only when `followActions` is set (never from inside a game).
NotificationsPopup* showNotificationsPopup(QWidget* context, bool followActions,
                                           NotificationsState* state = nullptr,
                                           OnlineService* online = nullptr);
