#pragma once
// The easing curves of the online game's effects, on 0..1.

#include <QEasingCurve>
#include <algorithm>
#include <cmath>

namespace fx_easing {

inline double clamp01(double t) {
  return std::clamp(t, 0.0, 1.0);
}

// Slow at both ends, a cubic on each half.
inline double inOutCubic(double t) {
  t = clamp01(t);
  return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

// Overshoots the end a little and settles back.
inline double outBack(double t) {
  constexpr double c1 = 1.70158;
  constexpr double c3 = c1 + 1;
  const double u = clamp01(t) - 1;
  return 1 + c3 * u * u * u + c1 * u * u;
}

// The usual ease-out: the cubic Bézier (0, 0), (0.58, 1) to (1, 1).
inline double out(double t) {
  static const QEasingCurve curve = [] {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return c;
  }();
  return curve.valueForProgress(clamp01(t));
}

}  // namespace fx_easing
