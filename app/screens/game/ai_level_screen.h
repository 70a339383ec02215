#pragma once
// The strength chooser: "العب مع الكمبيوتر", a computer icon, the heading "اختر مستوى الصعوبة" and one
// tile per strength. A tile replaces the chooser by the game screen against the computer at that level,
// so leaving the game goes back to the home screen, not here.

#include <QWidget>
#include "elements/kit_button.h"

#include "ai.h"

class AiLevelTile : public KitButton {
  Q_OBJECT
 public:
  AiLevelTile(AiLevel level, QWidget* parent = nullptr);

  AiLevel level() const { return _level; }
  QString title() const;
  QString subtitle() const;
  QString iconName() const;

  QSize sizeHint() const override { return {420, 84}; }
  QSize minimumSizeHint() const override { return {240, 84}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AiLevel _level;
};

class AiLevelScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxContentWidth = 420;

  explicit AiLevelScreen(QWidget* parent = nullptr);

  AiLevelTile* tile(AiLevel level) const;
  // The scrolling body (its content is at most 420 wide).
  QWidget* content() const { return _content; }

 signals:
  // Emitted before the game screen replaces this one.
  void levelChosen(AiLevel level);

 private:
  void _choose(AiLevel level);

  QWidget* _content = nullptr;
  QList<AiLevelTile*> _tiles;
};

// The chooser pushed above `from` in its navigator (the home screen's "العب مع الكمبيوتر"); null outside
// the app shell.
AiLevelScreen* openAiLevelScreen(QWidget* from);
