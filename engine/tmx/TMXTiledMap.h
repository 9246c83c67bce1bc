#pragma once
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/tmx/TmxMapInfo.h"

namespace eng {

// One tile layer of a map. Tile coordinates are (column, row) with (0, 0) the top-left tile,
// as in the editor. The layer draws its tiles as textured quads, one run per tileset picture;
// the quads are built on the first frame that draws (a headless run never builds them).
class TMXLayer : public Node {
 public:
  static TMXLayer* create(TmxMapInfo* map, size_t layerIndex);

  const std::string& getLayerName() const { return _info->name; }
  Size getLayerSize() const { return Size(static_cast<float>(_info->width), static_cast<float>(_info->height)); }
  Size getMapTileSize() const { return _map->getTileSize(); }
  // The id at a tile coordinate without its flip flags, or 0 outside the layer or for an
  // empty cell. `flags` (optional) receives the kTmxFlipped* bits.
  uint32_t getTileGIDAt(const Vec2& tileCoord, uint32_t* flags = nullptr) const;
  // Bottom-left corner of a tile in this layer's node space.
  Vec2 getPositionAt(const Vec2& tileCoord) const;
  // Raw ids, flags included, row by row from the top-left tile.
  const std::vector<uint32_t>& getTiles() const { return _info->tiles; }
  // Texture file and source rectangle of a gid (flags allowed); false for 0 or an unknown gid.
  bool getTileImage(uint32_t gid, TmxTileImage* out) const { return _map->getTileImage(gid, out); }
  const ValueMap& getProperties() const { return _info->properties; }
  Value getProperty(const std::string& name) const { return valueAt(_info->properties, name); }
  TmxMapInfo* getMapInfo() const { return _map.get(); }

  void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

 protected:
  TMXLayer() = default;
  bool initWithMap(TmxMapInfo* map, size_t layerIndex);
  void buildQuads();

  // Tiles of one picture, in node space (x, y in layer pixels, y up).
  struct TileRun {
    RefPtr<Texture2D> texture;
    std::vector<V2F_C4B_T2F_Quad> quads;
  };
  std::vector<TileRun> _runs;
  std::vector<V2F_C4B_T2F_Quad> _scratch;
  bool _built = false;

  RefPtr<TmxMapInfo> _map;
  const TmxLayerInfo* _info = nullptr;
};

// One object group: its objects as value maps (see TmxObjectGroupInfo for the keys).
class TMXObjectGroup : public Ref {
 public:
  static TMXObjectGroup* create(TmxMapInfo* map, size_t groupIndex);

  const std::string& getGroupName() const { return _info->name; }
  const ValueVector& getObjects() const { return _info->objects; }
  // The first object with this name; an empty map when there is none.
  const ValueMap& getObject(const std::string& name) const;
  const ValueMap& getProperties() const { return _info->properties; }
  Value getProperty(const std::string& name) const { return valueAt(_info->properties, name); }
  // The group's drawing offset in pixels, y down as in the file.
  Vec2 getPositionOffset() const { return _info->offset; }

 protected:
  TMXObjectGroup() = default;

  RefPtr<TmxMapInfo> _map;
  const TmxObjectGroupInfo* _info = nullptr;
};

// A tile map node: its content size is the map's pixel size, its children are the tile
// layers (z-order = layer index among the tile layers, name = layer name).
class TMXTiledMap : public Node {
 public:
  // Null (after one log line from the loader) when the file cannot be loaded.
  static TMXTiledMap* create(const std::string& file);
  static TMXTiledMap* createWithInfo(TmxMapInfo* info);

  Size getMapSize() const { return _map->getMapSize(); }
  Size getTileSize() const { return _map->getTileSize(); }
  TMXLayer* getLayer(const std::string& name) const;
  const std::vector<RefPtr<TMXLayer>>& getLayers() const { return _layers; }
  TMXObjectGroup* getObjectGroup(const std::string& name) const;
  const std::vector<RefPtr<TMXObjectGroup>>& getObjectGroups() const { return _groups; }
  const ValueMap& getProperties() const { return _map->getProperties(); }
  Value getProperty(const std::string& name) const { return valueAt(_map->getProperties(), name); }
  TmxMapInfo* getMapInfo() const { return _map.get(); }

 protected:
  TMXTiledMap() = default;
  bool initWithInfo(TmxMapInfo* info);

  RefPtr<TmxMapInfo> _map;
  std::vector<RefPtr<TMXLayer>> _layers;  // also children; held so removing a child is safe
  std::vector<RefPtr<TMXObjectGroup>> _groups;
};

}  // namespace eng
