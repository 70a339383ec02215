#pragma once
// Short notices from any screen, in the notice area of the window the screen is in; and what a link says
// while the screen it leads to has not been built: a notice rather than nothing.

#include <QString>

class Messenger;
class QWidget;

// The notice area of the app shell holding `from` (the process's one when `from` is outside a shell).
Messenger* noticesFor(const QWidget* from);
// A short notice at the bottom of that window; nothing without one.
void showNotice(const QWidget* from, const QString& text, int durationMs);

// "قريباً — <what>".
QString comingSoonText(const QString& what);
void showComingSoon(const QWidget* from, const QString& what);
