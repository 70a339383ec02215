#pragma once
// The root of navigation once the player is in: the four ways to play, the player's card, the bell and
// the five main sections. A phone layout (logo header, gold buttons, bottom bar) and a desktop layout
// (side rail, play tiles, live panels); resizing across the threshold switches layout, keeping the state.

#include <QJsonObject>
#include <QMargins>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "challenge_dialog.h"
#include "gender_dialog.h"

class AppSession;
class GoldButton;
class PlayTile;

class ScaleEffect;

// The four ways to play, in order.
enum class PlayWay { online, friend_, twoPlayers, computer };

class HomeScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPulseMs = 1800;
  static constexpr int kCardMaxWidth = 820;
  static constexpr QMargins kCardShadowRoom{18, 24, 18, 28};

  // `session` defaults to the process's session.
  explicit HomeScreen(AppSession* session = nullptr, QWidget* parent = nullptr);
  ~HomeScreen() override;

  static QString playTitle(PlayWay way);
  static QString playSubtitle(PlayWay way);

  int selectedTab() const { return _selectedTab; }
  bool inGame() const { return _inGame; }
  bool genderDialogOpen() const { return _genderDialog != nullptr; }
  GenderDialog* genderDialog() const { return _genderDialog; }
  bool isDesktop() const { return _desktop; }
  double pulse() const { return _pulseValue; }
  // The home screen is the screen in front (nothing pushed above it).
  bool isTop() const;

  void play(PlayWay way);
  // A tap on navigation item `index`.
  void onTab(int index);
  // The card's subtitle: the title as an achievement label, else the public code, else an invitation.
  QString cardSubtitle() const;
  QString cardName() const;

  // The two server messages the home screen answers wherever the player is: "match_found" opens the
  // online game above every screen (once: ignored while a game is open), "challenge" asks the player.
  void handleMessage(const QJsonObject& message);
  ChallengeDialog* challengeDialog() const { return _challenge; }
  // The online game opened by "match_found", while it is open.
  QWidget* onlineGame() const { return _game; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _build();
  QWidget* _buildPhone();
  QWidget* _buildDesktop();
  QWidget* _buildCard();
  QWidget* _buildBell();
  // "سجل المباريات", beside the bell.
  QWidget* _buildHistoryButton();
  void _refreshCard();
  void _refreshNav();
  void _onPulse(double progress);
  void _onProfileChanged();
  void _maybeAskGender();
  // `late`: the announcement came before this screen existed, and the game's first messages with it.
  void _onMatchFound(const QJsonObject& message, bool late = false);
  void _onChallenge(const QJsonObject& message);
  void _watchRoutes();

  AppSession* _session;
  int _selectedTab = 0;
  bool _inGame = false;
  bool _desktop = false;
  bool _built = false;
  bool _firstShown = false;
  bool _watchingRoutes = false;
  double _pulseValue = 0;
  QVariantAnimation _pulse;
  QPointer<GenderDialog> _genderDialog;
  QPointer<ChallengeDialog> _challenge;
  QPointer<QWidget> _game;

  QWidget* _page = nullptr;
  QWidget* _cardHolder = nullptr;
  QWidget* _navHolder = nullptr;
  QPointer<QWidget> _card;
  QPointer<QWidget> _nav;
  QPointer<ScaleEffect> _onlinePulse;
  QPointer<PlayTile> _onlineTile;
};
