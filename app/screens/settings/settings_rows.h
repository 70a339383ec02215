#pragma once
// Small building blocks of the settings and about pages: labels in the theme's text styles, icon labels
// and section headers.

#include <QLabel>
#include <QString>

QLabel* textLabel(const QString& text, double size, int weight, QRgb color, QWidget* parent);
QLabel* iconLabel(const QString& name, double size, QRgb color, QWidget* parent);
void setIcon(QLabel* label, const QString& name);
// A section header: gold lettering, size 16, at the start of the row (the right in Arabic).
QWidget* sectionHeader(const QString& text, QWidget* parent);
