#pragma once
// The watching view of the spectate screen: the title bar, player 2's bar, the board, player 1's bar, the
// series bar, the turn line, and over them the passing line, the away banner, flying reactions, gift
// bursts and the end overlay. It only shows what the screen hands it; the board takes no taps.

#include <QWidget>
#include <optional>

#include "game_controller.h"

class BarIconButton;
class BoardArea;
class FlightLayer;
class FloatBubble;
class GiftBurst;
class PlayerAvatar;
class PlayerBar;
class QPushButton;
class SeriesBar;
class StatusBanner;
class TurnIndicator;
struct GiftItem;
struct WatchedGame;

// The dimmed cover over a finished game: the result in a panel and "مباريات أخرى".
class SpectateEndOverlay : public QWidget {
  Q_OBJECT
 public:
  explicit SpectateEndOverlay(QWidget* parent);

  // Shown as given: names in it were cleaned by the caller.
  void setText(const QString& text);
  QString text() const { return _text; }
  QPushButton* moreButton() const { return _more; }

 signals:
  void moreGames();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRect _panel() const;

  QString _text;
  QPushButton* _more = nullptr;
};

class SpectateWatchView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTitleHeight = 56;
  static constexpr int kBarHeight = 50;
  static constexpr int kTurnHeight = 40;
  static constexpr int kSeriesHeight = 36;
  static constexpr int kMaxColumn = 560;

  explicit SpectateWatchView(QWidget* parent = nullptr);

  // The whole picture of the watched game; `boardTheme` is the local player's own.
  void showGame(const WatchedGame& game, const GameController& controller, const QString& boardTheme);
  void setBubble(const std::optional<QString>& line);
  void setEnd(const std::optional<QString>& text);
  // The banner over the board; empty hides it.
  void setStatus(const QString& text);
  // A reaction rising from the bar of `player` (1 or 2), or from the board's foot when unknown.
  void flyReaction(const QString& emoji, int player);
  void showGift(const QString& from, const GiftItem& item);

  PlayerBar* topBar() const { return _top; }
  PlayerBar* bottomBar() const { return _bottom; }
  BoardArea* boardArea() const { return _board; }
  SeriesBar* seriesBar() const { return _series; }
  TurnIndicator* turnLine() const { return _turn; }
  FloatBubble* floatBubble() const { return _float; }
  StatusBanner* statusBanner() const { return _status; }
  SpectateEndOverlay* endOverlay() const { return _end; }
  BarIconButton* backButton() const { return _back; }

 signals:
  void backRequested();
  void moreGames();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _layout();
  void _placeOverlays();

  std::optional<QString> _room;
  bool _seriesShown = false;
  QString _avatarKey[2];
  BarIconButton* _back = nullptr;
  PlayerBar* _top = nullptr;
  PlayerBar* _bottom = nullptr;
  BoardArea* _board = nullptr;
  SeriesBar* _series = nullptr;
  TurnIndicator* _turn = nullptr;
  FloatBubble* _float = nullptr;
  StatusBanner* _status = nullptr;
  FlightLayer* _flights = nullptr;
  GiftBurst* _burst = nullptr;
  SpectateEndOverlay* _end = nullptr;
};
