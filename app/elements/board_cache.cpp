/*
 * Keeps rendered board pictures in a deque of per-size tables, ordered by last use, with the size
 * in use at the front. useSize picks the front entry, look-ups read only that entry, and they
 * return null when no size is held. Insertions create an entry with an empty size key if none
 * exists. A pointer returned by a look-up or insertion dies when an insertion empties its size,
 * when useSize evicts that size, or on clear, so callers copy what they need to keep.
 */
#include "board_cache.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

BoardCache& BoardCache::instance() {
  static BoardCache cache;
  return cache;
}

void BoardCache::useSize(const QString& sizeKey) {
  // Fast path: the size is already in use, so the order stays as it is.
  if (!_sizes.empty() && _sizes.front().sizeKey == sizeKey) return;
  for (auto it = _sizes.begin(); it != _sizes.end(); ++it) {
    if (it->sizeKey != sizeKey) continue;
    // The entry is moved out before erase, because erase invalidates the iterator. It is then
    // reinserted at the front so the back always holds the least recently used size.
    Layers layers = std::move(*it);
    _sizes.erase(it);
    _sizes.push_front(std::move(layers));
    return;
  }
  // A new size starts empty. Example with kSizes 2: [A, B] plus useSize(C) gives [C, A, B], and
  // the loop pops B, leaving [C, A].
  _sizes.push_front(Layers{sizeKey, {}, {}, {}});
  while (int(_sizes.size()) > kSizes) _sizes.pop_back();
}

bool BoardCache::holdsSize(const QString& sizeKey) const {
  for (const Layers& l : _sizes)
    if (l.sizeKey == sizeKey) return true;
  return false;
}

qsizetype BoardCache::bytes() const {
  qsizetype total = 0;
  for (const Layers& l : _sizes) {
    for (const QImage& img : l.backgrounds) total += img.sizeInBytes();
    for (const Sprite& s : l.sprites) total += s.image.sizeInBytes();
    for (const Halo& h : l.halos) total += h.image.sizeInBytes();
  }
  return total;
}

BoardCache::Layers& BoardCache::_current() {
  // Reached only when an insertion comes before any useSize; the entry then has an empty size key.
  if (_sizes.empty()) _sizes.push_front(Layers{});
  return _sizes.front();
}

const BoardCache::Layers* BoardCache::_currentOrNull() const {
  return _sizes.empty() ? nullptr : &_sizes.front();
}

void BoardCache::_makeRoom(Layers& layers) {
  // The whole size is wiped, not single entries. Example: once backgrounds, sprites and halos
  // together hold 1024, the next insertion clears all three tables and leaves just the new entry.
  if (layers.entries() < kEntriesPerSize) return;
  layers.backgrounds.clear();
  layers.sprites.clear();
  layers.halos.clear();
}

const QImage* BoardCache::background(const QString& key) const {
  const Layers* l = _currentOrNull();
  if (!l) return nullptr;
  const auto it = l->backgrounds.constFind(key);
  return it == l->backgrounds.cend() ? nullptr : &*it;
}

const QImage* BoardCache::insertBackground(const QString& key, QImage image) {
  Layers& l = _current();
  _makeRoom(l);
  // Inserting under an existing key replaces that value.
  return &*l.backgrounds.insert(key, std::move(image));
}

const BoardCache::Sprite* BoardCache::sprite(const QString& key) const {
  const Layers* l = _currentOrNull();
  if (!l) return nullptr;
  const auto it = l->sprites.constFind(key);
  return it == l->sprites.cend() ? nullptr : &*it;
}

const BoardCache::Sprite* BoardCache::insertSprite(const QString& key, Sprite sprite) {
  Layers& l = _current();
  _makeRoom(l);
  return &*l.sprites.insert(key, std::move(sprite));
}

const BoardCache::Halo* BoardCache::halo(const QString& key) const {
  const Layers* l = _currentOrNull();
  if (!l) return nullptr;
  const auto it = l->halos.constFind(key);
  return it == l->halos.cend() ? nullptr : &*it;
}

const BoardCache::Halo* BoardCache::insertHalo(const QString& key, Halo halo) {
  Layers& l = _current();
  _makeRoom(l);
  return &*l.halos.insert(key, std::move(halo));
}

void BoardCache::clear() {
  // Drops every size, and with it every image the cache held.
  _sizes.clear();
#if defined(__GLIBC__)
  // Freed pictures below glibc's mapping threshold stay in the heap; give the pages back now.
  malloc_trim(0);
#endif
}
