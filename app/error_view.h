#pragma once
// What takes a screen's place when building it throws: the error, and the head of its stack trace.

#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <stdexcept>

// An error that remembers the stack where it was raised; any other exception gets the stack of the guard
// that caught it.
class TazraError : public std::runtime_error {
 public:
  explicit TazraError(const std::string& what);
  const QString& stackTrace() const { return _stack; }

 private:
  QString _stack;
};

// The current call stack, one frame a line ("#3 RootGate::_decide() (/path/app.so)"), innermost first,
// without the frames of this function and the `skip` callers above it.
QString captureStackTrace(int skip = 0);
// The object file (the game library, or the program it is linked into) holding the app's own code: its
// frames carry this path.
QString appCodePath();

class ErrorView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxDetailLines = 12;

  ErrorView(const QString& error, const QString& stackTrace, QWidget* parent = nullptr);

  // The first 4 lines of the trace that point into the app's own code (they contain `ownPrefix`), or the
  // first 4 lines when none does; empty without a trace.
  static QString _stackHead(const QString& stackTrace, const QString& ownPrefix);
  // The details text: the error, a line break, then the stack head.
  QString details() const { return _details; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _details;
};

// Builds a view in place of a failing one; installed once by the entry point for the whole process.
using ErrorViewBuilder = std::function<QWidget*(const QString& error, const QString& stackTrace)>;
void setErrorViewBuilder(ErrorViewBuilder builder);
void installErrorView();

// Runs `build`; an exception (or a null result) gives the installed error view instead.
QWidget* guardedBuild(const std::function<QWidget*()>& build);
