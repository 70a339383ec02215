#pragma once
// "قاعة المشاهير": the tournament champions as the server compiles them. Asked for once on opening; every
// answer replaces what is shown, a malformed one is ignored.

#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "models/hall_of_fame.h"

class AppSession;
class OnlineService;
class QStackedLayout;
class QVBoxLayout;

class HallOfFameScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 460;

  explicit HallOfFameScreen(OnlineService* online, QWidget* parent = nullptr);

  // None until the first well-formed "hall".
  const std::optional<HallOfFame>& hall() const { return _hall; }
  // One server message, as the screen's subscription receives it.
  void handleMessage(const QJsonObject& message);

 private:
  void _show();
  QWidget* _nationalCard(const ChampionEntry& champion);
  QWidget* _section(const QString& heading, const QString& name, const QList<QWidget*>& rows);
  QWidget* _row(const QString& mark, const QString& name, const QString& trailing);

  QPointer<OnlineService> _online;
  std::optional<HallOfFame> _hall;
  QStackedLayout* _area = nullptr;  // progress, empty state, the column
  QWidget* _column = nullptr;
  QVBoxLayout* _columnLayout = nullptr;
};

// Pushes the hall on the navigator holding `from`; null outside the app shell.
HallOfFameScreen* openHallOfFameScreen(QWidget* from, AppSession* session = nullptr);
