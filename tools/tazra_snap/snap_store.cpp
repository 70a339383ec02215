// `store`: the store with a sample wallet (2499 baraa, 20 oud) and a few items owned and equipped, on
// any of its tabs, optionally with the reveal of a new item over it.

#include <QJsonArray>
#include <QJsonObject>

#include "app.h"
#include "screens/store/store_screen.h"
#include "services/app_session.h"
#include "snap_registry.h"
#include "snap_session.h"

namespace {

// Checks --tab and --reveal before building anything, then loads a profile with the wallet and six
// owned items into the shared session and equips three of them. It builds the store and selects
// the tab. With --reveal it also sends a successful purchase of that item, so its reveal sits over
// the store.
QImage renderStore(const SnapRequest& req, QString* error) {
  const QString tab = req.value(QStringLiteral("tab"), QStringLiteral("stickSkin"));
  const std::optional<CosmeticType> type = cosmeticTypeFromName(tab);
  if (!type) {
    *error = QStringLiteral("--tab wants stickSkin, dungSkin, frame, boardTheme or room");
    return {};
  }
  const QString reveal = req.value(QStringLiteral("reveal"));
  if (req.has(QStringLiteral("reveal")) && !cosmeticById(reveal)) {
    *error = QStringLiteral("--reveal wants an item id of the catalogue");
    return {};
  }
  AppSession& session = snapSampleSession();
  const QJsonArray owned{"stick_atay", "stick_fire",  "dung_golden",
                         "frame_gold", "board_night", "room_sahara"};
  session.profile().handle(QJsonObject{{"type", "profile"},
                                       {"publicId", "TZ-SALEM1"},
                                       {"name", "سالم"},
                                       {"wallet", QJsonObject{{"baraa", 2499}, {"oud", 20}}},
                                       {"owned", owned}});
  session.setStickSkin(QStringLiteral("stick_fire"));
  session.setFrame(QStringLiteral("frame_gold"));
  session.setBoardTheme(QStringLiteral("board_night"));
  StoreScreen* screen = nullptr;
  // Captured by reference: `screen` is set only if TazraApp calls the factory before its
  // constructor returns, which the check below relies on.
  auto* app = new TazraApp([&] {
    screen = new StoreScreen(&session);
    return screen;
  });
  if (!screen) {
    *error = QStringLiteral("the store was not built");
    return {};
  }
  screen->selectType(*type);
  // The new owned list is a copy of the six with the revealed id appended, sent after the tab is
  // already selected.
  if (!reveal.isEmpty())
    session.profile().handle(QJsonObject{{"type", "profile_update"},
                                         {"reason", "buy"},
                                         {"status", "ok"},
                                         {"item", reveal},
                                         {"owned", QJsonArray(owned) << reveal}});
  // When the screen reports no reveal dialog, nothing is skipped.
  if (PurchaseReveal* dialog = screen->reveal()) dialog->skipEntry();
  return snapWidget(app, req);
}

const bool registered =
    registerSnap({QStringLiteral("store"),
                  QStringLiteral("  --tab T      stickSkin, dungSkin, frame, boardTheme or room (stickSkin)\n"
                                 "  --reveal ID  the reveal of a just-bought item over the store\n"),
                  renderStore});

}  // namespace
