/*
 * Turns a parsed tile map into nodes and draws its tile layers. TMXTiledMap adds one TMXLayer
 * child per layer and holds the object groups beside them for lookup by name. On its first draw a
 * layer converts its tile numbers into quads in its own coordinates, grouped by texture into runs.
 * Each draw then moves those quads by the node's transform, gives them the current colour and
 * passes on the ones that touch the frame. Map rows count downwards and node coordinates upwards,
 * so y is turned over on the way.
 */
#include "engine/tmx/TMXTiledMap.h"

#include <algorithm>
#include <map>

#include "engine/render/TextureCache.h"

#include <cmath>

namespace eng {

// --- TMXLayer -----------------------------------------------------------------------------

TMXLayer* TMXLayer::create(TmxMapInfo* map, size_t layerIndex) {
  auto* layer = new TMXLayer();
  // A layer that fails to initialise has not been autoreleased yet, so it is deleted directly.
  if (!layer->initWithMap(map, layerIndex)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool TMXLayer::initWithMap(TmxMapInfo* map, size_t layerIndex) {
  if (!map || layerIndex >= map->getLayers().size() || !Node::init()) return false;
  _map = map;
  // Points into the map's own layer list, so that list must neither be resized nor go away while
  // the layer is in use.
  _info = &map->getLayers()[layerIndex];
  setName(_info->name);
  setVisible(_info->visible);
  // Clamped first, because a value outside 0 to 1 would not fit the byte; 0.5 gives 127.5, which
  // rounds to 128.
  setOpacity(static_cast<uint8_t>(std::lround(clampf(_info->opacity, 0, 1) * 255.0f)));
  // Layer offsets in the map count y downwards, nodes count it upwards: an offset of (4, 10)
  // becomes the position (4, -10).
  setPosition(Vec2(_info->offset.x, -_info->offset.y));
  setContentSize(Size(static_cast<float>(_info->width) * map->getTileSize().width,
                      static_cast<float>(_info->height) * map->getTileSize().height));
  return true;
}

// Coordinates outside the layer give 0, the same as an empty cell, with flags cleared as well.
uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoord, uint32_t* flags) const {
  if (flags) *flags = 0;
  if (!(tileCoord.x >= 0 && tileCoord.y >= 0)) return 0;  // also refuses NaN
  if (tileCoord.x >= static_cast<float>(_info->width) ||
      tileCoord.y >= static_cast<float>(_info->height)) {
    return 0;
  }
  // Fractions are cut off, so (2.9, 1.2) means column 2, row 1. Tiles are stored row by row; with
  // a width of 10 that is index 1 * 10 + 2 = 12.
  size_t col = static_cast<size_t>(tileCoord.x), row = static_cast<size_t>(tileCoord.y);
  uint32_t raw = _info->tiles[row * static_cast<size_t>(_info->width) + col];
  if (flags) *flags = tmxFlags(raw);
  return tmxGid(raw);
}

// Gives the bottom-left corner of the cell. With 10 rows of 32 by 32 tiles, (2, 0) in the top row
// gives (64, (10 - 1 - 0) * 32) = (64, 288).
Vec2 TMXLayer::getPositionAt(const Vec2& tileCoord) const {
  Size ts = _map->getTileSize();
  return {tileCoord.x * ts.width, (static_cast<float>(_info->height) - 1 - tileCoord.y) * ts.height};
}

// --- TMXObjectGroup -------------------------------------------------------------------------

TMXObjectGroup* TMXObjectGroup::create(TmxMapInfo* map, size_t groupIndex) {
  if (!map || groupIndex >= map->getObjectGroups().size()) return nullptr;
  auto* group = new TMXObjectGroup();
  group->_map = map;
  group->_info = &map->getObjectGroups()[groupIndex];
  group->autorelease();
  return group;
}

const ValueMap& TMXObjectGroup::getObject(const std::string& name) const {
  // The result is a reference, so a miss needs an object that outlives the call; this static one
  // serves every miss.
  static const ValueMap kEmpty;
  for (const Value& v : _info->objects) {
    const ValueMap& obj = v.asValueMap();
    if (valueAt(obj, "name").asString() == name) return obj;
  }
  return kEmpty;
}

// --- TMXTiledMap ----------------------------------------------------------------------------

TMXTiledMap* TMXTiledMap::create(const std::string& file) {
  // The RefPtr holds the parsed map until createWithInfo has returned.
  RefPtr<TmxMapInfo> info = TmxMapInfo::createFromFile(file);
  return info ? createWithInfo(info.get()) : nullptr;
}

TMXTiledMap* TMXTiledMap::createWithInfo(TmxMapInfo* info) {
  RefPtr<TmxMapInfo> keep(info);  // creating the first node may drain the release pool
  auto* map = new TMXTiledMap();
  if (!map->initWithInfo(info)) {
    delete map;
    return nullptr;
  }
  map->autorelease();
  return map;
}

bool TMXTiledMap::initWithInfo(TmxMapInfo* info) {
  if (!info || !Node::init()) return false;
  _map = info;
  setContentSize(info->getPixelSize());
  for (size_t i = 0; i < info->getLayers().size(); ++i) {
    TMXLayer* layer = TMXLayer::create(info, i);
    if (!layer) return false;
    // The layer's index is also its z-order, so later layers of the map are drawn over earlier
    // ones.
    addChild(layer, static_cast<int>(i), layer->getLayerName());
    _layers.emplace_back(layer);
  }
  for (size_t i = 0; i < info->getObjectGroups().size(); ++i) {
    _groups.emplace_back(TMXObjectGroup::create(info, i));
  }
  return true;
}

// With duplicate names the earliest layer wins; null means there is none.
TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
  for (const auto& l : _layers) {
    if (l->getLayerName() == name) return l.get();
  }
  return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const {
  for (const auto& g : _groups) {
    if (g->getGroupName() == name) return g.get();
  }
  return nullptr;
}

// --- drawing -------------------------------------------------------------------------------

void TMXLayer::buildQuads() {
  // Set before any work, so a layer without visible tiles is not rebuilt on each draw. A tile
  // skipped below for a missing texture is not retried either while this stays true.
  _built = true;
  _runs.clear();
  const int w = _info->width, h = _info->height;
  const Size tile = _map->getTileSize();
  const float mapHeight = static_cast<float>(h) * tile.height;
  // Finds the run for an image name. It stores an index, not a pointer, because push_back may move
  // the runs in memory.
  std::map<std::string, size_t> runOf;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      uint32_t raw = _info->tiles[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)];
      if (tmxGid(raw) == 0) continue;
      TmxTileImage img;
      if (!_map->getTileImage(raw, &img) || img.image.empty()) continue;
      auto found = runOf.find(img.image);
      if (found == runOf.end()) {
        Texture2D* tex = TextureCache::getInstance().addImage(img.image);
        // Without a texture no run is made, and the layer goes on with its other tiles.
        if (!tex) continue;
        found = runOf.emplace(img.image, _runs.size()).first;
        _runs.push_back({tex, {}});
      }
      TileRun& run = _runs[found->second];
      float tw = static_cast<float>(run.texture->getPixelsWide()), th = static_cast<float>(run.texture->getPixelsHigh());
      // The texture size divides the coordinates below, so a zero must not get through.
      if (tw <= 0 || th <= 0) continue;
      // A tile taller than the grid cell stands on the cell's bottom edge, as the editor draws it.
      float x0 = static_cast<float>(col) * tile.width + img.offset.x;
      // Row 0 is the top row: with 10 rows of 32, its bottom edge is at 320 - 32 = 288, which
      // agrees with getPositionAt.
      float y0 = mapHeight - static_cast<float>(row + 1) * tile.height - img.offset.y;
      float x1 = x0 + img.rect.size.width, y1 = y0 + img.rect.size.height;
      // Pixels become fractions of the texture: a tile from x 32 to 64 in a texture 256 wide gets
      // u from 0.125 to 0.25.
      float u0 = img.rect.getMinX() / tw, u1 = img.rect.getMaxX() / tw;
      float v0 = img.rect.getMinY() / th, v1 = img.rect.getMaxY() / th;  // v0: top row
      uint32_t flags = tmxFlags(raw);
      // Texture corners for (bl, br, tl, tr), flipped as the flags say.
      float bu[4] = {u0, u1, u0, u1}, bv[4] = {v1, v1, v0, v0};
      if (flags & kTmxFlippedDiagonally) {
        std::swap(bu[1], bu[2]);
        std::swap(bv[1], bv[2]);
      }
      if (flags & kTmxFlippedHorizontally) {
        std::swap(bu[0], bu[1]);
        std::swap(bv[0], bv[1]);
        std::swap(bu[2], bu[3]);
        std::swap(bv[2], bv[3]);
      }
      if (flags & kTmxFlippedVertically) {
        std::swap(bu[0], bu[2]);
        std::swap(bv[0], bv[2]);
        std::swap(bu[1], bu[3]);
        std::swap(bv[1], bv[3]);
      }
      V2F_C4B_T2F_Quad q;
      // The colour is left at its default and filled in by draw, so fading or tinting the layer
      // does not require new quads.
      q.bl = {x0, y0, Color4B(), bu[0], bv[0]};
      q.br = {x1, y0, Color4B(), bu[1], bv[1]};
      q.tl = {x0, y1, Color4B(), bu[2], bv[2]};
      q.tr = {x1, y1, Color4B(), bu[3], bv[3]};
      run.quads.push_back(q);
    }
  }
}

void TMXLayer::draw(Renderer* renderer, const AffineTransform& t, uint32_t flags) {
  if (!renderer || !_info) return;
  if (!_built) buildQuads();
  uint8_t a = getDisplayedOpacity();
  // For example red 200 at opacity 128 becomes 200 * 128 / 255 = 100, rounded down.
  const Color3B& c = getDisplayedColor();
  // Premultiplied, like the textures.
  Color4B color(static_cast<uint8_t>(c.r * a / 255), static_cast<uint8_t>(c.g * a / 255),
                static_cast<uint8_t>(c.b * a / 255), a);
  Rect frame = renderer->getFrameRect();
  // Runs are submitted in the order in which their images first occur in the layer, one addQuads
  // call for each run with something in view.
  for (const TileRun& run : _runs) {
    // One buffer serves all runs, so the quads of the previous run have to go first.
    _scratch.clear();
    for (const V2F_C4B_T2F_Quad& in : run.quads) {
      V2F_C4B_T2F_Quad q;
      auto apply = [&](const V2F_C4B_T2F& v, V2F_C4B_T2F& o) {
        o.x = t.a * v.x + t.c * v.y + t.tx;
        o.y = t.b * v.x + t.d * v.y + t.ty;
        o.u = v.u;
        o.v = v.v;
        o.color = color;
      };
      apply(in.bl, q.bl);
      apply(in.br, q.br);
      apply(in.tl, q.tl);
      apply(in.tr, q.tr);
      // The transform may rotate or mirror the quad, so any corner can be the outermost; the
      // bounds are taken from all four.
      float minX = std::min({q.bl.x, q.br.x, q.tl.x, q.tr.x}), maxX = std::max({q.bl.x, q.br.x, q.tl.x, q.tr.x});
      float minY = std::min({q.bl.y, q.br.y, q.tl.y, q.tr.y}), maxY = std::max({q.bl.y, q.br.y, q.tl.y, q.tr.y});
      // Drops a quad that lies wholly beyond one side of the frame. The comparisons are strict, so
      // one that just touches the edge is kept.
      if (maxX < frame.getMinX() || minX > frame.getMaxX() || maxY < frame.getMinY() || minY > frame.getMaxY()) continue;
      _scratch.push_back(q);
    }
    if (_scratch.empty()) continue;
    Material m;
    m.texture = run.texture.get();
    renderer->addQuads(m, _scratch.data(), _scratch.size(), _globalZOrder);
  }
}

}  // namespace eng
