#pragma once
// "اللعب أونلاين": where every online game but a tournament match starts. It sends the requests (a
// friendly or ranked search, creating or joining a private room) and shows the waits; the game itself
// is opened by the home screen when the server announces it, and the lobby then returns to its menu.
// Leaving the lobby cancels nothing on the server.

#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "services/online_service.h"

class AppSession;
class QLabel;
class QLineEdit;
class OutsideLabel;
class RankBadge;
struct RoomSettings;

class LobbyScreen : public QWidget {
  Q_OBJECT
 public:
  enum class View { connecting, menu, searching, waitingRoom, failed };
  static constexpr int kFadeMs = 250;
  static constexpr int kContentWidth = 420;
  static constexpr int kNoticeMs = 2000;

  // `session` defaults to the process's session. Connects at once (the connect step).
  explicit LobbyScreen(AppSession* session = nullptr, QWidget* parent = nullptr);

  View view() const { return _view; }
  QString code() const { return _code; }
  QString password() const { return _password; }
  bool rankedSearch() const { return _rankedSearch; }
  AppSession* session() const { return _session; }

  // The connect step, also the retry of the failed view: connecting, then the menu or the failure.
  void connectToServer();
  void playFriendly();
  void playRanked();
  // "إلغاء" while searching.
  void cancelSearch();
  void openPrivateRoom();
  // The room-settings dialog, then "create_room".
  void createRoom();
  // The code dialog, then "join_room".
  void joinRoom();
  // "رجوع" in the waiting room: back to the menu, the room stays open.
  void leaveWaitingRoom();
  void editName();
  void openLeaderboard();
  void openSpectate();
  void openProfile();
  // The copy buttons of the waiting room.
  void copyCode();
  void copyPassword();

  // A view as it looks without a server (pictures): the waiting room showing `code` and `password`, the
  // search a ranked one when `ranked`.
  void showSample(View view, const QString& code = QString(), const QString& password = QString(),
                  bool ranked = false);

  // One server message, as the lobby's subscription receives it.
  void handleMessage(const QJsonObject& message);

  // "<name> يلعب الآن", the name cleaned ("صديقك" when there is none).
  static QString friendPlayingText(const QJsonValue& name);
  // The server's refusal as shown: its text cleaned ("خطأ" when there is none).
  static QString errorText(const QJsonValue& message);
  // Minutes and seconds, "mm:ss".
  static QString formatElapsed(qint64 ms);
  QString searchingText() const;
  QString elapsedText() const;
  // The player's name on the name bar.
  QString nameShown() const;
  // The code shown in the waiting room.
  QString codeShown() const;

 signals:
  void viewChanged(LobbyScreen::View view);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Before a request that needs the server: false (and the failed view) while disconnected.
  bool _requireConnection();
  void _setView(View view);
  void _sendCreate(const RoomSettings& settings);
  void _sendJoin(const QString& code, const QString& password);
  void _onConnection(ConnState state);
  void _showProfileEvent();
  bool _isTop() const;
  void _refreshProfile();
  void _refreshName();
  void _crossFade(QWidget* from);

  // The views, built once.
  QWidget* _buildConnecting();
  QWidget* _buildMenu();
  QWidget* _buildSearching();
  QWidget* _buildWaitingRoom();
  QWidget* _buildFailed();
  QWidget* _buildProfileBar();
  QWidget* _buildNameBar();
  QWidget* _valueBox(const QString& label, const QString& objectName, QLineEdit** value,
                     void (LobbyScreen::*copy)());

  AppSession* _session;
  View _view = View::connecting;
  QString _code;
  QString _password;
  bool _rankedSearch = false;

  QWidget* _content = nullptr;
  QWidget* _views[5] = {};
  QLabel* _searchingLabel = nullptr;
  QLabel* _elapsedLabel = nullptr;
  QLineEdit* _codeValue = nullptr;
  QLineEdit* _passwordValue = nullptr;
  QLabel* _baraaLabel = nullptr;
  QLabel* _oudLabel = nullptr;
  QWidget* _rankBox = nullptr;
  RankBadge* _rankBadge = nullptr;
  QLabel* _rankPoints = nullptr;
  OutsideLabel* _nameLabel = nullptr;
  QElapsedTimer _searchClock;
  QTimer _searchTick;
};

// Pushes a new lobby on the navigator holding `from`; null outside the app shell.
LobbyScreen* openLobbyScreen(QWidget* from, AppSession* session = nullptr);
