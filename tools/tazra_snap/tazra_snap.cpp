// tazra_snap NAME --out FILE.png [--size WxH] [--dpr N] [options]: renders a registered picture offscreen.

#include <QApplication>
#include <QImage>
#include <QRegularExpression>
#include <cstdio>

#include "app.h"
#include "error_view.h"
#include "snap_registry.h"

namespace {

// Each picture's options text ends with its own newline, so only the name line gets one here.
void printHelp(FILE* out) {
  std::fprintf(out,
               "usage: tazra_snap NAME --out FILE.png [--size WxH] [--dpr N] [options]\n"
               "       tazra_snap --list\n\n"
               "Renders a screen or element offscreen to a PNG of W×N by H×N device pixels\n"
               "(default size 1280x720, dpr 1; sizes 1..8192 logical pixels, dpr 0.5..4).\n\n"
               "Pictures and their options:\n");
  for (const auto& [name, pic] : snapRegistry())
    std::fprintf(out, "%s\n%s", qUtf8Printable(name), qUtf8Printable(pic.options));
  std::fprintf(out, "\nExit status: 0 on success, 1 when the file cannot be written, 2 on bad input.\n");
}

// Every input error goes through here, so bad input always gives exit status 2.
int fail(const QString& message) {
  std::fprintf(stderr, "tazra_snap: %s\n", qUtf8Printable(message));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Offscreen unless the caller chose a platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TazraApp::applyToApplication();
  installErrorView();

  QStringList args = app.arguments().mid(1);
  // Running with no arguments counts as misuse: the help goes to stderr with status 2. Asking for
  // help sends it to stdout with status 0.
  if (args.isEmpty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    printHelp(args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? 2 : 0;
  }
  if (args[0] == "--list") {
    for (const auto& [name, pic] : snapRegistry()) std::printf("%s\n", qUtf8Printable(name));
    return 0;
  }
  // The picture name must come first, and everything after it is parsed as options.
  const QString name = args.takeFirst();
  const auto it = snapRegistry().find(name);
  if (it == snapRegistry().end())
    return fail(QStringLiteral("unknown picture \"%1\" (see --list)").arg(name));

  SnapRequest request;
  QString out;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (!a.startsWith(QLatin1String("--")) || a.size() < 3)
      return fail(QStringLiteral("unexpected argument \"%1\"").arg(a));
    // A token that does not start with "--" is taken as the value. Otherwise the flag gets an
    // empty value, so "--notes --state error" leaves notes empty.
    const bool hasValue = i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"));
    const QString value = hasValue ? args[++i] : QString();
    const QString key = a.mid(2);
    if (key == QLatin1String("out")) {
      out = value;
    } else if (key == QLatin1String("size")) {
      static const QRegularExpression re(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
      const auto m = re.match(value);
      // The pattern allows up to five digits, and the range check then rejects values such as
      // 99999x1.
      const int w = m.hasMatch() ? m.captured(1).toInt() : 0, h = m.hasMatch() ? m.captured(2).toInt() : 0;
      if (w < 1 || h < 1 || w > 8192 || h > 8192)
        return fail(QStringLiteral("--size wants WxH, e.g. 1280x720"));
      request.size = {w, h};
    } else if (key == QLatin1String("dpr")) {
      bool ok = false;
      request.dpr = value.toDouble(&ok);
      if (!ok || request.dpr < 0.5 || request.dpr > 4)
        return fail(QStringLiteral("--dpr wants a number 0.5..4"));
    } else {
      // Unrecognised keys are not rejected here; they are stored for the picture's renderer to
      // read.
      request.options.insert(key, value);
    }
  }
  if (out.isEmpty()) return fail(QStringLiteral("--out FILE.png is required"));
  // The device-pixel area is computed in double. At 8192x8192, dpr 2 gives exactly 16384² and
  // passes, while dpr 4 gives 32768² and is refused.
  if (request.size.width() * request.dpr * request.size.height() * request.dpr > 16384.0 * 16384.0)
    return fail(QStringLiteral("the picture would be too large"));

  QString error;
  const QImage image = it->second.render(request, &error);
  // A renderer may return a null image without setting an error, so a generic message is used in
  // that case.
  if (image.isNull())
    return fail(error.isEmpty() ? QStringLiteral("%1 could not be rendered").arg(name) : error);
  if (!image.save(out, "PNG")) {
    std::fprintf(stderr, "tazra_snap: cannot write %s\n", qUtf8Printable(out));
    // A file that cannot be written gives status 1, which keeps it apart from bad input (status
    // 2).
    return 1;
  }
  return 0;
}
