#pragma once
// The centre's noticeboard as the server publishes it: promotional banners, live and upcoming events with
// their reward multiplier, and news items.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct NewsItem {
  QString title;
  QString body;
  QString kind;  // "announcement", "update", "maintenance", "event" or "news"
  std::optional<QString> imageUrl;
  bool pinned = false;

  static std::optional<NewsItem> fromJson(const QJsonObject& o);
};

struct PromoBanner {
  QString title;
  std::optional<QString> imageUrl;

  static std::optional<PromoBanner> fromJson(const QJsonObject& o);
};

struct LiveEvent {
  QString title;
  QString body;
  QString kind;  // "double_baraa", "ramadan", "national_day", "weekend" or another
  int multiplier = 1;
  qint64 startsAt = 0;  // milliseconds since the epoch
  qint64 endsAt = 0;

  // Started and not yet over at `now` (milliseconds since the epoch).
  bool isLive(qint64 now) const { return startsAt <= now && now < endsAt; }

  static std::optional<LiveEvent> fromJson(const QJsonObject& o);
};

struct CenterSnapshot {
  QList<NewsItem> news;
  QList<PromoBanner> banners;
  QList<LiveEvent> events;

  bool isEmpty() const { return news.isEmpty() && banners.isEmpty() && events.isEmpty(); }

  // The "center" message; none when a list member is not a list or a record in one is malformed.
  static std::optional<CenterSnapshot> fromJson(const QJsonObject& message);
  // A remaining time as the countdowns read it: "لحظات", "<s> ث", "<m> د و <s> ث", "<h> س و <m> د" or
  // "<d> ي و <h> س".
  static QString durationText(qint64 ms);
};
