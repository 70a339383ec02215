#pragma once
// The application view: theme, Arabic locale, right-to-left direction, the one notice area every service
// reaches through rootMessengerKey(), and the wrapper every screen passes through (a phone-width column on
// windows too wide for a phone layout and too narrow for the desktop one).

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

#include "messenger.h"

class Navigator;
class NotificationToaster;

// True when a window of this logical size gets the desktop layout: w >= 900 and w >= 1.15 h.
bool isDesktopLayout(QSizeF windowSize);
// The same for a widget: the size the app shell tells its screens (the 640-wide column or the window).
bool isDesktopLayout(const QWidget* context);
// The logical screen size the app shell tells the widget's screen; the widget's window size outside it.
QSize mediaSizeOf(const QWidget* context);

// The notice area of TazraApp, reachable from outside any screen (the notification toaster, services).
class MessengerKey {
 public:
  Messenger* currentState() const { return _state.data(); }
  void attach(Messenger* messenger) { _state = messenger; }

 private:
  QPointer<Messenger> _state;
};
// Created on first use; lives as long as the process.
MessengerKey& rootMessengerKey();

class TazraApp : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPhoneColumnWidth = 640;
  static constexpr int kPhoneColumnThreshold = 680;

  // The app with RootGate as its first screen.
  explicit TazraApp(QWidget* parent = nullptr);
  // The app with another first screen (tools and tests).
  explicit TazraApp(const std::function<QWidget*()>& home, QWidget* parent = nullptr);

  // Where the screens go inside a window of `window` logical pixels: the whole window, or a centred
  // 640-wide column as high as the window.
  static QRect contentRect(QSize window);
  // Theme, font, locale, direction and the toolkit's own Arabic texts for the whole process. Idempotent.
  static void applyToApplication();

  Navigator* navigator() const { return _navigator; }
  Messenger* messenger() const { return _messenger; }
  // Announces pushed notifications of the session over every screen.
  NotificationToaster* toaster() const { return _toaster; }
  // The widget the screens live in (the column or the whole window).
  QWidget* contentHost() const { return _content; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Escape with the keyboard on the window itself (no screen holds it) still goes back.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void _layoutContent();

  QWidget* _content = nullptr;
  Navigator* _navigator = nullptr;
  Messenger* _messenger = nullptr;
  NotificationToaster* _toaster = nullptr;
};
