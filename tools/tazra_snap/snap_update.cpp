// `update`: the update offer over the page background, as offered, downloading, or after a failure.

#include "elements/desert_background.h"
#include "screens/update/update_dialog.h"
#include "snap_registry.h"

namespace {

// Checks the options first, then builds the sample update info, the page and the dialog, and puts
// the dialog into the chosen state. On bad input it sets *error and returns a null QImage, which
// main reports with exit status 2.
QImage renderUpdate(const SnapRequest& req, QString* error) {
  const QString state = req.value(QStringLiteral("state"), QStringLiteral("offer"));
  bool ok = true;
  // The percent defaults to 40 and is only used in the downloading state, where it is turned into
  // a fraction.
  const int percent = req.intValue(QStringLiteral("percent"), 40, 0, 100, &ok);
  if (!ok) {
    *error = QStringLiteral("--percent wants 0..100");
    return {};
  }
  if (state != u"offer" && state != u"downloading" && state != u"starting" && state != u"error") {
    *error = QStringLiteral("--state wants offer, starting, downloading or error");
    return {};
  }
  UpdateInfo info;
  info.version = req.value(QStringLiteral("version"), QStringLiteral("1.2.0"));
  info.notes =
      req.value(QStringLiteral("notes"),
                QStringLiteral("لوحات جديدة للعبة، وتحسين سرعة الحاسوب في المستوى الصعب، وإصلاحات في "
                               "اللعب عبر الإنترنت."));
  info.url = QStringLiteral("https://localhost/downloads/tazra/tazra-setup-1.2.0.exe");
  // The dialog is a child of the page, so rendering the page draws the dialog over the background.
  auto* page = new DesertBackground;
  page->resize(req.size);
  auto* dialog = new UpdateDialog(info, page);
  // 40 percent becomes 0.4. The "starting" state passes no fraction, which gives progress without
  // a known amount.
  if (state == u"downloading") dialog->showDownloading(percent / 100.0);
  if (state == u"starting") dialog->showDownloading(std::nullopt);
  if (state == u"error") dialog->showError(QStringLiteral("HTTP 404"));
  return snapWidget(page, req);
}

// Registration happens while this static is initialized, so the picture is in snapRegistry before
// main reads the arguments.
const bool registered = registerSnap(
    {QStringLiteral("update"),
     QStringLiteral(
         "  --state offer|starting|downloading|error  (offer)\n"
         "  --percent N     progress while downloading (40)\n"
         "  --version V, --notes TEXT   the offer (1.2.0, sample notes; --notes \"\" for the default)\n"),
     renderUpdate});

}  // namespace
