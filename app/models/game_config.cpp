/*
 * Builds a GameConfig for each of the three modes. The two local factories set only the mode and,
 * against the computer, the AI level and side. fromMatchFound reads a "match_found" message. It
 * reads the opponent's text members leniently, and readInt checks the three integer members
 * against their ranges. The `bad` lambda reports the first member that fails through `error`.
 */
#include "game_config.h"

#include <limits>

#include "json_read.h"

namespace {

// An integer member within [minimum, maximum]; `fallback` when absent or null.
bool readInt(const QJsonObject& o, const QString& key, int fallback, int minimum, int maximum, int& out) {
  // The fallback is passed through so that an absent member yields it. The range check comes
  // before the cast, so static_cast never narrows an out-of-range qint64.
  const std::optional<qint64> value = json_read::integer(o, key, fallback);
  // For yourPlayer, 3 fails and an absent member gives 1, which passes.
  if (!value || *value < minimum || *value > maximum) return false;
  out = static_cast<int>(*value);
  return true;
}

}  // namespace

GameConfig GameConfig::vsComputer(AiLevel level) {
  GameConfig config(GameMode::humanVsComputer);
  config.aiLevel = level;
  // The local player takes side 1, opposite aiPlayer's default of 2.
  config.yourPlayer = 1;
  return config;
}

GameConfig GameConfig::twoPlayers() {
  return GameConfig(GameMode::humanVsHuman);
}

std::optional<GameConfig> GameConfig::fromMatchFound(const QJsonObject& message, OnlineService* online,
                                                     QString* error) {
  // `error` may be null; it is written only on failure, naming the first member that failed.
  auto bad = [error](const QString& member) -> std::optional<GameConfig> {
    if (error) *error = QStringLiteral("match_found: bad \"%1\"").arg(member);
    return std::nullopt;
  };
  GameConfig config(GameMode::online);
  config.online = online;
  config.aiLevel = AiLevel::medium;
  config.aiPlayer = 2;

  // Text members go through their string form; only numbers and the opponent object have a wrong type.
  const QJsonValue opponentValue = message.value(QLatin1String("opponent"));
  // An absent or null opponent becomes an empty object below, so every opponent member takes its
  // fallback.
  if (!json_read::isAbsent(opponentValue) && !opponentValue.isObject())
    return bad(QStringLiteral("opponent"));
  const QJsonObject opponent = opponentValue.toObject();
  // The fallback is the field's current value, which is the struct default.
  config.opponentName = json_read::text(opponent, QStringLiteral("name"), config.opponentName);
  config.opponentPublicId = json_read::optionalText(opponent, QStringLiteral("publicId"), false);
  config.opponentAvatar = json_read::optionalText(opponent, QStringLiteral("avatar"), false);
  config.opponentTitle = json_read::optionalText(opponent, QStringLiteral("title"), false);
  config.opponentGender = json_read::optionalText(opponent, QStringLiteral("gender"), false);
  config.opponentSkin = json_read::optionalText(opponent, QStringLiteral("skin"), false);
  config.opponentFrame = json_read::optionalText(opponent, QStringLiteral("frame"), false);

  constexpr int kMaxInt = std::numeric_limits<int>::max();
  // The three integers are checked in this order, so a message with several bad members reports
  // yourPlayer first.
  if (!readInt(message, QStringLiteral("yourPlayer"), 1, 1, 2, config.yourPlayer))
    return bad(QStringLiteral("yourPlayer"));
  if (!readInt(message, QStringLiteral("rounds"), 1, 1, kMaxInt, config.rounds))
    return bad(QStringLiteral("rounds"));
  if (!readInt(message, QStringLiteral("secondsPerMove"), 0, 0, kMaxInt, config.secondsPerMove))
    return bad(QStringLiteral("secondsPerMove"));

  // Only a JSON true counts; "true" as text or 1 does not.
  config.youStart = json_read::flag(message, QStringLiteral("youStart"));
  // Like youStart, ranked is true only for a JSON true.
  config.ranked = json_read::flag(message, QStringLiteral("ranked"));
  config.room = json_read::optionalText(message, QStringLiteral("room"), false);
  config.gameId = json_read::optionalText(message, QStringLiteral("gameId"), false);
  return config;
}
