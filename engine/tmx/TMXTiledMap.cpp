#include "engine/tmx/TMXTiledMap.h"

#include <cmath>

namespace eng {

// --- TMXLayer -----------------------------------------------------------------------------

TMXLayer* TMXLayer::create(TmxMapInfo* map, size_t layerIndex) {
  auto* layer = new TMXLayer();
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
  _info = &map->getLayers()[layerIndex];
  setName(_info->name);
  setVisible(_info->visible);
  setOpacity(static_cast<uint8_t>(std::lround(clampf(_info->opacity, 0, 1) * 255.0f)));
  setPosition(Vec2(_info->offset.x, -_info->offset.y));
  setContentSize(Size(static_cast<float>(_info->width) * map->getTileSize().width,
                      static_cast<float>(_info->height) * map->getTileSize().height));
  return true;
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoord, uint32_t* flags) const {
  if (flags) *flags = 0;
  if (!(tileCoord.x >= 0 && tileCoord.y >= 0)) return 0;  // also refuses NaN
  if (tileCoord.x >= static_cast<float>(_info->width) ||
      tileCoord.y >= static_cast<float>(_info->height)) {
    return 0;
  }
  size_t col = static_cast<size_t>(tileCoord.x), row = static_cast<size_t>(tileCoord.y);
  uint32_t raw = _info->tiles[row * static_cast<size_t>(_info->width) + col];
  if (flags) *flags = tmxFlags(raw);
  return tmxGid(raw);
}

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
  static const ValueMap kEmpty;
  for (const Value& v : _info->objects) {
    const ValueMap& obj = v.asValueMap();
    if (valueAt(obj, "name").asString() == name) return obj;
  }
  return kEmpty;
}

// --- TMXTiledMap ----------------------------------------------------------------------------

TMXTiledMap* TMXTiledMap::create(const std::string& file) {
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
    addChild(layer, static_cast<int>(i), layer->getLayerName());
    _layers.emplace_back(layer);
  }
  for (size_t i = 0; i < info->getObjectGroups().size(); ++i) {
    _groups.emplace_back(TMXObjectGroup::create(info, i));
  }
  return true;
}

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

}  // namespace eng
