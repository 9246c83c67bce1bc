#include "engine/scene/LabelAtlas.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace eng {

LabelAtlas* LabelAtlas::create() { return createAutoreleased<LabelAtlas>(); }

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startChar) {
  auto* l = new LabelAtlas();
  if (!l->initWithString(text, charMapFile, itemWidth, itemHeight, startChar)) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startChar) {
  return initWithString(text, TextureCache::getInstance().addImage(charMapFile), itemWidth, itemHeight, startChar);
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                                int startChar) {
  if (itemWidth <= 0 || itemHeight <= 0) {
    log("character map label: glyph size %d x %d is not positive", itemWidth, itemHeight);
    return false;
  }
  _texture = texture ? texture : Texture2D::createPlaceholder();
  _itemWidth = itemWidth;
  _itemHeight = itemHeight;
  _startChar = startChar;
  setString(text);
  return true;
}

void LabelAtlas::setString(const std::string& text) {
  _text = text;
  Node::setContentSize(Size(static_cast<float>(_text.size() * static_cast<size_t>(_itemWidth)),
                            static_cast<float>(_itemHeight)));
  updateQuads();
}

void LabelAtlas::updateQuads() {
  _quads.clear();
  if (!_texture || _itemWidth <= 0) return;
  float tw = static_cast<float>(_texture->getPixelsWide()), th = static_cast<float>(_texture->getPixelsHigh());
  int cols = static_cast<int>(tw) / _itemWidth;
  int rows = static_cast<int>(th) / _itemHeight;
  bool placeholder = _texture->isPlaceholder();
  for (size_t i = 0; i < _text.size(); ++i) {
    int index = static_cast<unsigned char>(_text[i]) - _startChar;
    float x0 = static_cast<float>(i) * static_cast<float>(_itemWidth);
    V2F_C4B_T2F_Quad q;
    q.bl.x = q.tl.x = x0;
    q.br.x = q.tr.x = x0 + static_cast<float>(_itemWidth);
    q.bl.y = q.br.y = 0;
    q.tl.y = q.tr.y = static_cast<float>(_itemHeight);
    float l, r, t, b;
    if (placeholder) {
      l = t = 0;
      r = b = 1;
    } else {
      if (index < 0 || cols <= 0 || index >= cols * rows) continue;  // not in the map: blank
      int col = index % cols, row = index / cols;
      l = static_cast<float>(col * _itemWidth) / tw;
      r = static_cast<float>((col + 1) * _itemWidth) / tw;
      t = static_cast<float>(row * _itemHeight) / th;
      b = static_cast<float>((row + 1) * _itemHeight) / th;
    }
    q.tl.u = q.bl.u = l;
    q.tr.u = q.br.u = r;
    q.tl.v = q.tr.v = t;
    q.bl.v = q.br.v = b;
    _quads.push_back(q);
  }
}

void LabelAtlas::draw(Renderer* renderer, const AffineTransform& t, uint32_t flags) {
  if (!renderer || _quads.empty()) return;
  Color4B color = premultipliedColor(_displayedColor, _displayedOpacity);
  Rect frame = renderer->getFrameRect();
  _scratch.resize(_quads.size());
  size_t n = 0;
  for (const auto& q : _quads)
    if (transformQuad(q, t, color, frame, _scratch[n])) ++n;
  if (n == 0) return;
  Material m;
  m.texture = _texture.get();
  m.blend = _blend;
  renderer->addQuads(m, _scratch.data(), n, _globalZOrder);
}

}  // namespace eng
