// Every app test process gets a data folder of its own, so records and unfinished games that one test
// (or an earlier run) leaves behind never reach another test's screens.
#include <QCoreApplication>
#include <QTemporaryDir>

namespace {
void isolateData() {
  static QTemporaryDir dir;
  if (dir.isValid()) qputenv("XDG_DATA_HOME", dir.path().toUtf8());
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(isolateData)
