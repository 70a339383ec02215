#pragma once
// "البطولات": the tournaments the server lists for this player, with the buttons to create one and to find
// one by its invite code. A card opens the tournament's detail; coming back from any page this screen
// opened asks for the list again. It also greets the champion of a tournament just won.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "models/tournament.h"

class AppSession;
class OnlineService;
class QBoxLayout;
class QStackedLayout;
class QVBoxLayout;
class TournamentCard;

class TournamentsListScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 560;
  static constexpr int kRefreshMs = 1000;

  // `session` defaults to the process's session. Asks for the list at once.
  explicit TournamentsListScreen(AppSession* session = nullptr, QWidget* parent = nullptr);

  // None until the first list arrives.
  const std::optional<QList<Tournament>>& tournaments() const { return _tournaments; }
  QList<TournamentCard*> cards() const;
  bool searchPending() const { return _searchPending; }
  bool isRefreshing() const { return _refresh.isActive(); }

  // The buttons' and cards' actions.
  void openCreate();
  void openCodeDialog();
  // The code dialog's "بحث": an empty code sends nothing.
  void search(const QString& code);
  void openDetail(qint64 id);

  // One server message, as the screen's subscription receives it.
  void handleMessage(const QJsonObject& message);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _request();
  void _show();
  void _tick();
  void _childOpened(QWidget* child);
  void _routesChanged();
  QWidget* _empty(QWidget* parent);

  AppSession* _session = nullptr;
  QPointer<OnlineService> _online;
  std::optional<QList<Tournament>> _tournaments;
  bool _searchPending = false;
  bool _awaitingReturn = false;
  QTimer _refresh;
  QStackedLayout* _area = nullptr;  // the progress indicator, or the list
  QVBoxLayout* _cards = nullptr;
  QBoxLayout* _buttons = nullptr;
  int _buttonsWidth = 0;
};

// Pushes the list on the navigator holding `from`; null outside the app shell.
TournamentsListScreen* openTournamentsListScreen(QWidget* from, AppSession* session = nullptr);
