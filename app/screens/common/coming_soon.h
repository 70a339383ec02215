#pragma once
// A link whose screen has not been built yet says so in a short notice rather than doing nothing.

#include <QString>

class QWidget;

// "<what> — قريباً".
QString comingSoonText(const QString& what);
// Shows it in the app's notice area (nothing outside the app shell).
void showComingSoon(QWidget* from, const QString& what);
