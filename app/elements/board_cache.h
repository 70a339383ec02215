#pragma once
// The board's rendered layers kept between frames: the surface with its lines and nodes, the piece
// sprites and the blurred halos. Everything in it belongs to one board size (side and device scale); only
// the two sizes used last are kept, since a window being resized passes through many sizes and comes back
// to none of them. The game screen empties it when it closes.

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <deque>

class BoardCache {
 public:
  struct Sprite {
    QImage image;
    QPoint offset;  // image corner relative to the whole device pixel of the piece's centre
  };
  struct Halo {
    QImage image;
    QPointF offset;  // from the shape's bounding-box corner to the image's corner
  };

  static BoardCache& instance();

  // Makes `sizeKey` the size that the look-ups and insertions below are for; a third size drops the one
  // used least recently, with everything rendered for it.
  void useSize(const QString& sizeKey);

  const QImage* background(const QString& key) const;
  const QImage* insertBackground(const QString& key, QImage image);
  const Sprite* sprite(const QString& key) const;
  const Sprite* insertSprite(const QString& key, Sprite sprite);
  const Halo* halo(const QString& key) const;
  const Halo* insertHalo(const QString& key, Halo halo);

  // Frees everything, handing the memory back to the system where it can.
  void clear();

  int sizesHeld() const { return static_cast<int>(_sizes.size()); }
  bool holdsSize(const QString& sizeKey) const;
  qsizetype bytes() const;

  static constexpr int kSizes = 2;
  // A bound on one size's entries however many looks pass through it (skins, themes, quarter offsets).
  static constexpr int kEntriesPerSize = 1024;

 private:
  struct Layers {
    QString sizeKey;
    QHash<QString, QImage> backgrounds;
    QHash<QString, Sprite> sprites;
    QHash<QString, Halo> halos;
    int entries() const { return int(backgrounds.size() + sprites.size() + halos.size()); }
  };
  Layers& _current();
  const Layers* _currentOrNull() const;
  void _makeRoom(Layers& layers);

  std::deque<Layers> _sizes;  // the size in use first
};
