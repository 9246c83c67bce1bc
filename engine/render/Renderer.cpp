#include "engine/render/Renderer.h"

#include <algorithm>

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
  if (_batchIndices.empty()) return;
  drawBatch(_batchMaterial, _batchVertices.data(), _batchVertices.size(), _batchIndices.data(),
            _batchIndices.size());
  ++_stats.drawCalls;
  _stats.vertices += static_cast<unsigned>(_batchVertices.size());
  _batchVertices.clear();
  _batchIndices.clear();
}

void Renderer::executeQueue(uint32_t queue) {
  // Copy the indices: sorting in place is fine, the queue is not used again this frame.
  auto& order = _queues[queue];
  std::stable_sort(order.begin(), order.end(),
                   [this](uint32_t a, uint32_t b) { return _commands[a].z < _commands[b].z; });
  for (uint32_t ci : order) {
    const Command& c = _commands[ci];
    ++_stats.commands;
    switch (c.kind) {
      case Command::Kind::DRAW: {
        if (!_batchIndices.empty() &&
            (!_batchMaterial.sameAs(c.material) || _batchVertices.size() + c.vertexCount > 65535))
          flushBatch();
        if (_batchIndices.empty()) _batchMaterial = c.material;
        uint32_t base = static_cast<uint32_t>(_batchVertices.size());
        _batchVertices.insert(_batchVertices.end(), _vertices.begin() + c.firstVertex,
                              _vertices.begin() + c.firstVertex + c.vertexCount);
        for (uint32_t k = 0; k < c.indexCount; ++k)
          _batchIndices.push_back(static_cast<uint16_t>(base + _indices[c.firstIndex + k]));
        break;
      }
      case Command::Kind::GROUP:
        executeQueue(c.group);
        break;
      case Command::Kind::STENCIL: {
        flushBatch();
        if (c.step == StencilStep::BEGIN_MASK) {
          stencilStep(c.step, _stencilDepth, c.inverted, c.alphaThreshold);
          ++_stencilDepth;
        } else if (c.step == StencilStep::BEGIN_CONTENT) {
          stencilStep(c.step, std::max(0, _stencilDepth - 1), c.inverted, c.alphaThreshold);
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
  _batchVertices.clear();
  _batchIndices.clear();
  executeQueue(0);
  flushBatch();
  _inFrame = false;
  onEndFrame();
  _lastStats = _stats;
}

}  // namespace eng
