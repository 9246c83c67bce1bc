#include "engine/render/Shader.h"

#include <sys/stat.h>

#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {
namespace {
Shader::HandleDeleter g_shaderDeleter = nullptr;

const char* kStandardVertex = R"(attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
  v_color = a_color;
  v_texCoord = a_texCoord;
}
)";

const char* kStandardFragment = R"(precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
  gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";
// Front faces: the standard fragment shader. Back faces are the masks of clips (and the
// bounds they are cleared in, drawn with alpha 0): they are tested as a mask pass tests them
// and leave the colour as it is (zero under blending that keeps the destination).
const char* kBatchedClipFragment = R"(precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
  vec4 c = v_color * texture2D(u_texture, v_texCoord);
  if (!gl_FrontFacing) {
    if (v_color.a > 0.0 && c.a <= u_alphaThreshold) discard;
    c = vec4(0.0);
  }
  gl_FragColor = c;
}
)";
}  // namespace

const char* Shader::standardVertexSource() { return kStandardVertex; }
const char* Shader::standardFragmentSource() { return kStandardFragment; }

Shader::~Shader() {
  if (_handle && g_shaderDeleter) g_shaderDeleter(_handle, _generation);
}

void Shader::setHandleDeleter(HandleDeleter deleter) { g_shaderDeleter = deleter; }

void Shader::setBackendHandle(uintptr_t handle, uint32_t generation) {
  _handle = handle;
  _generation = generation;
}

Shader* Shader::createWithSources(const std::string& vertexSource, const std::string& fragmentSource,
                                  const std::string& name) {
  auto* s = new Shader();
  s->_vertex = vertexSource;
  s->_fragment = fragmentSource;
  s->_name = name.empty() ? "custom shader" : name;
  s->autorelease();
  return s;
}

Shader* Shader::createWithFragmentSource(const std::string& fragmentSource, const std::string& name) {
  return createWithSources(kStandardVertex, fragmentSource, name);
}

Shader* Shader::createWithFragmentFile(const std::string& fragmentFile) {
  // Programs of their own made from the same file (a field of balls each with its light) read
  // its text once: again only when the file found is another one or has changed. A file that
  // is missing or blank is not remembered, so each asking says so.
  struct Read {
    std::string path;
    struct stat at;
    std::string source;
  };
  static std::unordered_map<std::string, Read> read;
  const std::string path = FileUtils::getInstance().fullPathForFilename(fragmentFile);
  auto it = read.find(fragmentFile);
  struct stat now;
  if (it != read.end() && !path.empty() && path == it->second.path && ::stat(path.c_str(), &now) == 0 &&
      now.st_size == it->second.at.st_size && now.st_mtim.tv_sec == it->second.at.st_mtim.tv_sec &&
      now.st_mtim.tv_nsec == it->second.at.st_mtim.tv_nsec && now.st_ino == it->second.at.st_ino) {
    return createWithFragmentSource(it->second.source, fragmentFile);
  }
  if (it != read.end()) read.erase(it);
  // Looked at before it is read: a change made between the two is seen by the next asking.
  Read r;
  const bool known = !path.empty() && ::stat(path.c_str(), &r.at) == 0;
  std::string source;
  if (!FileUtils::getInstance().getStringFromFile(fragmentFile, source)) {
    log("shader %s: fragment shader file not found or unreadable", fragmentFile.c_str());
    return nullptr;
  }
  if (source.find_first_not_of(" \t\r\n") == std::string::npos) {
    log("shader %s: fragment shader file is empty", fragmentFile.c_str());
    return nullptr;
  }
  Shader* shader = createWithFragmentSource(source, fragmentFile);
  if (shader && known) {
    r.path = path;
    r.source = std::move(source);
    read.emplace(fragmentFile, std::move(r));
  }
  return shader;
}

Shader* Shader::getDefault() {
  static Shader* standard = [] {
    auto* s = new Shader();
    s->_vertex = kStandardVertex;
    s->_fragment = kStandardFragment;
    s->_name = "standard";
    return s;  // lives for the process
  }();
  return standard;
}

Shader* Shader::getBatchedClip() {
  static Shader* clip = [] {
    auto* s = new Shader();
    s->_vertex = kStandardVertex;
    s->_fragment = kBatchedClipFragment;
    s->_name = "batched clip";
    return s;  // lives for the process
  }();
  return clip;
}

ShaderCache& ShaderCache::getInstance() {
  static ShaderCache cache;
  return cache;
}

Shader* ShaderCache::getShader(const std::string& name) const {
  auto it = _shaders.find(name);
  return it == _shaders.end() ? nullptr : it->second.get();
}

void ShaderCache::addShader(Shader* shader, const std::string& name) {
  if (shader) _shaders[name] = shader;
}

Shader* ShaderCache::getFragmentShader(const std::string& fragmentFile) {
  auto it = _shaders.find(fragmentFile);
  if (it != _shaders.end()) return it->second.get();
  Shader* s = Shader::createWithFragmentFile(fragmentFile);
  // A missing file is remembered too, so it is reported once.
  _shaders[fragmentFile] = s;
  return s;
}

void ShaderCache::removeShader(const std::string& name) { _shaders.erase(name); }
void ShaderCache::removeAll() { _shaders.clear(); }

}  // namespace eng
