/*
 * Helpers that create theme-styled labels parented to the given widget. Text is set as plain text,
 * colour goes through the palette's WindowText role, and icon labels show a material icon glyph in
 * the icon font.
 */
#include "settings_rows.h"

#include "elements/gold_text.h"
#include "theme.h"

namespace {

void style(QLabel* label, double size, int weight, QRgb color) {
  label->setFont(cairoFont(size, weight));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, argb(color));
  label->setPalette(pal);
}

}  // namespace

QLabel* textLabel(const QString& text, double size, int weight, QRgb color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  style(label, size, weight, color);
  return label;
}

OutsideLabel* outsideLabel(double size, int weight, QRgb color, QWidget* parent, OutsideLabel::Fit fit) {
  auto* label = new OutsideLabel(fit, parent);
  style(label, size, weight, color);
  return label;
}

QLabel* iconLabel(const QString& name, double size, QRgb color, QWidget* parent) {
  // iconFont replaces the Cairo font that textLabel set. The fixed box is the glyph size plus 6,
  // so a size of 26 gives a 32 by 32 label.
  auto* label = textLabel(materialIcon(name), size, 400, color, parent);
  label->setFont(iconFont(size));
  label->setAlignment(Qt::AlignCenter);
  label->setFixedSize(int(size) + 6, int(size) + 6);
  return label;
}

void setIcon(QLabel* label, const QString& name) {
  label->setText(materialIcon(name));
}

QWidget* sectionHeader(const QString& text, QWidget* parent) {
  GoldTextStyle style;
  style.fontSize = 16;
  style.alignment =
      Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;  // the right edge, whatever the direction
  return new GoldText(text, style, parent);
}
