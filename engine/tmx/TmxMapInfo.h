#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace eng {

// The top bits of a tile id in a layer say how the tile is flipped; the rest is the id.
enum TmxTileFlags : uint32_t {
  kTmxFlippedHorizontally = 0x80000000u,
  kTmxFlippedVertically = 0x40000000u,
  kTmxFlippedDiagonally = 0x20000000u,
  kTmxRotatedHex120 = 0x10000000u,  // only meaningful on hexagonal maps; masked off here
  kTmxFlagsMask = 0xF0000000u,
  kTmxGidMask = 0x0FFFFFFFu,
};

inline uint32_t tmxGid(uint32_t raw) { return raw & kTmxGidMask; }
inline uint32_t tmxFlags(uint32_t raw) { return raw & kTmxFlagsMask; }

// One tileset of a map, embedded or read from a .tsx file.
struct TmxTileset {
  std::string name;
  uint32_t firstGid = 1;
  uint32_t tileCount = 0;  // 0 when neither the file nor the image tells
  Size tileSize;
  int spacing = 0;
  int margin = 0;
  int columns = 0;
  Vec2 tileOffset;      // drawing offset in pixels, y down as in the file
  std::string image;    // resolved against the folder of the file that names it; may be empty
  Size imageSize;       // as declared by the file
  ValueMap properties;
  // Per-tile data, by local id (gid - firstGid).
  std::map<uint32_t, ValueMap> tileProperties;
  struct TileImage {
    std::string image;
    Size size;
  };
  std::map<uint32_t, TileImage> tileImages;  // image-collection tilesets

  // Rectangle of a local tile id in the tileset image, in image pixels, origin at the image's
  // top-left corner.
  Rect getSourceRect(uint32_t localId) const;
};

// Everything a renderer needs to draw one tile.
struct TmxTileImage {
  const TmxTileset* tileset = nullptr;
  std::string image;  // texture file
  Rect rect;          // source rectangle in the texture, pixels, origin top-left
  Vec2 offset;        // tileset drawing offset, pixels, y down
};

struct TmxLayerInfo {
  std::string name;
  int width = 0, height = 0;  // in tiles
  // Raw ids (flags included), row by row from the top-left tile, width * height entries.
  std::vector<uint32_t> tiles;
  bool visible = true;
  float opacity = 1;  // 0..1
  Vec2 offset;        // pixels, y down as in the file
  ValueMap properties;
};

struct TmxObjectGroupInfo {
  std::string name;
  bool visible = true;
  float opacity = 1;
  Vec2 offset;  // pixels, y down as in the file
  ValueMap properties;
  // Each object is a ValueMap: "x", "y" (bottom-left origin, y up), "width", "height", "name",
  // "type", "rotation", "id", "visible", "gid" (if any), "ellipse" / "point" (if set),
  // "points" (polygon or polyline vertices relative to the object, y down as in the file;
  // "polyline" is true for a polyline) and the custom properties, typed.
  ValueVector objects;
};

// A loaded orthogonal TMX map. Loading either succeeds completely or returns null after one
// log line naming the file and what is wrong.
class TmxMapInfo : public Ref {
 public:
  static TmxMapInfo* createFromFile(const std::string& path);
  // `baseDir` is where relative tileset and image paths start from.
  static TmxMapInfo* createFromString(const std::string& xml, const std::string& baseDir);

  const std::string& getFileName() const { return _fileName; }
  Size getMapSize() const { return _mapSize; }    // tiles
  Size getTileSize() const { return _tileSize; }  // pixels
  Size getPixelSize() const {
    return {_mapSize.width * _tileSize.width, _mapSize.height * _tileSize.height};
  }
  const ValueMap& getProperties() const { return _properties; }
  const std::vector<TmxTileset>& getTilesets() const { return _tilesets; }
  const std::vector<TmxLayerInfo>& getLayers() const { return _layers; }
  const std::vector<TmxObjectGroupInfo>& getObjectGroups() const { return _objectGroups; }
  const TmxLayerInfo* getLayer(const std::string& name) const;
  const TmxObjectGroupInfo* getObjectGroup(const std::string& name) const;

  // The tileset a gid (flags allowed) belongs to, or null for 0 or an unknown gid.
  const TmxTileset* getTilesetForGid(uint32_t gid) const;
  // False for 0 and gids no tileset covers.
  bool getTileImage(uint32_t gid, TmxTileImage* out) const;
  // Custom properties of one tile; empty when it has none.
  const ValueMap& getPropertiesForGid(uint32_t gid) const;

 private:
  friend class TmxParser;
  TmxMapInfo() = default;

  std::string _fileName;
  Size _mapSize;
  Size _tileSize;
  ValueMap _properties;
  std::vector<TmxTileset> _tilesets;  // sorted by firstGid
  std::vector<TmxLayerInfo> _layers;
  std::vector<TmxObjectGroupInfo> _objectGroups;
};

}  // namespace eng
