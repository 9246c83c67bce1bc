#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace eng {

// The OpenGL ES 2.0 back end. Needs a current GL context for its whole life (the SDL front end
// makes one). Draws each batch with one glDrawElements from a streamed vertex buffer; uploads
// textures and compiles shaders the first time they draw; clipping levels use one stencil bit
// each (up to eight nested levels; deeper ones draw unclipped, reported once).
class GLES2Renderer : public Renderer {
 public:
  // Null (and one log line) when the context is unusable.
  static GLES2Renderer* create();

  // Places the frame at (x, y) inside a drawable of the given size; the rest of the drawable is
  // cleared to black (letterbox bars). By default the frame fills the drawable.
  void setViewport(int drawableWidth, int drawableHeight, int x, int y);
  // The whole drawable as last drawn, rows top to bottom, alpha forced opaque.
  bool readPixels(Image& out) const;
  // "OpenGL ES 3.2 Mesa ... | llvmpipe ..."
  std::string getDescription() const;
  // Waits until the GPU has finished every command sent so far (for timing).
  void finish() const;
  // Texture uploads in the last frame (a sheet that keeps uploading is a bug).
  unsigned getLastFrameUploads() const { return _lastUploads; }
  // Called at the end of every drawn frame, after the frame's commands went out: the offscreen
  // front end swaps there, so the driver retires each frame's work instead of queueing it.
  void setFramePresenter(std::function<void()> present) { _present = std::move(present); }

  // Whether batches of the standard program draw through its cheaper forms (GLSL ES 3.00 forms
  // for flat or white colours, no blending over opaque pictures), on by default: the same pixels.
  void setStandardFormsEnabled(bool enabled) { _standardForms = enabled; }
  // Whether this context has the GLSL ES 3.00 forms at all.
  bool hasStandardForms() const { return _flatStandard.id != 0; }

  // Frees every GL object while the context is still current; the renderer draws nothing after.
  void releaseGpuObjects();
  bool isReleased() const { return _programs.empty(); }

  ~GLES2Renderer() override;

  // How Shader objects free their program (installed as Shader's handle deleter).
  static void releaseShaderHandle(uintptr_t handle, uint32_t generation);

 protected:
  GLES2Renderer() = default;
  bool init();

  void onBeginFrame(int pixelWidth, int pixelHeight, const Color4F& clear) override;
  void drawBatch(const Material& material, const V2F_C4B_T2F* vertices, size_t vertexCount,
                 const uint16_t* indices, size_t indexCount) override;
  void stencilStep(StencilStep step, int depth, bool inverted, float alphaThreshold) override;
  void onEndFrame() override;
  bool supportsBatchedClips() const override { return _stencilBits >= 8 && !_programs.empty(); }

 private:
  struct Program {
    uint32_t id = 0;
    int uProjection = -1, uTexture = -1, uTime = -1, uAlphaThreshold = -1;
    std::unordered_map<std::string, int> locations;
    int projectedWidth = -1, projectedHeight = -1;
  };
  bool buildProgram(const std::string& vertex, const std::string& fragment, const std::string& name, Program& out,
                    std::string& error);
  Program* programFor(Shader* shader);
  // The GLSL ES 3.00 forms of the standard program (none on an OpenGL ES 2.0 context).
  void buildStandardVariants(const char* version);
  void releaseStandardVariants();
  // The form of the standard program that draws these vertices, null when there are none.
  Program* standardVariantFor(const V2F_C4B_T2F* vertices, size_t vertexCount, bool quads);
  uint32_t textureFor(Texture2D* texture);
  void useProgram(Program& p);
  void applyContentTest(int depth);
  void contentTestBits(int depth, uint32_t& ref, uint32_t& mask) const;
  void applyClipBatchTest();
  void prepareStencil();
  void endClipBatchTest();
  void setVertexPointers(size_t offset);
  static bool isOpaque(const Image& img);
  static bool opaqueColours(const V2F_C4B_T2F* vertices, size_t vertexCount);
  bool isQuadPattern(const uint16_t* indices, size_t vertexCount, size_t indexCount) const;
  void bindIndexBuffer(uint32_t buffer);

  uint32_t _generation = 0;
  static constexpr int kVertexBuffers = 3;
  uint32_t _vbos[kVertexBuffers] = {};
  size_t _vboCapacities[kVertexBuffers] = {};
  int _vboSlot = 0;
  uint32_t _vbo = 0, _ibo = 0, _quadIbo = 0, _boundIbo = 0;
  std::vector<uint16_t> _quadIndices;  // what _quadIbo holds
  size_t _vboCapacity = 0, _iboCapacity = 0, _vboUsed = 0, _iboUsed = 0;
  uint32_t _placeholderTexture = 0;
  std::vector<Program> _programs;  // shader handle = index + 1
  std::vector<size_t> _freePrograms;
  Program _alphaTest;
  Program _flatStandard, _whiteStandard;  // the standard program in GLSL ES 3.00 (see the .cpp)
  bool _standardForms = true;
  uint32_t _currentProgram = 0;
  uint32_t _boundTexture = 0;
  struct TextureState {
    bool linear = false;
    bool opaque = false;  // every texel's alpha is one
  };
  std::unordered_map<uint32_t, TextureState> _textureStates;  // by GL name
  bool _textureOpaque = false;                                // the texture textureFor last gave
  BlendFunc _blend{0xFFFF, 0xFFFF};
  bool _blendEnabled = false;
  bool _maskPhase = false;
  bool _maskDiscard = false;
  float _maskThreshold = 1;
  bool _inverted[MAX_STENCIL_DEPTH] = {};
  int _contentDepth = -1;       // the innermost clipping level whose content is drawing, -1 for none
  bool _clipTestOn = false;     // the stencil is set up for a batch of clips
  int _stencilBits = 0;
  bool _stencilReady = false;  // cleared in this frame
  bool _reportedDepth = false;
  int _drawableWidth = 0, _drawableHeight = 0, _viewX = 0, _viewY = 0;
  bool _explicitViewport = false;
  int _maxTextureSize = 2048;
  unsigned _uploads = 0, _lastUploads = 0;
  bool _reportedGlError = false;
  std::function<void()> _present;
};

}  // namespace eng
