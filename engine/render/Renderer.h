#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace eng {

class Shader;
class Texture2D;

// One vertex as the renderer takes it: position already in frame pixels (origin bottom-left),
// colour premultiplied by its alpha when the texture is, texture coordinates with v = 0 at the
// picture's top row.
struct V2F_C4B_T2F {
  float x = 0, y = 0;
  Color4B color;
  float u = 0, v = 0;
};

// Four corners of a textured rectangle; drawn as the triangles (bl, br, tl) and (tl, br, tr).
struct V2F_C4B_T2F_Quad {
  V2F_C4B_T2F bl, br, tl, tr;
};

// Blend factors, numerically the ones the GPU back end passes on.
namespace blend {
constexpr uint32_t ZERO = 0;
constexpr uint32_t ONE = 1;
constexpr uint32_t SRC_COLOR = 0x0300;
constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
constexpr uint32_t SRC_ALPHA = 0x0302;
constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr uint32_t DST_ALPHA = 0x0304;
constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
constexpr uint32_t DST_COLOR = 0x0306;
constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace blend

struct BlendFunc {
  uint32_t src = blend::ONE;
  uint32_t dst = blend::ONE_MINUS_SRC_ALPHA;
  bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
  bool operator!=(const BlendFunc& o) const { return !(*this == o); }
  static const BlendFunc ALPHA_PREMULTIPLIED;      // ONE, ONE_MINUS_SRC_ALPHA (the default)
  static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
  static const BlendFunc ADDITIVE;                 // SRC_ALPHA, ONE
  static const BlendFunc DISABLE;                  // ONE, ZERO
};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{blend::SRC_ALPHA, blend::ONE};
inline constexpr BlendFunc BlendFunc::DISABLE{blend::ONE, blend::ZERO};

// Float uniforms (1 to 4 components) that a node sets on its shader. Two sets are equal when
// they hold the same names with the same values in the same order.
class UniformSet {
 public:
  struct Entry {
    std::string name;
    int components = 1;
    float value[4] = {0, 0, 0, 0};
    bool operator==(const Entry& o) const;
  };
  void setFloat(const std::string& name, float v);
  void setVec2(const std::string& name, const Vec2& v);
  void setVec4(const std::string& name, float x, float y, float z, float w);
  // False when the name was never set.
  bool getFloat(const std::string& name, float& out) const;
  void clear() { _entries.clear(); }
  bool empty() const { return _entries.empty(); }
  const std::vector<Entry>& entries() const { return _entries; }
  bool operator==(const UniformSet& o) const { return _entries == o._entries; }

 private:
  Entry& entry(const std::string& name);
  std::vector<Entry> _entries;
};

// What a run of triangles is drawn with. A null texture means plain white (untextured shapes);
// a null shader means the standard position-texture-colour shader.
struct Material {
  Texture2D* texture = nullptr;
  Shader* shader = nullptr;
  const UniformSet* uniforms = nullptr;
  BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
  bool sameAs(const Material& o) const;
};

// Counters of the last finished frame.
struct FrameStats {
  unsigned drawCalls = 0;
  unsigned vertices = 0;
  unsigned commands = 0;
};

// What the director draws a frame through. Nodes submit triangles during the visit; the frame
// is drawn at endFrame(): commands are sorted by global z (stable, so equal z keeps the visit
// order), then consecutive commands with the same material become one draw call. A group is
// one command in its parent's queue whose own commands are sorted among themselves; clipping
// nodes use groups so that their stencil steps stay together. Back ends: null (headless) and
// GLES2; a back end only executes draw batches and stencil steps.
class Renderer : public Ref {
 public:
  enum class StencilStep {
    // Starts a clipping level: what follows writes the mask only (no colour). Pixels with alpha
    // at or below the threshold do not count; a threshold of 1 or more counts every pixel.
    BEGIN_MASK,
    // What follows draws colour where the mask (inverted: outside it) and every outer level pass.
    BEGIN_CONTENT,
    // Ends the level; the outer level (if any) applies again.
    END
  };
  static constexpr int MAX_STENCIL_DEPTH = 8;

  // Starts a frame of the given pixel size, cleared to the colour.
  virtual void beginFrame(int pixelWidth, int pixelHeight, const Color4F& clear);
  // Sorts and draws what was submitted in the frame.
  virtual void endFrame();
  // True when draw calls do nothing (the headless runner skips visiting the scene then).
  virtual bool isNull() const { return false; }

  // --- submitting (between beginFrame and endFrame) ------------------------------------------
  // Vertices are in frame pixels.
  void addQuads(const Material& material, const V2F_C4B_T2F_Quad* quads, size_t count, float globalZ);
  // Indices are relative to `vertices`.
  void addTriangles(const Material& material, const V2F_C4B_T2F* vertices, size_t vertexCount,
                    const uint16_t* indices, size_t indexCount, float globalZ);
  // A rectangle of one colour (straight alpha), in the space of `transform`.
  void addSolidRect(const AffineTransform& transform, const Rect& rect, const Color4B& color, float globalZ);
  void pushGroup(float globalZ);
  void popGroup();
  void addStencilStep(StencilStep step, float globalZ, bool inverted = false, float alphaThreshold = 1.0f);

  // Frame size in pixels of the frame being drawn (or last drawn).
  int getFrameWidth() const { return _frameWidth; }
  int getFrameHeight() const { return _frameHeight; }
  // Rectangle of the frame in pixels, for culling.
  Rect getFrameRect() const { return Rect(0, 0, static_cast<float>(_frameWidth), static_cast<float>(_frameHeight)); }
  const FrameStats& getLastFrameStats() const { return _lastStats; }
  bool isInFrame() const { return _inFrame; }

  // Clips whose stencil is a picture (a mask of triangles from one texture, not inverted) are
  // drawn inside the batches around them when the back end can (see supportsBatchedClips), so
  // that a run of one sheet is not broken by each clip. On by default; off draws every clip with
  // its own mask pass, the same pixels.
  void setBatchedClipsEnabled(bool enabled) { _batchedClips = enabled; }
  bool areBatchedClipsEnabled() const { return _batchedClips; }

  ~Renderer() override;

 protected:
  Renderer();

  // Back-end hooks, called from beginFrame/endFrame.
  virtual void onBeginFrame(int pixelWidth, int pixelHeight, const Color4F& clear) {}
  virtual void drawBatch(const Material& material, const V2F_C4B_T2F* vertices, size_t vertexCount,
                         const uint16_t* indices, size_t indexCount) {}
  // `depth` is the clipping level the step belongs to (0 for the outermost).
  virtual void stencilStep(StencilStep step, int depth, bool inverted, float alphaThreshold) {}
  virtual void onEndFrame() {}
  // True when the back end draws batches of Shader::getBatchedClip() as follows. Front-facing
  // (counter-clockwise) triangles draw as the standard shader would, where the clip bit passes;
  // back-facing ones change no colour and flip the clip bit where they cover, after the alpha
  // test of the material's "u_alphaThreshold" (not for vertices of alpha 0). The clip bit is set
  // everywhere at the start of a frame; outer clipping levels apply to front faces as usual.
  virtual bool supportsBatchedClips() const { return false; }

 private:
  struct Command {
    enum class Kind : uint8_t { DRAW, GROUP, STENCIL };
    Kind kind = Kind::DRAW;
    StencilStep step = StencilStep::END;
    bool inverted = false;
    float z = 0;
    float alphaThreshold = 1;
    Material material;
    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0;
    uint32_t group = 0;  // queue index for GROUP
  };
  uint32_t newCommand(Command::Kind kind, float z);
  Command* mergeableDraw(const Material& material, float z);
  void executeQueue(uint32_t queue);
  void flushBatch();
  void appendToBatch(const Command& c);
  void appendVertices(const Command& c);
  // Batched clips (see setBatchedClipsEnabled).
  bool drawClipInBatch(uint32_t queue);
  bool canDrawInClipBatch(const Command& c) const;
  bool batchCanBecomeClipBatch() const;
  void beginClipBatch(const Material& material, float threshold);
  void appendClipDraw(const Command& c, float threshold);
  void appendClipToggle(const std::vector<uint32_t>& mask, const Rect& bounds, float threshold);

  std::vector<Command> _commands;
  std::vector<std::vector<uint32_t>> _queues;
  size_t _queuesUsed = 0;
  std::vector<uint32_t> _groupStack;
  std::vector<V2F_C4B_T2F> _vertices;
  std::vector<uint16_t> _indices;  // relative to the command's first vertex
  // The batch being gathered while executing.
  Material _batchMaterial;
  std::vector<V2F_C4B_T2F> _batchVertices;
  std::vector<uint16_t> _batchIndices;
  bool _batchIsClip = false;  // drawn with Shader::getBatchedClip()
  bool _clipOpen = false;     // between the two toggles of a batched clip
  float _batchThreshold = 1;
  UniformSet _clipUniforms;
  bool _batchedClips = true;
  int _stencilDepth = 0;
  int _maskPhases = 0;  // mask passes begun and not yet followed by their content
  int _frameWidth = 0, _frameHeight = 0;
  bool _inFrame = false;
  FrameStats _stats, _lastStats;
};

}  // namespace eng
