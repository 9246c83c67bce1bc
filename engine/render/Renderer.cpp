#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/DrawHooks.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace eng {

// --- uniforms ------------------------------------------------------------------------------

bool UniformSet::Entry::operator==(const Entry& o) const {
  if (components != o.components || name != o.name) return false;
  for (int i = 0; i < components; ++i)
    if (value[i] != o.value[i]) return false;
  return true;
}

UniformSet::Entry& UniformSet::entry(const std::string& name) {
  for (auto& e : _entries)
    if (e.name == name) return e;
  _entries.push_back(Entry{name, 1, {0, 0, 0, 0}});
  return _entries.back();
}

void UniformSet::setFloat(const std::string& name, float v) {
  Entry& e = entry(name);
  e.components = 1;
  e.value[0] = v;
}

void UniformSet::setVec2(const std::string& name, const Vec2& v) {
  Entry& e = entry(name);
  e.components = 2;
  e.value[0] = v.x;
  e.value[1] = v.y;
}

void UniformSet::setVec4(const std::string& name, float x, float y, float z, float w) {
  Entry& e = entry(name);
  e.components = 4;
  e.value[0] = x;
  e.value[1] = y;
  e.value[2] = z;
  e.value[3] = w;
}

bool UniformSet::getFloat(const std::string& name, float& out) const {
  for (const auto& e : _entries)
    if (e.name == name) {
      out = e.value[0];
      return true;
    }
  return false;
}

bool Material::sameAs(const Material& o) const {
  if (texture != o.texture || shader != o.shader || blend != o.blend) return false;
  if (uniforms == o.uniforms) return true;
  bool aEmpty = !uniforms || uniforms->empty();
  bool bEmpty = !o.uniforms || o.uniforms->empty();
  if (aEmpty || bEmpty) return aEmpty && bEmpty;
  return *uniforms == *o.uniforms;
}

// --- renderer ------------------------------------------------------------------------------

Renderer::Renderer() {
  // Colour layers draw through this hook, so any renderer can show them.
  DrawHooks::solidRect = [](Renderer* r, const AffineTransform& t, const Rect& rect, const Color4B& c, float z) {
    if (r && r->isInFrame()) r->addSolidRect(t, rect, c, z);
  };
}

Renderer::~Renderer() = default;

void Renderer::beginFrame(int pixelWidth, int pixelHeight, const Color4F& clear) {
  _frameWidth = pixelWidth;
  _frameHeight = pixelHeight;
  _commands.clear();
  _vertices.clear();
  _indices.clear();
  for (size_t i = 0; i < _queuesUsed; ++i) _queues[i].clear();
  _queuesUsed = 1;
  if (_queues.empty()) _queues.emplace_back();
  _groupStack.assign(1, 0);
  _stats = FrameStats{};
  _inFrame = true;
  onBeginFrame(pixelWidth, pixelHeight, clear);
}

uint32_t Renderer::newCommand(Command::Kind kind, float z) {
  uint32_t index = static_cast<uint32_t>(_commands.size());
  _commands.emplace_back();
  _commands.back().kind = kind;
  _commands.back().z = z;
  _queues[_groupStack.back()].push_back(index);
  return index;
}

Renderer::Command* Renderer::mergeableDraw(const Material& material, float z) {
  auto& queue = _queues[_groupStack.back()];
  if (queue.empty()) return nullptr;
  Command& last = _commands[queue.back()];
  if (last.kind != Command::Kind::DRAW || last.z != z || !last.material.sameAs(material)) return nullptr;
  // Only when its vertices end the arena, so appending keeps them contiguous.
  if (last.firstVertex + last.vertexCount != _vertices.size()) return nullptr;
  if (last.vertexCount > 60000) return nullptr;
  return &last;
}

namespace {
// The standard shader and the white texture are what null means, so that both spellings batch.
Material normalized(const Material& m) {
  Material n = m;
  if (n.shader == Shader::getDefault()) n.shader = nullptr;
  if (n.texture == Texture2D::getWhite()) n.texture = nullptr;
  return n;
}
}  // namespace

void Renderer::addQuads(const Material& materialIn, const V2F_C4B_T2F_Quad* quads, size_t count, float globalZ) {
  if (!_inFrame || count == 0) return;
  const Material material = normalized(materialIn);
  Command* cmd = mergeableDraw(material, globalZ);
  if (!cmd) {
    uint32_t i = newCommand(Command::Kind::DRAW, globalZ);
    cmd = &_commands[i];
    cmd->material = material;
    cmd->firstVertex = static_cast<uint32_t>(_vertices.size());
    cmd->firstIndex = static_cast<uint32_t>(_indices.size());
  }
  for (size_t q = 0; q < count; ++q) {
    uint16_t base = static_cast<uint16_t>(cmd->vertexCount);
    _vertices.push_back(quads[q].bl);
    _vertices.push_back(quads[q].br);
    _vertices.push_back(quads[q].tl);
    _vertices.push_back(quads[q].tr);
    const uint16_t idx[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                             static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                             static_cast<uint16_t>(base + 3)};
    _indices.insert(_indices.end(), idx, idx + 6);
    cmd->vertexCount += 4;
    cmd->indexCount += 6;
    if (cmd->vertexCount > 60000 && q + 1 < count) {
      addQuads(materialIn, quads + q + 1, count - q - 1, globalZ);
      return;
    }
  }
}

void Renderer::addTriangles(const Material& materialIn, const V2F_C4B_T2F* vertices, size_t vertexCount,
                            const uint16_t* indices, size_t indexCount, float globalZ) {
  if (!_inFrame || vertexCount == 0 || indexCount == 0) return;
  const Material material = normalized(materialIn);
  if (vertexCount > 65535) {
    log("renderer: %zu vertices in one shape is more than one draw can take; not drawn", vertexCount);
    return;
  }
  Command* cmd = mergeableDraw(material, globalZ);
  if (cmd && cmd->vertexCount + vertexCount > 65535) cmd = nullptr;
  if (!cmd) {
    uint32_t i = newCommand(Command::Kind::DRAW, globalZ);
    cmd = &_commands[i];
    cmd->material = material;
    cmd->firstVertex = static_cast<uint32_t>(_vertices.size());
    cmd->firstIndex = static_cast<uint32_t>(_indices.size());
  }
  uint32_t base = cmd->vertexCount;
  _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
  for (size_t i = 0; i < indexCount; ++i) {
    uint16_t idx = indices[i] < vertexCount ? indices[i] : 0;
    _indices.push_back(static_cast<uint16_t>(base + idx));
  }
  cmd->vertexCount += static_cast<uint32_t>(vertexCount);
  cmd->indexCount += static_cast<uint32_t>(indexCount);
}

void Renderer::addSolidRect(const AffineTransform& t, const Rect& rect, const Color4B& c, float globalZ) {
  if (c.a == 0) return;
  Color4B pm(static_cast<uint8_t>(c.r * c.a / 255), static_cast<uint8_t>(c.g * c.a / 255),
             static_cast<uint8_t>(c.b * c.a / 255), c.a);
  V2F_C4B_T2F_Quad q;
  auto corner = [&](V2F_C4B_T2F& v, float x, float y) {
    Vec2 p = t.apply(Vec2(x, y));
    v.x = p.x;
    v.y = p.y;
    v.color = pm;
    v.u = 0.5f;
    v.v = 0.5f;
  };
  corner(q.bl, rect.getMinX(), rect.getMinY());
  corner(q.br, rect.getMaxX(), rect.getMinY());
  corner(q.tl, rect.getMinX(), rect.getMaxY());
  corner(q.tr, rect.getMaxX(), rect.getMaxY());
  addQuads(Material{}, &q, 1, globalZ);
}

void Renderer::pushGroup(float globalZ) {
  if (!_inFrame) return;
  uint32_t cmd = newCommand(Command::Kind::GROUP, globalZ);
  if (_queuesUsed == _queues.size()) _queues.emplace_back();
  uint32_t q = static_cast<uint32_t>(_queuesUsed++);
  _queues[q].clear();
  _commands[cmd].group = q;
  _groupStack.push_back(q);
}

void Renderer::popGroup() {
  if (!_inFrame) return;
  if (_groupStack.size() > 1) _groupStack.pop_back();
}

void Renderer::addStencilStep(StencilStep step, float globalZ, bool inverted, float alphaThreshold) {
  if (!_inFrame) return;
  uint32_t i = newCommand(Command::Kind::STENCIL, globalZ);
  _commands[i].step = step;
  _commands[i].inverted = inverted;
  _commands[i].alphaThreshold = alphaThreshold;
}

void Renderer::flushBatch() {
  if (!_batchIndices.empty()) {
    drawBatch(_batchMaterial, _batchVertices.data(), _batchVertices.size(), _batchIndices.data(),
              _batchIndices.size());
    ++_stats.drawCalls;
    _stats.vertices += static_cast<unsigned>(_batchVertices.size());
  }
  _batchVertices.clear();
  _batchIndices.clear();
  _batchIsClip = false;
}

void Renderer::appendToBatch(const Command& c) {
  if (!_batchIndices.empty()) {
    const bool fits = _batchVertices.size() + c.vertexCount <= 65535;
    if (!fits || !(_batchMaterial.sameAs(c.material) || (_batchIsClip && _batchMaterial.texture == c.material.texture &&
                                                          _batchMaterial.blend == c.material.blend &&
                                                          canDrawInClipBatch(c))))
      flushBatch();
  }
  if (_batchIndices.empty()) {
    _batchMaterial = c.material;
    _batchIsClip = false;
  }
  appendVertices(c);
}

void Renderer::appendVertices(const Command& c) {
  uint32_t base = static_cast<uint32_t>(_batchVertices.size());
  _batchVertices.insert(_batchVertices.end(), _vertices.begin() + c.firstVertex,
                        _vertices.begin() + c.firstVertex + c.vertexCount);
  for (uint32_t k = 0; k < c.indexCount; ++k)
    _batchIndices.push_back(static_cast<uint16_t>(base + _indices[c.firstIndex + k]));
}

// --- clips drawn inside batches ----------------------------------------------------------------
//
// A clip whose mask is one quad from one texture draws within the batches around it: its bounds
// (a rectangle around mask and content) and the mask, both turned clockwise, flip the clip bit,
// so that inside the bounds it is set only where the mask passes its alpha test; the content
// draws where the bit is set; then mask and bounds flip it back, in the reverse order. The mask
// covers exactly the pixels a mask pass would test, with the same values, so the pixels are
// the same. Everything in such a batch must face front beyond doubt, or it would flip the bit.

namespace {
constexpr float kMaxClipCoordinate = 4096;

// Blending under which a transparent black fragment leaves the destination as it was.
bool keepsDestinationUnderZero(const BlendFunc& b) {
  return b.dst == blend::ONE || b.dst == blend::ONE_MINUS_SRC_ALPHA || b.dst == blend::ONE_MINUS_SRC_COLOR;
}

bool materialCanClip(const Material& m) {
  return !m.shader && (!m.uniforms || m.uniforms->empty()) && keepsDestinationUnderZero(m.blend);
}

enum class Facing { FRONT, EMPTY, OTHER };

// How a triangle faces once a rasteriser has snapped its corners to a fraction of a pixel: FRONT
// when counter-clockwise by a margin that no snapping can undo, EMPTY when two corners are the
// same point (nothing is drawn however it turns), OTHER otherwise (far away or not a number
// included).
Facing facing(const V2F_C4B_T2F& a, const V2F_C4B_T2F& b, const V2F_C4B_T2F& c) {
  for (const V2F_C4B_T2F* v : {&a, &b, &c})
    if (!(std::fabs(v->x) <= kMaxClipCoordinate && std::fabs(v->y) <= kMaxClipCoordinate)) return Facing::OTHER;
  const float ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
  const float area2 = ux * vy - uy * vx;
  // Moving each corner by up to 1/512 pixel changes twice the area by at most the perimeter
  // (measured along the axes) / 512; the margin is sixteen times that.
  const float perimeter =
      std::fabs(ux) + std::fabs(uy) + std::fabs(vx) + std::fabs(vy) + std::fabs(c.x - b.x) + std::fabs(c.y - b.y);
  if (area2 > perimeter * (1.0f / 32)) return Facing::FRONT;
  if ((a.x == b.x && a.y == b.y) || (a.x == c.x && a.y == c.y) || (b.x == c.x && b.y == c.y)) return Facing::EMPTY;
  return Facing::OTHER;
}

bool allFaceFront(const V2F_C4B_T2F* v, const uint16_t* idx, size_t indexCount) {
  for (size_t i = 0; i + 2 < indexCount; i += 3)
    if (facing(v[idx[i]], v[idx[i + 1]], v[idx[i + 2]]) == Facing::OTHER) return false;
  return indexCount % 3 == 0;
}
}  // namespace

bool Renderer::canDrawInClipBatch(const Command& c) const {
  return c.kind == Command::Kind::DRAW && materialCanClip(c.material) &&
         allFaceFront(&_vertices[c.firstVertex], &_indices[c.firstIndex], c.indexCount);
}

bool Renderer::batchCanBecomeClipBatch() const {
  return !_batchIsClip && materialCanClip(_batchMaterial) &&
         allFaceFront(_batchVertices.data(), _batchIndices.data(), _batchIndices.size());
}

void Renderer::beginClipBatch(const Material& m, float threshold) {
  if (!_batchIndices.empty()) {
    const bool same = _batchMaterial.texture == m.texture && _batchMaterial.blend == m.blend;
    if (same && _batchIsClip && _batchThreshold == threshold) return;
    if (!(same && batchCanBecomeClipBatch())) flushBatch();
  }
  if (_batchIndices.empty()) _batchMaterial = Material{m.texture, nullptr, nullptr, m.blend};
  _batchIsClip = true;
  _batchThreshold = threshold;
  // A threshold of 1 or more counts every pixel of the mask: nothing is below -1.
  _clipUniforms.setFloat("u_alphaThreshold", threshold < 1 ? threshold : -1.0f);
  _batchMaterial.shader = Shader::getBatchedClip();
  _batchMaterial.uniforms = &_clipUniforms;
}

void Renderer::appendClipDraw(const Command& c, float threshold) {
  beginClipBatch(c.material, threshold);
  if (_batchVertices.size() + c.vertexCount > 65535) {
    flushBatch();
    beginClipBatch(c.material, threshold);
  }
  appendVertices(c);
}

void Renderer::appendClipToggle(const std::vector<uint32_t>& mask, const Rect& bounds, float threshold) {
  const Command& m = _commands[mask[0]];
  Material material = m.material;
  material.blend = BlendFunc::ALPHA_PREMULTIPLIED;
  if (!_batchIndices.empty() && _batchMaterial.texture == material.texture &&
      keepsDestinationUnderZero(_batchMaterial.blend))
    material.blend = _batchMaterial.blend;
  beginClipBatch(material, threshold);
  if (_batchVertices.size() + 8 > 65535) {
    flushBatch();
    beginClipBatch(material, threshold);
  }
  const uint32_t base = static_cast<uint32_t>(_batchVertices.size());
  // The bounds: alpha 0, so never tested away; (bl, br, tl, tr) drawn clockwise.
  const float x0 = bounds.getMinX(), y0 = bounds.getMinY(), x1 = bounds.getMaxX(), y1 = bounds.getMaxY();
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  for (const auto& p : corners) {
    V2F_C4B_T2F v;
    v.x = p[0];
    v.y = p[1];
    v.color = Color4B(0, 0, 0, 0);
    _batchVertices.push_back(v);
  }
  const uint16_t boundsIdx[6] = {0, 2, 1, 2, 3, 1};
  // The mask quad, each triangle (a, b, c) as (b, a, c): a rasteriser turns a clockwise triangle
  // back into the order it was given in before drawing it.
  _batchVertices.insert(_batchVertices.end(), _vertices.begin() + m.firstVertex,
                        _vertices.begin() + m.firstVertex + m.vertexCount);
  uint16_t maskIdx[6];
  for (int t = 0; t < 6; t += 3) {
    maskIdx[t] = static_cast<uint16_t>(4 + _indices[m.firstIndex + t + 1]);
    maskIdx[t + 1] = static_cast<uint16_t>(4 + _indices[m.firstIndex + t]);
    maskIdx[t + 2] = static_cast<uint16_t>(4 + _indices[m.firstIndex + t + 2]);
  }
  // Opening: bounds then mask; closing: mask then bounds (the first toggle of a pair opens).
  const bool opening = !_clipOpen;
  const uint16_t* first = opening ? boundsIdx : maskIdx;
  const uint16_t* second = opening ? maskIdx : boundsIdx;
  for (int k = 0; k < 6; ++k) _batchIndices.push_back(static_cast<uint16_t>(base + first[k]));
  for (int k = 0; k < 6; ++k) _batchIndices.push_back(static_cast<uint16_t>(base + second[k]));
  _clipOpen = opening;
}

bool Renderer::drawClipInBatch(uint32_t queue) {
  if (!_batchedClips || !supportsBatchedClips() || _maskPhases > 0 || _stencilDepth >= MAX_STENCIL_DEPTH) return false;
  auto byZ = [this](uint32_t a, uint32_t b) { return _commands[a].z < _commands[b].z; };
  auto& order = _queues[queue];
  if (order.size() != 5) return false;
  std::stable_sort(order.begin(), order.end(), byZ);
  const Command& begin = _commands[order[0]];
  const Command& maskGroup = _commands[order[1]];
  const Command& content = _commands[order[2]];
  const Command& contentGroup = _commands[order[3]];
  const Command& end = _commands[order[4]];
  if (begin.kind != Command::Kind::STENCIL || begin.step != StencilStep::BEGIN_MASK || begin.inverted ||
      maskGroup.kind != Command::Kind::GROUP || content.kind != Command::Kind::STENCIL ||
      content.step != StencilStep::BEGIN_CONTENT || contentGroup.kind != Command::Kind::GROUP ||
      end.kind != Command::Kind::STENCIL || end.step != StencilStep::END)
    return false;
  const float threshold = begin.alphaThreshold;

  // The mask: one counter-clockwise quad (its two triangles cannot overlap), with alpha above 0
  // wherever the threshold applies.
  auto& mask = _queues[maskGroup.group];
  if (mask.size() != 1) return false;
  const Command& m = _commands[mask[0]];
  if (m.kind != Command::Kind::DRAW || m.vertexCount != 4 || m.indexCount != 6) return false;
  static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
  if (!std::equal(kQuad, kQuad + 6, _indices.begin() + m.firstIndex)) return false;
  const V2F_C4B_T2F* mv = &_vertices[m.firstVertex];
  if (facing(mv[0], mv[1], mv[2]) != Facing::FRONT || facing(mv[2], mv[1], mv[3]) != Facing::FRONT) return false;
  float minX = mv[0].x, maxX = mv[0].x, minY = mv[0].y, maxY = mv[0].y;
  for (int i = 0; i < 4; ++i) {
    if (threshold < 1 && mv[i].color.a == 0) return false;
    minX = std::min(minX, mv[i].x);
    maxX = std::max(maxX, mv[i].x);
    minY = std::min(minY, mv[i].y);
    maxY = std::max(maxY, mv[i].y);
  }

  // The content: draws only, each able to share a clip batch.
  auto& drawn = _queues[contentGroup.group];
  std::stable_sort(drawn.begin(), drawn.end(), byZ);
  for (uint32_t ci : drawn) {
    const Command& c = _commands[ci];
    if (!canDrawInClipBatch(c)) return false;
    for (uint32_t k = 0; k < c.vertexCount; ++k) {
      const V2F_C4B_T2F& v = _vertices[c.firstVertex + k];
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y);
      maxY = std::max(maxY, v.y);
    }
  }

  _stats.commands += static_cast<unsigned>(5 + mask.size() + drawn.size());
  if (drawn.empty()) return true;  // a mask alone shows nothing
  // Whole pixels around everything drawn, so that every pixel of the content is inside.
  const Rect bounds(std::floor(minX) - 1, std::floor(minY) - 1, std::ceil(maxX) - std::floor(minX) + 2,
                    std::ceil(maxY) - std::floor(minY) + 2);
  _clipOpen = false;
  appendClipToggle(mask, bounds, threshold);
  for (uint32_t ci : drawn) appendClipDraw(_commands[ci], threshold);
  appendClipToggle(mask, bounds, threshold);
  return true;
}

void Renderer::executeQueue(uint32_t queue) {
  // Sorting in place is fine, the queue is not used again this frame.
  auto& order = _queues[queue];
  std::stable_sort(order.begin(), order.end(),
                   [this](uint32_t a, uint32_t b) { return _commands[a].z < _commands[b].z; });
  for (uint32_t ci : order) {
    const Command& c = _commands[ci];
    ++_stats.commands;
    switch (c.kind) {
      case Command::Kind::DRAW:
        appendToBatch(c);
        break;
      case Command::Kind::GROUP:
        if (!drawClipInBatch(c.group)) executeQueue(c.group);
        break;
      case Command::Kind::STENCIL: {
        flushBatch();
        if (c.step == StencilStep::BEGIN_MASK) {
          stencilStep(c.step, _stencilDepth, c.inverted, c.alphaThreshold);
          ++_stencilDepth;
          ++_maskPhases;
        } else if (c.step == StencilStep::BEGIN_CONTENT) {
          stencilStep(c.step, std::max(0, _stencilDepth - 1), c.inverted, c.alphaThreshold);
          _maskPhases = std::max(0, _maskPhases - 1);
        } else {
          _stencilDepth = std::max(0, _stencilDepth - 1);
          stencilStep(c.step, _stencilDepth, c.inverted, c.alphaThreshold);
        }
        break;
      }
    }
  }
}

void Renderer::endFrame() {
  if (!_inFrame) return;
  _stencilDepth = 0;
  _maskPhases = 0;
  _batchVertices.clear();
  _batchIndices.clear();
  _batchIsClip = false;
  executeQueue(0);
  flushBatch();
  _inFrame = false;
  onEndFrame();
  _lastStats = _stats;
}

}  // namespace eng
