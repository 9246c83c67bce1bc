#pragma once
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace eng {

// Text drawn from a character map: a picture holding equal glyph cells left to right, top to
// bottom, the first cell showing `startChar`. Characters outside the map leave a blank cell.
// The content size is (characters × item width, item height); the anchor is the bottom-left.
class LabelAtlas : public Node {
 public:
  static LabelAtlas* create();
  static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                            int startChar);
  bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                      int startChar);
  bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight, int startChar);

  void setString(const std::string& text);
  const std::string& getString() const { return _text; }
  int getItemWidth() const { return _itemWidth; }
  int getItemHeight() const { return _itemHeight; }
  Texture2D* getTexture() const { return _texture.get(); }
  void setBlendFunc(const BlendFunc& blend) { _blend = blend; }

  void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  LabelAtlas() = default;

 protected:
  void updateQuads();

  std::string _text;
  RefPtr<Texture2D> _texture;
  int _itemWidth = 0, _itemHeight = 0, _startChar = 0;
  std::vector<V2F_C4B_T2F_Quad> _quads, _scratch;
  BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace eng
