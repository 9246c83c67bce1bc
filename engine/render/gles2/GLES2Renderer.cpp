#include "engine/render/gles2/GLES2Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace eng {
namespace {

enum Attrib : GLuint { ATTRIB_POSITION = 0, ATTRIB_COLOR = 1, ATTRIB_TEXCOORD = 2 };
// The stencil bit of batched clips: the level of the eighth nested clipping node otherwise.
constexpr GLuint kClipBit = 0x80;
static_assert(kClipBit == 1u << (Renderer::MAX_STENCIL_DEPTH - 1), "the clip bit is the last level's");

uint32_t g_nextGeneration = 1;
uint32_t g_liveGeneration = 0;  // the generation whose context is current, 0 when none
GLES2Renderer* g_live = nullptr;
GLuint g_livePlaceholder = 0;  // shared by every texture that could not be uploaded

void deleteTexture(uintptr_t handle, uint32_t generation) {
  if (generation != g_liveGeneration || !handle || handle == g_livePlaceholder) return;
  GLuint name = static_cast<GLuint>(handle);
  glDeleteTextures(1, &name);
}

const char* kAlphaTestFragment = R"(precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
  vec4 c = v_color * texture2D(u_texture, v_texCoord);
  if (c.a <= u_alphaThreshold) discard;
  gl_FragColor = c;
}
)";

// Where the context runs GLSL ES 3.00, the standard program's draws of these batches go through
// forms of it that give the same pixels for less work per pixel on a software rasteriser: a batch
// whose quads each have one colour takes the colour flat (not interpolated over each pixel), and
// a batch all in opaque white leaves the colour out (the texel times one is the texel).
enum class Es3Colour { FLAT, NONE };

std::string es3Vertex(Es3Colour colour) {
  std::string s = "#version 300 es\nin vec2 a_position;\nin vec4 a_color;\nin vec2 a_texCoord;\n"
                  "uniform mat4 u_projection;\nout vec2 v_texCoord;\n";
  if (colour == Es3Colour::FLAT) s += "flat out vec4 v_color;\n";
  s += "void main() {\n  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);\n  v_texCoord = a_texCoord;\n";
  if (colour == Es3Colour::FLAT) s += "  v_color = a_color;\n";
  return s + "}\n";
}

std::string es3Fragment(Es3Colour colour) {
  std::string s = "#version 300 es\nprecision mediump float;\nin vec2 v_texCoord;\nuniform sampler2D u_texture;\n"
                  "out vec4 o_color;\n";
  if (colour == Es3Colour::FLAT)
    return s + "flat in vec4 v_color;\nvoid main() { o_color = v_color * texture(u_texture, v_texCoord); }\n";
  return s + "void main() { o_color = texture(u_texture, v_texCoord); }\n";
}

// Whether the context's version string names OpenGL ES 3.0 or later.
bool runsGlslEs3(const char* version) {
  const char* p = std::strstr(version, "OpenGL ES ");
  if (!p) return false;
  p += std::strlen("OpenGL ES ");
  return *p >= '3' && *p <= '9';
}

// GLSL ES 1.00 needs a default float precision in fragment shaders; add one if missing.
std::string withPrecision(const std::string& fragment) {
  if (fragment.find("precision ") != std::string::npos) return fragment;
  const std::string line = "precision mediump float;\n";
  size_t versionPos = fragment.find("#version");
  if (versionPos != std::string::npos) {
    size_t eol = fragment.find('\n', versionPos);
    if (eol == std::string::npos) return fragment + "\n" + line;
    return fragment.substr(0, eol + 1) + line + fragment.substr(eol + 1);
  }
  return line + fragment;
}

std::string firstLine(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') {
      if (!out.empty()) break;
      continue;
    }
    out += c;
  }
  return out;
}

GLuint compile(GLenum type, const std::string& source, std::string& error) {
  GLuint s = glCreateShader(type);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[1024] = {0};
    glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
    error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + firstLine(buf);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLES2Renderer* GLES2Renderer::create() {
  auto* r = new GLES2Renderer();
  if (!r->init()) {
    delete r;
    return nullptr;
  }
  r->autorelease();
  return r;
}

bool GLES2Renderer::init() {
  const GLubyte* version = glGetString(GL_VERSION);
  if (!version) {
    log("renderer: no current OpenGL ES context");
    return false;
  }
  _generation = g_nextGeneration++;
  g_liveGeneration = _generation;
  g_live = this;
  Texture2D::setHandleDeleter(&deleteTexture);
  Shader::setHandleDeleter(&GLES2Renderer::releaseShaderHandle);

  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  _stencilBits = stencilBits;
  GLint maxTex = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
  if (maxTex > 0) _maxTextureSize = maxTex;
  glGenBuffers(kVertexBuffers, _vbos);
  _vbo = _vbos[0];
  glGenBuffers(1, &_ibo);
  glGenBuffers(1, &_quadIbo);
  // Indices of every quad a batch can hold, drawn as (bl, br, tl) and (tl, br, tr).
  _quadIndices.resize(65536 / 4 * 6);
  for (size_t q = 0; q < 65536 / 4; ++q) {
    const uint16_t b = static_cast<uint16_t>(q * 4);
    const uint16_t quad[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                              static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3)};
    std::memcpy(&_quadIndices[q * 6], quad, sizeof quad);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_quadIndices.size() * sizeof(uint16_t)),
               _quadIndices.data(), GL_STATIC_DRAW);
  _boundIbo = _quadIbo;

  std::string error;
  if (!buildProgram(Shader::standardVertexSource(), kAlphaTestFragment, "alpha test", _alphaTest, error)) {
    log("renderer: built-in shader does not compile: %s", error.c_str());
    return false;
  }
  Program standard;
  if (!buildProgram(Shader::standardVertexSource(), Shader::standardFragmentSource(), "standard", standard, error)) {
    log("renderer: built-in shader does not compile: %s", error.c_str());
    return false;
  }
  _programs.push_back(std::move(standard));
  Shader::getDefault()->setBackendHandle(1, _generation);
  buildStandardVariants(reinterpret_cast<const char*>(version));

  // The texture that stands in when a texture has no pixels to upload.
  Image ph = Image::placeholder(32, 32);
  glGenTextures(1, &_placeholderTexture);
  glBindTexture(GL_TEXTURE_2D, _placeholderTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, ph.width, ph.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, ph.pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  _boundTexture = _placeholderTexture;
  g_livePlaceholder = _placeholderTexture;

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DITHER);
  return true;
}

void GLES2Renderer::buildStandardVariants(const char* version) {
  if (!runsGlslEs3(version)) return;
  const struct {
    Es3Colour colour;
    Program* out;
  } variants[] = {{Es3Colour::FLAT, &_flatStandard}, {Es3Colour::NONE, &_whiteStandard}};
  for (const auto& v : variants) {
    std::string error;
    if (!buildProgram(es3Vertex(v.colour), es3Fragment(v.colour), "standard", *v.out, error)) {
      // Nothing lost: the standard program draws these batches as before.
      log("renderer: the GLSL ES 3.00 forms of the standard shader do not compile (%s); using the standard one",
          error.c_str());
      releaseStandardVariants();
      return;
    }
  }
}

void GLES2Renderer::releaseStandardVariants() {
  for (Program* p : {&_flatStandard, &_whiteStandard}) {
    if (p->id) {
      if (_currentProgram == p->id) _currentProgram = 0;
      glDeleteProgram(p->id);
    }
    *p = Program{};
  }
}

GLES2Renderer::Program* GLES2Renderer::standardVariantFor(const V2F_C4B_T2F* vertices, size_t vertexCount,
                                                           bool quads) {
  if (!_flatStandard.id) return nullptr;
  // White: every vertex opaque white. Flat: each quad's four corners of one colour.
  bool white = true, flat = quads;
  for (size_t q = 0; q < vertexCount && (white || flat); q += 4) {
    const size_t end = std::min(vertexCount, q + 4);
    uint32_t first;
    std::memcpy(&first, &vertices[q].color, 4);
    for (size_t i = q; i < end; ++i) {
      uint32_t c;
      std::memcpy(&c, &vertices[i].color, 4);
      white = white && c == 0xFFFFFFFFu;
      flat = flat && c == first;
    }
  }
  return white ? &_whiteStandard : flat ? &_flatStandard : nullptr;
}

void GLES2Renderer::releaseShaderHandle(uintptr_t handle, uint32_t generation) {
  // Slot 1 is the standard program, which lives as long as the renderer.
  if (generation != g_liveGeneration || !g_live || handle <= 1 || handle > g_live->_programs.size()) return;
  Program& p = g_live->_programs[handle - 1];
  if (p.id) {
    if (g_live->_currentProgram == p.id) g_live->_currentProgram = 0;
    glDeleteProgram(p.id);
  }
  p = Program{};
  g_live->_freePrograms.push_back(handle - 1);
}

GLES2Renderer::~GLES2Renderer() { releaseGpuObjects(); }

void GLES2Renderer::releaseGpuObjects() {
  _present = nullptr;  // it may show a window that is about to go
  if (g_live == this) {
    for (Program& p : _programs)
      if (p.id) glDeleteProgram(p.id);
    if (_alphaTest.id) glDeleteProgram(_alphaTest.id);
    releaseStandardVariants();
    if (_vbos[0]) glDeleteBuffers(kVertexBuffers, _vbos);
    if (_ibo) glDeleteBuffers(1, &_ibo);
    if (_quadIbo) glDeleteBuffers(1, &_quadIbo);
    if (_placeholderTexture) glDeleteTextures(1, &_placeholderTexture);
    g_live = nullptr;
    g_liveGeneration = 0;
    g_livePlaceholder = 0;
    Texture2D::setHandleDeleter(nullptr);
    Shader::setHandleDeleter(nullptr);
  }
  _programs.clear();
  _freePrograms.clear();
  _alphaTest = _flatStandard = _whiteStandard = Program{};
  _vbo = _ibo = _quadIbo = _boundIbo = _placeholderTexture = 0;
  for (int i = 0; i < kVertexBuffers; ++i) {
    _vbos[i] = 0;
    _vboCapacities[i] = 0;
  }
  _vboCapacity = _iboCapacity = _vboUsed = _iboUsed = 0;
}

bool GLES2Renderer::buildProgram(const std::string& vertex, const std::string& fragment, const std::string& name,
                                 Program& out, std::string& error) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, withPrecision(fragment), error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glBindAttribLocation(p, ATTRIB_POSITION, "a_position");
  glBindAttribLocation(p, ATTRIB_COLOR, "a_color");
  glBindAttribLocation(p, ATTRIB_TEXCOORD, "a_texCoord");
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[1024] = {0};
    glGetProgramInfoLog(p, sizeof buf - 1, nullptr, buf);
    error = "link: " + firstLine(buf);
    glDeleteProgram(p);
    return false;
  }
  out = Program{};
  out.id = p;
  out.uProjection = glGetUniformLocation(p, "u_projection");
  out.uTexture = glGetUniformLocation(p, "u_texture");
  out.uTime = glGetUniformLocation(p, "u_time");
  out.uAlphaThreshold = glGetUniformLocation(p, "u_alphaThreshold");
  glUseProgram(p);
  if (out.uTexture >= 0) glUniform1i(out.uTexture, 0);
  _currentProgram = p;
  (void)name;
  return true;
}

GLES2Renderer::Program* GLES2Renderer::programFor(Shader* shader) {
  if (!shader) shader = Shader::getDefault();
  if (shader->getBackendGeneration() == _generation && shader->getBackendHandle() > 0 &&
      shader->getBackendHandle() <= _programs.size())
    return &_programs[shader->getBackendHandle() - 1];
  if (shader->hasFailed(_generation)) return &_programs[0];
  Program p;
  std::string error;
  if (!buildProgram(shader->getVertexSource(), shader->getFragmentSource(), shader->getName(), p, error)) {
    log("shader %s: %s; drawing with the standard shader", shader->getName().c_str(), error.c_str());
    shader->markFailed(_generation);
    return &_programs[0];
  }
  size_t slot;
  if (!_freePrograms.empty()) {
    slot = _freePrograms.back();
    _freePrograms.pop_back();
    _programs[slot] = std::move(p);
  } else {
    slot = _programs.size();
    _programs.push_back(std::move(p));
  }
  shader->setBackendHandle(slot + 1, _generation);
  return &_programs[slot];
}

uint32_t GLES2Renderer::textureFor(Texture2D* tex) {
  if (!tex) tex = Texture2D::getWhite();
  bool current = tex->getBackendGeneration() == _generation && tex->getBackendHandle() != 0;
  if (current && tex->getBackendRevision() == tex->getRevision()) {
    GLuint name = static_cast<GLuint>(tex->getBackendHandle());
    if (_boundTexture != name) {
      glBindTexture(GL_TEXTURE_2D, name);
      _boundTexture = name;
    }
    auto it = _textureStates.find(name);
    _textureOpaque = it != _textureStates.end() && it->second.opaque;
    if (it != _textureStates.end() && it->second.linear != tex->isAntiAlias()) {
      GLint f = tex->isAntiAlias() ? GL_LINEAR : GL_NEAREST;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
      it->second.linear = tex->isAntiAlias();
    }
    return name;
  }
  // Upload (first use, new pixels, or a new context).
  if (!tex->ensurePixels() || tex->getPixelsWide() > _maxTextureSize || tex->getPixelsHigh() > _maxTextureSize) {
    if (tex->getPixelsWide() > _maxTextureSize || tex->getPixelsHigh() > _maxTextureSize)
      log("texture %s: larger than the GPU's %d pixels; showing a placeholder", tex->describe().c_str(),
          _maxTextureSize);
    // Remember the placeholder so the failure is not retried every frame.
    tex->setBackendHandle(_placeholderTexture, tex->getRevision(), _generation);
    glBindTexture(GL_TEXTURE_2D, _placeholderTexture);
    _boundTexture = _placeholderTexture;
    _textureOpaque = false;
    return _placeholderTexture;
  }
  GLuint name = current ? static_cast<GLuint>(tex->getBackendHandle()) : 0;
  if (name == _placeholderTexture) name = 0;
  if (!name) glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  _boundTexture = name;
  const Image& img = tex->getImage();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  GLint f = tex->isAntiAlias() ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  // Power-of-two placeholders repeat, so a frame rectangle beyond them still shows the checker.
  bool repeat = tex->isPlaceholder() && (img.width & (img.width - 1)) == 0 && (img.height & (img.height - 1)) == 0;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  _textureOpaque = isOpaque(img);
  _textureStates[name] = TextureState{tex->isAntiAlias(), _textureOpaque};
  tex->setBackendHandle(name, tex->getRevision(), _generation);
  ++_uploads;
  return name;
}

bool GLES2Renderer::isOpaque(const Image& img) {
  if (img.pixels.size() < 4 || img.pixels.size() % 4 != 0) return false;
  uint8_t all = 0xFF;
  for (size_t i = 3; i < img.pixels.size(); i += 4) all &= img.pixels[i];
  return all == 0xFF;
}

void GLES2Renderer::useProgram(Program& p) {
  if (_currentProgram != p.id) {
    glUseProgram(p.id);
    _currentProgram = p.id;
  }
  int w = getFrameWidth(), h = getFrameHeight();
  if (p.uProjection >= 0 && (p.projectedWidth != w || p.projectedHeight != h)) {
    // Frame pixels to clip space.
    float sx = w > 0 ? 2.0f / static_cast<float>(w) : 1.0f;
    float sy = h > 0 ? 2.0f / static_cast<float>(h) : 1.0f;
    const float m[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    glUniformMatrix4fv(p.uProjection, 1, GL_FALSE, m);
    p.projectedWidth = w;
    p.projectedHeight = h;
  }
  if (p.uTime >= 0) glUniform1f(p.uTime, static_cast<float>(Director::getInstance()->getTotalTime()));
}

void GLES2Renderer::setViewport(int drawableWidth, int drawableHeight, int x, int y) {
  _drawableWidth = drawableWidth;
  _drawableHeight = drawableHeight;
  _viewX = x;
  _viewY = y;
  _explicitViewport = true;
}

void GLES2Renderer::onBeginFrame(int w, int h, const Color4F& clear) {
  _uploads = 0;
  if (_programs.empty()) return;
  if (!_explicitViewport) {
    _drawableWidth = w;
    _drawableHeight = h;
    _viewX = _viewY = 0;
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0xFF);
  glDisable(GL_STENCIL_TEST);
  bool letterboxed = _viewX != 0 || _viewY != 0 || w != _drawableWidth || h != _drawableHeight;
  glDisable(GL_SCISSOR_TEST);
  if (letterboxed) {
    glViewport(0, 0, _drawableWidth, _drawableHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(_viewX, _viewY, w, h);
  }
  glViewport(_viewX, _viewY, w, h);
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  // The stencil is cleared when the frame's first clip needs it (most frames have none, and a
  // software rasteriser then never touches it).
  glClear(GL_COLOR_BUFFER_BIT);
  _stencilReady = false;

  // Each frame writes the oldest of a few vertex buffers, which no frame still in flight can be
  // reading, so that writing never waits and no fresh storage is allocated frame after frame.
  _vboCapacities[_vboSlot] = _vboCapacity;
  _vboSlot = (_vboSlot + 1) % kVertexBuffers;
  _vbo = _vbos[_vboSlot];
  _vboCapacity = _vboCapacities[_vboSlot];
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
  _boundIbo = _ibo;
  glEnableVertexAttribArray(ATTRIB_POSITION);
  glEnableVertexAttribArray(ATTRIB_COLOR);
  glEnableVertexAttribArray(ATTRIB_TEXCOORD);
  _vboUsed = _iboUsed = 0;
  glActiveTexture(GL_TEXTURE0);
  _maskPhase = false;
  _maskDiscard = false;
  _contentDepth = -1;
  _clipTestOn = false;
  _blend = BlendFunc{0xFFFF, 0xFFFF};
  glEnable(GL_BLEND);
  _blendEnabled = true;
}

void GLES2Renderer::setVertexPointers(size_t offset) {
  const GLsizei stride = sizeof(V2F_C4B_T2F);
  auto at = [offset](size_t field) { return reinterpret_cast<const void*>(offset + field); };
  glVertexAttribPointer(ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(V2F_C4B_T2F, x)));
  glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(V2F_C4B_T2F, color)));
  glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(V2F_C4B_T2F, u)));
}

void GLES2Renderer::drawBatch(const Material& m, const V2F_C4B_T2F* vertices, size_t vertexCount,
                              const uint16_t* indices, size_t indexCount) {
  if (_maskDiscard || _programs.empty()) return;
  Program* p;
  if (_maskPhase) {
    // The mask takes every pixel above the threshold, whatever the node's own shader.
    p = _maskThreshold < 1.0f ? &_alphaTest : &_programs[0];
  } else {
    p = programFor(m.shader);
  }
  const bool quads = isQuadPattern(indices, vertexCount, indexCount);
  if (p == &_programs[0] && !_maskPhase && _standardForms) {
    if (Program* variant = standardVariantFor(vertices, vertexCount, quads)) p = variant;
  }
  useProgram(*p);
  if (_maskPhase && p == &_alphaTest) glUniform1f(p->uAlphaThreshold, _maskThreshold);
  if (!_maskPhase && m.uniforms && p != &_programs[0]) {
    for (const auto& e : m.uniforms->entries()) {
      auto it = p->locations.find(e.name);
      int loc;
      if (it == p->locations.end()) {
        loc = glGetUniformLocation(p->id, e.name.c_str());
        p->locations.emplace(e.name, loc);
      } else {
        loc = it->second;
      }
      if (loc < 0) continue;
      switch (e.components) {
        case 1: glUniform1f(loc, e.value[0]); break;
        case 2: glUniform2f(loc, e.value[0], e.value[1]); break;
        case 3: glUniform3f(loc, e.value[0], e.value[1], e.value[2]); break;
        default: glUniform4f(loc, e.value[0], e.value[1], e.value[2], e.value[3]); break;
      }
    }
  }
  textureFor(m.texture);
  if (m.shader == Shader::getBatchedClip() && !_maskPhase) {
    if (!_clipTestOn) applyClipBatchTest();
  } else if (_clipTestOn) {
    endClipBatchTest();
  }

  // Over an opaque texture and opaque vertex colours the standard program's pixels come out with
  // alpha one, which the two alpha blends turn into the source itself: draw them unblended, so
  // the rasteriser does not read what is below (the same pixels).
  const bool standard = p == &_programs[0] || p == &_flatStandard || p == &_whiteStandard;
  bool unblended = m.blend == BlendFunc::DISABLE;
  if (!unblended && standard && !_maskPhase && _standardForms && _textureOpaque &&
      (m.blend == BlendFunc::ALPHA_PREMULTIPLIED || m.blend == BlendFunc::ALPHA_NON_PREMULTIPLIED))
    unblended = opaqueColours(vertices, vertexCount);
  if (unblended) {
    if (_blendEnabled) {
      glDisable(GL_BLEND);
      _blendEnabled = false;
    }
  } else {
    if (!_blendEnabled) {
      glEnable(GL_BLEND);
      _blendEnabled = true;
    }
    if (m.blend != _blend) {
      glBlendFunc(m.blend.src, m.blend.dst);
      _blend = m.blend;
    }
  }

  // Batches of a frame go one after another into buffers that only grow, so that no memory is
  // allocated frame after frame; the frame's vertex buffer is one that no earlier frame still in
  // flight reads (see onBeginFrame). Runs of whole quads, the common case, take their indices
  // from a buffer made once instead of uploading them.
  size_t vBytes = vertexCount * sizeof(V2F_C4B_T2F), iBytes = indexCount * sizeof(uint16_t);
  if (_vboUsed + vBytes > _vboCapacity) {
    // Growing gives the buffer fresh storage; what was drawn from the old one keeps it.
    _vboCapacity = std::max(_vboCapacity * 2, _vboUsed + vBytes + (256u << 10));
    _vboUsed = 0;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vboCapacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(_vboUsed), static_cast<GLsizeiptr>(vBytes), vertices);
  setVertexPointers(_vboUsed);
  _vboUsed += vBytes;
  if (quads) {
    bindIndexBuffer(_quadIbo);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, nullptr);
    return;
  }
  bindIndexBuffer(_ibo);
  if (_iboUsed + iBytes > _iboCapacity) {
    _iboCapacity = std::max(_iboCapacity * 2, _iboUsed + iBytes + (128u << 10));
    _iboUsed = 0;
  }
  if (_iboUsed == 0)
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_iboCapacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(_iboUsed), static_cast<GLsizeiptr>(iBytes), indices);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                 reinterpret_cast<const void*>(_iboUsed));
  _iboUsed += (iBytes + 3) & ~size_t(3);
}

bool GLES2Renderer::opaqueColours(const V2F_C4B_T2F* vertices, size_t vertexCount) {
  uint8_t all = 0xFF;
  for (size_t i = 0; i < vertexCount; ++i) all &= vertices[i].color.a;
  return all == 0xFF;
}

bool GLES2Renderer::isQuadPattern(const uint16_t* indices, size_t vertexCount, size_t indexCount) const {
  if (indexCount == 0 || indexCount % 6 != 0 || vertexCount != indexCount / 6 * 4) return false;
  if (indexCount > _quadIndices.size()) return false;
  return std::memcmp(indices, _quadIndices.data(), indexCount * sizeof(uint16_t)) == 0;
}

void GLES2Renderer::bindIndexBuffer(uint32_t buffer) {
  if (_boundIbo == buffer) return;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  _boundIbo = buffer;
}

void GLES2Renderer::contentTestBits(int depth, uint32_t& ref, uint32_t& mask) const {
  // Every level up to `depth` must pass: its bit set (normal) or clear (inverted).
  int levels = std::min(depth, MAX_STENCIL_DEPTH - 1);
  mask = 0;
  ref = 0;
  for (int i = 0; i <= levels; ++i) {
    mask |= 1u << i;
    if (!_inverted[i]) ref |= 1u << i;
  }
}

void GLES2Renderer::applyContentTest(int depth) {
  uint32_t ref, mask;
  contentTestBits(depth, ref, mask);
  glStencilFunc(GL_EQUAL, static_cast<GLint>(ref), mask);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void GLES2Renderer::prepareStencil() {
  if (_stencilReady) return;
  // The top bit is the clip bit of batched clips, set everywhere; the others are the levels of
  // clipping nodes drawn with mask passes.
  glStencilMask(0xFF);
  glClearStencil(kClipBit);
  glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  _stencilReady = true;
}

void GLES2Renderer::applyClipBatchTest() {
  // Front faces draw where the clip bit and the levels around pass; back faces flip the clip
  // bit wherever they are not discarded.
  uint32_t ref = 0, mask = 0;
  if (_contentDepth >= 0) contentTestBits(_contentDepth, ref, mask);
  prepareStencil();
  // Both faces take the same reference, masks and write mask (WebGL refuses to draw otherwise);
  // front faces keep the stencil as it is whatever the write mask.
  glEnable(GL_STENCIL_TEST);
  glStencilMask(kClipBit);
  glStencilFuncSeparate(GL_FRONT, GL_EQUAL, static_cast<GLint>(ref | kClipBit), mask | kClipBit);
  glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP);
  glStencilFuncSeparate(GL_BACK, GL_ALWAYS, static_cast<GLint>(ref | kClipBit), mask | kClipBit);
  glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_INVERT);
  _clipTestOn = true;
}

void GLES2Renderer::endClipBatchTest() {
  glStencilMask(0);
  if (_contentDepth >= 0) {
    applyContentTest(_contentDepth);
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  _clipTestOn = false;
}

void GLES2Renderer::stencilStep(StencilStep step, int depth, bool inverted, float alphaThreshold) {
  if (_programs.empty()) return;
  if (_clipTestOn) endClipBatchTest();
  switch (step) {
    case StencilStep::BEGIN_MASK: {
      if (depth >= MAX_STENCIL_DEPTH) {
        if (!_reportedDepth) {
          log("renderer: clipping nested deeper than %d levels; the inner ones draw unclipped", MAX_STENCIL_DEPTH);
          _reportedDepth = true;
        }
        _maskDiscard = true;
        return;
      }
      _inverted[depth] = inverted;
      GLuint bit = 1u << depth;
      prepareStencil();
      glEnable(GL_STENCIL_TEST);
      glStencilMask(bit);
      glClearStencil(0);
      glClear(GL_STENCIL_BUFFER_BIT);
      glStencilFunc(GL_ALWAYS, static_cast<GLint>(bit), bit);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      _maskPhase = true;
      _maskThreshold = alphaThreshold;
      break;
    }
    case StencilStep::BEGIN_CONTENT: {
      _maskDiscard = false;
      _maskPhase = false;
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glStencilMask(0);
      _contentDepth = std::min(depth, MAX_STENCIL_DEPTH - 1);
      applyContentTest(_contentDepth);
      break;
    }
    case StencilStep::END: {
      _maskDiscard = false;
      _maskPhase = false;
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      if (depth == MAX_STENCIL_DEPTH - 1) {
        // The eighth level used the clip bit: set it everywhere again.
        glStencilMask(kClipBit);
        glClearStencil(kClipBit);
        glClear(GL_STENCIL_BUFFER_BIT);
        glStencilMask(0);
      }
      if (depth == 0) {
        _contentDepth = -1;
        glDisable(GL_STENCIL_TEST);
      } else {
        _contentDepth = std::min(depth, MAX_STENCIL_DEPTH) - 1;
        applyContentTest(_contentDepth);
      }
      break;
    }
  }
}

void GLES2Renderer::onEndFrame() {
  if (_programs.empty()) return;
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  _lastUploads = _uploads;
  GLenum err = glGetError();
  if (err != GL_NO_ERROR && !_reportedGlError) {
    log("renderer: OpenGL error 0x%04x during a frame", err);
    _reportedGlError = true;
  }
  if (_present) _present();
}

bool GLES2Renderer::readPixels(Image& out) const {
  int w = _drawableWidth, h = _drawableHeight;
  if (w <= 0 || h <= 0 || _programs.empty()) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (glGetError() != GL_NO_ERROR) return false;
  out = Image{};
  out.width = w;
  out.height = h;
  out.pixels.resize(raw.size());
  size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(&out.pixels[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(h - 1 - y) * row], row);
  for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
  out.premultiplied = true;
  return true;
}

void GLES2Renderer::finish() const {
  if (!_programs.empty()) glFinish();
}

std::string GLES2Renderer::getDescription() const {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_VERSION) + " | " + str(GL_RENDERER);
}

}  // namespace eng
