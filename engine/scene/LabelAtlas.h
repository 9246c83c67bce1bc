#pragma once
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

// Text drawn from a character map: a picture holding equal glyph cells left to right, top to
// bottom, the first cell showing `startChar`. Characters outside the map leave a blank cell.
// The content size is (characters × item width, item height); the anchor is the bottom-left.
//
// The map is a whole texture or a frame of a sprite sheet, so that labels can share the sheet of
// the sprites around them. A map named by file is looked up as a sprite frame of that name first
// and loaded as a file only when no such frame is cached. In a frame the cells are offsets from
// the untrimmed map's top-left corner: a trimmed frame draws only the part of each cell that its
// rectangle keeps, and a rotated frame (stored turned 90° clockwise) is read turned back.
class LabelAtlas : public Node {
 public:
  static LabelAtlas* create();
  static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                            int startChar);
  bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                      int startChar);
  bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight, int startChar);
  bool initWithString(const std::string& text, SpriteFrame* frame, int itemWidth, int itemHeight, int startChar);

  void setString(const std::string& text);
  const std::string& getString() const { return _text; }
  int getItemWidth() const { return _itemWidth; }
  int getItemHeight() const { return _itemHeight; }
  Texture2D* getTexture() const { return _texture.get(); }
  // Where the map lies in the texture (texture pixels, origin top-left, upright size).
  const Rect& getMapRect() const { return _mapRect; }
  bool isMapRotated() const { return _mapRotated; }
  void setBlendFunc(const BlendFunc& blend) { _blend = blend; }

  void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  LabelAtlas() = default;

 protected:
  bool setGlyphSize(int itemWidth, int itemHeight, int startChar);
  // Works the quads out from the text and the map. Only drawing needs them, so a new text just
  // marks them; the draw after it works them out (headless runs never draw).
  void updateQuads();

  std::string _text;
  RefPtr<Texture2D> _texture;
  int _itemWidth = 0, _itemHeight = 0, _startChar = 0;
  Rect _mapRect;         // the stored rectangle in the texture, upright size
  bool _mapRotated = false;
  Size _mapSize;         // the untrimmed map, which the cells divide
  Rect _mapKept;         // the part of the untrimmed map the rectangle holds (origin top-left)
  std::vector<V2F_C4B_T2F_Quad> _quads, _scratch;
  bool _quadsDirty = false;
  BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace eng
