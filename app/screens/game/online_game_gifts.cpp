// Sending gifts from the online game screen: the gifts bar, the balance check before a priced gift, and
// the gift of oud with its question. The wallet is the server's: it answers with the new balances.
#include <QLayout>

#include "game_controls.h"
#include "models/gifts.h"
#include "online_fx/gift_bar.h"
#include "online_fx/gift_burst.h"
#include "online_fx/oud_gift_dialog.h"
#include "online_game_screen.h"
#include "screens/auth/require_account.h"
#include "services/app_session.h"
#include "services/online_service.h"

namespace {
const QString kYou = QStringLiteral("أنت");
}  // namespace

void OnlineGameScreen::_buildGiftBar(QLayout* column) {
  _giftBar = new GiftBar(extrasHost());
  _giftBar->hide();
  column->addWidget(_giftBar);
  column->setAlignment(_giftBar, Qt::AlignHCenter);
  connect(_giftBar, &GiftBar::picked, this, &OnlineGameScreen::_pickGift);
  connect(_giftBar, &GiftBar::oudPicked, this, &OnlineGameScreen::_pickOudGift);
}

void OnlineGameScreen::_toggleGifts() {
  if (_onlineEnded && !_showGifts) return;
  _showGifts = !_showGifts;
  // At most one of the two bars is open.
  if (_showGifts) _showReactions = false;
  _updateExtras();
}

void OnlineGameScreen::_pickGift(const QString& giftId) {
  const std::optional<GiftItem> item = giftById(giftId);
  if (!item) return;
  if (!item->isFree()) {
    const ProfileState& wallet = _session->profile();
    const qint64 held = item->oud ? wallet.oud() : wallet.baraa();
    if (held < item->price) {
      floatMessage(QStringLiteral("رصيدك من ") +
                   (item->oud ? QStringLiteral("العود") : QStringLiteral("البعرة")) +
                   QStringLiteral(" لا يكفي"));
      return;
    }
  }
  _online().sendGift(item->id);
  _flyEmoji(item->emoji, true, kGiftSize, [this, gift = *item] { _showGift(kYou, gift); });
  _showGifts = false;
  _updateExtras();
}

void OnlineGameScreen::_pickOudGift() {
  const auto& pid = config().opponentPublicId;
  if (!pid || pid->isEmpty()) {
    floatMessage(QStringLiteral("إهداء العيدان للاعب حقيقي فقط"));
    return;
  }
  // Oud moves between accounts only: a guest is asked to sign in first.
  requireAccount(
      this, QStringLiteral("إهداء العيدان"),
      [this](bool ok) {
        if (ok && !isClosed() && !_onlineEnded) _askOudAmount();
      },
      _session);
}

void OnlineGameScreen::_askOudAmount() {
  if (_oudDialog) _oudDialog->close();
  _oudDialog = new OudGiftDialog(_session->profile().oud(), this);
  connect(_oudDialog, &OudGiftDialog::confirmed, this, &OnlineGameScreen::_giveOud);
}

void OnlineGameScreen::_giveOud(qint64 amount) {
  if (isClosed() || _onlineEnded) return;
  _online().sendGiftOud(amount);
  _showGifts = false;
  _updateExtras();
  const GiftItem item = oudGiftItem(amount);
  _flyEmoji(item.emoji, true, kGiftSize, [this, item] { _showGift(kYou, item); });
}
