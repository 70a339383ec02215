#pragma once
// The small pieces the profile's cards are made of: painted buttons (so that no character of a label is
// read as a mnemonic or markup), chips, the wrap they sit in, the rank bar and a wallet balance.

#include <QRgb>
#include <QString>

class QAbstractButton;
class QFrame;
class QVBoxLayout;
class QWidget;

namespace profile_parts {

// A column without margins on `content`.
QVBoxLayout* column(QWidget* content, int spacing = 10);

enum class Look {
  choice,  // a large box: gold once chosen, dark earth otherwise
  chip     // a pill: gold with night text when selected, bark at half opacity with sand text otherwise
};
// A tappable box with an optional icon and a label; its "selected" property tells how it is drawn.
QAbstractButton* choiceButton(const QString& icon, const QString& label, bool selected, Look look,
                              QWidget* parent);
// A pill on gold at the given opacities, laid out side by side from the leading edge.
QFrame* chip(const QString& objectName, double fillOpacity, double borderOpacity, QWidget* parent);
// A holder whose items wrap onto new lines (a FlowLayout).
QWidget* wrap(QWidget* parent);
// 8 high, rounded, filled to `fraction` in `color` from the leading edge over night at 60 %.
QWidget* rankProgressBar(double fraction, QRgb color, QWidget* parent);
// The full-width exchange button: gold while enabled, bark when not.
QAbstractButton* convertButton(const QString& label, QWidget* parent);
// One column of the wallet: an icon and a label over the balance (named `valueName`).
QWidget* walletBalance(const QString& icon, QRgb iconColor, const QString& label, qint64 value,
                       const QString& valueName, QWidget* parent);

}  // namespace profile_parts
