#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"

namespace eng {

// A GPU program: the standard vertex shader (or a custom one) and a fragment shader in GLSL ES
// 1.00. The standard vertex shader hands the fragment shader
//     varying vec4 v_color;      // vertex colour, premultiplied by alpha
//     varying vec2 v_texCoord;   // texture coordinates
// and these uniforms are set for every draw when the program declares them:
//     uniform sampler2D u_texture;  // the node's texture (white for untextured shapes)
//     uniform float u_time;         // seconds of virtual time since start
// A fragment source without a precision statement gets "precision mediump float;" put in front.
// Nodes set further float uniforms of their own (UniformSet). Compilation happens in the GPU
// back end the first time the shader draws; a shader that does not compile is reported in one
// log line naming it and then draws as the standard shader.
class Shader : public Ref {
 public:
  static Shader* createWithSources(const std::string& vertexSource, const std::string& fragmentSource,
                                   const std::string& name);
  // The standard vertex shader with this fragment shader.
  static Shader* createWithFragmentSource(const std::string& fragmentSource, const std::string& name = "");
  // Reads the fragment shader through FileUtils; null (and one log line) if it cannot be read or
  // is blank. The text of a file read before is used again while the file found is the same.
  static Shader* createWithFragmentFile(const std::string& fragmentFile);
  // The standard position-texture-colour program (shared).
  static Shader* getDefault();
  // What batches holding clips are drawn with (Renderer::supportsBatchedClips): front faces as
  // the standard program; back faces write transparent black after the clip's alpha test.
  static Shader* getBatchedClip();

  static const char* standardVertexSource();
  static const char* standardFragmentSource();

  const std::string& getVertexSource() const { return _vertex; }
  const std::string& getFragmentSource() const { return _fragment; }
  const std::string& getName() const { return _name; }

  // --- for the GPU back end ------------------------------------------------------------------
  uintptr_t getBackendHandle() const { return _handle; }
  uint32_t getBackendGeneration() const { return _generation; }
  void setBackendHandle(uintptr_t handle, uint32_t generation);
  // Set when compiling failed in that back-end generation (the shader then draws as the default).
  bool hasFailed(uint32_t generation) const { return _failedGeneration == generation && generation != 0; }
  void markFailed(uint32_t generation) { _failedGeneration = generation; }
  using HandleDeleter = void (*)(uintptr_t handle, uint32_t generation);
  static void setHandleDeleter(HandleDeleter deleter);

  ~Shader() override;

 protected:
  Shader() = default;
  std::string _vertex, _fragment, _name;
  uintptr_t _handle = 0;
  uint32_t _generation = 0;
  uint32_t _failedGeneration = 0;
};

// Shaders by name, so that nodes share one program per fragment file.
class ShaderCache {
 public:
  static ShaderCache& getInstance();
  Shader* getShader(const std::string& name) const;
  void addShader(Shader* shader, const std::string& name);
  // The shader of the standard vertex shader and this fragment file, loaded once; null if the
  // file cannot be read (one log line the first time).
  Shader* getFragmentShader(const std::string& fragmentFile);
  void removeShader(const std::string& name);
  void removeAll();

 private:
  ShaderCache() = default;
  std::unordered_map<std::string, RefPtr<Shader>> _shaders;
};

}  // namespace eng
