#pragma once
// "المتجر", the third main section: every cosmetic of the current catalogue by type, bought from the
// server with baraa or oud and equipped here. The wallet and what is owned are the profile mirror's; what
// is equipped is the local identity's. The screen redraws on every change of either, and takes the
// purchase answers ("buy" events) while it is in front: a reveal of the new item, or a notice.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "models/cosmetics.h"
#include "screens/store/purchase_reveal.h"

class AppSession;
class Identity;
class QLabel;
class QScrollArea;
class StoreCard;
class StoreGrid;
class StoreTab;

class StoreScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSection = 2;
  static constexpr int kNoticeMs = 2000;
  // The grid: tiles at most this wide, this far apart, this wide for their height.
  static constexpr int kMaxTileWidth = 200;
  static constexpr int kTileGap = 14;
  static constexpr double kTileRatio = 0.78;

  // `session` defaults to the process's session. Opening the screen asks the server for the profile.
  explicit StoreScreen(AppSession* session = nullptr, QWidget* parent = nullptr);

  // The tabs' types, in their order, and their labels.
  static QList<CosmeticType> tabTypes();
  static QString tabLabel(CosmeticType type);
  // The id worn for a type: the identity's, or the type's default; empty for rooms, never worn.
  static QString equippedId(const Identity* identity, CosmeticType type);

  CosmeticType currentType() const { return _type; }
  void selectType(CosmeticType type);
  // The cards of the current tab, in catalogue order.
  QList<StoreCard*> cards() const;
  StoreCard* card(const QString& id) const;
  QLabel* baraaChip() const { return _baraa; }
  QLabel* oudChip() const { return _oud; }
  PurchaseReveal* reveal() const { return _reveal; }

  // What the cards' buttons do.
  void equip(const CosmeticItem& item);
  void buy(const CosmeticItem& item);

 private:
  bool _isTop() const;
  bool _owned(const CosmeticItem& item) const;
  void _rebuild();
  void _onProfileChanged();
  QImage _avatar() const;

  AppSession* _session;
  CosmeticType _type = CosmeticType::stickSkin;
  QList<StoreTab*> _tabs;
  QScrollArea* _tabScroll = nullptr;
  StoreGrid* _grid = nullptr;
  QLabel* _baraa = nullptr;
  QLabel* _oud = nullptr;
  QPointer<PurchaseReveal> _reveal;
};

// Pushes the store on the navigator holding `from`; null outside the app shell.
StoreScreen* openStoreScreen(QWidget* from, AppSession* session = nullptr);
