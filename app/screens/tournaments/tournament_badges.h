#pragma once
// The small pills of the tournament screens: the status chip, the kind badge (national and state
// tournaments only) and the tier badge (tiers other than free). Each is a rounded box filled and rimmed
// with its colour at its own opacities; without words it takes no room at all.

#include <QWidget>

#include "models/tournament.h"

class TournamentBadge : public QWidget {
  Q_OBJECT
 public:
  TournamentBadge(const tournament_text::Badge& badge, qreal fillOpacity, qreal borderOpacity,
                  QWidget* parent = nullptr);

  QString text() const { return _badge.text; }
  QColor colour() const { return _badge.colour; }
  bool isEmpty() const { return _badge.text.isEmpty(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  tournament_text::Badge _badge;
  qreal _fill;
  qreal _border;
};

// Fill 15 %, rim 60 %; empty for an unknown status.
class TournamentStatusChip : public TournamentBadge {
  Q_OBJECT
 public:
  explicit TournamentStatusChip(TournamentStatus state, QWidget* parent = nullptr);
};

// Fill 12 %, rim 45 %; empty for kinds other than "national" and "state".
class TournamentKindBadge : public TournamentBadge {
  Q_OBJECT
 public:
  explicit TournamentKindBadge(const Tournament& t, QWidget* parent = nullptr);
};

// Fill 16 %, rim 55 %; empty when the tournament has no tier.
class TournamentTierBadge : public TournamentBadge {
  Q_OBJECT
 public:
  explicit TournamentTierBadge(const Tournament& t, QWidget* parent = nullptr);
};
