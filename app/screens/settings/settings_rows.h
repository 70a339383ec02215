#pragma once
// Small building blocks of the settings and about pages: labels in the theme's text styles, icon labels
// and section headers.

#include <QLabel>
#include <QString>

#include "elements/outside_text.h"

// Our own texts: always plain text, so nothing put into one is ever read as markup.
QLabel* textLabel(const QString& text, double size, int weight, QRgb color, QWidget* parent);
// An empty label in the same style for text from other players or the server; fill it with
// setOutsideText or setName.
OutsideLabel* outsideLabel(double size, int weight, QRgb color, QWidget* parent,
                           OutsideLabel::Fit fit = OutsideLabel::Fit::Line);
QLabel* iconLabel(const QString& name, double size, QRgb color, QWidget* parent);
void setIcon(QLabel* label, const QString& name);
// A section header: gold lettering, size 16, at the start of the row (the right in Arabic).
QWidget* sectionHeader(const QString& text, QWidget* parent);
