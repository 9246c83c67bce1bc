#pragma once
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

// A textured rectangle: a whole picture, part of one, or a sprite frame from an atlas (rotated
// and trimmed frames included). Its content size is the frame's untrimmed size. A picture or
// frame that cannot be found is reported in one log line and shown as a checker placeholder.
class Sprite : public Node {
 public:
  static Sprite* create();
  static Sprite* create(const std::string& filename);
  static Sprite* create(const std::string& filename, const Rect& rect);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithSpriteFrameName(const std::string& frameName);

  bool init() override;
  virtual bool initWithFile(const std::string& filename);
  virtual bool initWithFile(const std::string& filename, const Rect& rect);
  virtual bool initWithTexture(Texture2D* texture);
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
  virtual bool initWithSpriteFrame(SpriteFrame* frame);
  virtual bool initWithSpriteFrameName(const std::string& frameName);

  // --- what is shown -----------------------------------------------------------------------
  // A new texture; the rectangle becomes the whole texture unless one was set before.
  virtual void setTexture(Texture2D* texture);
  void setTexture(const std::string& filename);
  Texture2D* getTexture() const { return _texture.get(); }
  // Rectangle of the texture in pixels (origin top-left); the content size becomes its size.
  virtual void setTextureRect(const Rect& rect);
  virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
  const Rect& getTextureRect() const { return _rect; }
  bool isTextureRectRotated() const { return _rectRotated; }
  virtual void setSpriteFrame(SpriteFrame* frame);
  // Logs and keeps the current frame when the name is unknown.
  void setSpriteFrame(const std::string& frameName);
  // A frame of what is shown now (texture, rectangle, offset, untrimmed size).
  SpriteFrame* getSpriteFrame() const;
  bool isFrameDisplayed(SpriteFrame* frame) const;
  // Offset of the trimmed rectangle inside the content (bottom-left, y up).
  const Vec2& getOffsetPosition() const { return _offsetPosition; }

  void setFlippedX(bool flipped);
  void setFlippedY(bool flipped);
  bool isFlippedX() const { return _flippedX; }
  bool isFlippedY() const { return _flippedY; }

  // --- how it is drawn ---------------------------------------------------------------------
  void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
  const BlendFunc& getBlendFunc() const { return _blend; }
  // Null restores the standard shader. Uniform values stay when the shader changes.
  void setShader(Shader* shader) { _shader = shader; }
  Shader* getShader() const { return _shader ? _shader.get() : Shader::getDefault(); }
  void setUniformFloat(const std::string& name, float value) { _uniforms.setFloat(name, value); }
  void setUniformVec2(const std::string& name, const Vec2& value) { _uniforms.setVec2(name, value); }
  void setUniformVec4(const std::string& name, float x, float y, float z, float w) {
    _uniforms.setVec4(name, x, y, z, w);
  }
  const UniformSet& getUniforms() const { return _uniforms; }
  UniformSet& getUniforms() { return _uniforms; }

  // The four corners in content space with their texture coordinates (colour left white).
  const V2F_C4B_T2F_Quad& getLocalQuad() const { return _quad; }
  // The colour of the vertices, premultiplied, from the displayed colour and opacity.
  Color4B getVertexColor() const;

  void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

  Sprite() = default;

 protected:
  void updateQuad();
  void showPlaceholder();

  RefPtr<Texture2D> _texture;
  Rect _rect;
  bool _rectRotated = false;
  Vec2 _unflippedOffset;  // trimmed-rectangle centre minus untrimmed centre, y up
  Vec2 _offsetPosition;
  bool _flippedX = false, _flippedY = false;
  BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
  RefPtr<Shader> _shader;
  UniformSet _uniforms;
  V2F_C4B_T2F_Quad _quad;
};

// Transforms a content-space quad into frame pixels with one colour; false when the result lies
// wholly outside `frame` (nothing needs drawing).
bool transformQuad(const V2F_C4B_T2F_Quad& local, const AffineTransform& t, const Color4B& color,
                   const Rect& frame, V2F_C4B_T2F_Quad& out);

// Premultiplied vertex colour of a node's displayed colour and opacity.
Color4B premultipliedColor(const Color3B& color, uint8_t opacity);

}  // namespace eng
