#pragma once
// The update check of the home screen: once per appearance, after its first frame, ask the download
// server and offer a newer build in an UpdateDialog over the home screen.

class QWidget;
class UpdateService;

// Windows builds only; elsewhere it does nothing. Call it each time the home screen appears.
void scheduleUpdateCheck(QWidget* home);

// The same on every platform, with the service to ask (it is used once and deleted afterwards; the
// home screen owns it until then). Waits for the next paint of `home`, then checks.
void checkForUpdateAfterFirstFrame(QWidget* home, UpdateService* service);
