#pragma once
// The regional qualifiers of a national championship: the heading "تصفيات الولايات" with how many have a
// champion ("R / T متأهّل"), then one row per qualifier in the order received: the wilaya, its champion
// (or its status chip while it has none) and a chevron; a tap on a row opens that qualifier.

#include <QList>
#include <functional>

#include "elements/golden_frame.h"
#include "elements/kit_button.h"
#include "models/tournament.h"

class QualifierRow : public KitButton {
  Q_OBJECT
 public:
  QualifierRow(const StateQualifier& qualifier, QWidget* parent = nullptr);
  const StateQualifier& qualifier() const { return _q; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StateQualifier _q;
};

class QualifiersView : public GoldenFrame {
  Q_OBJECT
 public:
  // `open` receives the id of the qualifier tapped.
  QualifiersView(const QList<StateQualifier>& qualifiers, std::function<void(qint64)> open,
                 QWidget* parent = nullptr);

  // R, " / ", T and " متأهّل".
  static QString countText(const QList<StateQualifier>& qualifiers);
  QList<QualifierRow*> rows() const { return _rows; }

 private:
  QList<QualifierRow*> _rows;
};
