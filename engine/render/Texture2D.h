#pragma once
#include <cstdint>
#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"

namespace eng {

// A picture the renderer can draw. Pixels are kept premultiplied by alpha until the GPU back end
// uploads them; after that they are dropped (a texture loaded from a file reads the file again
// if the GPU copy is ever lost). A texture loaded from a file may start with its size only: its
// pixels are read when it is first drawn. Under the null renderer only the size is kept.
class Texture2D : public Ref {
 public:
  // Premultiplies the image if it is not yet. Null for an empty image.
  static Texture2D* createWithImage(Image image);
  // A texture that knows only its size (the null renderer never draws); its pixels are read from
  // its file if it is ever drawn.
  static Texture2D* createSizeOnly(int width, int height);
  // A new magenta/black checker (for a picture that could not be loaded).
  static Texture2D* createPlaceholder(int width = 32, int height = 32);
  // The shared 1 × 1 white texture that untextured shapes draw with.
  static Texture2D* getWhite();

  int getPixelsWide() const { return _width; }
  int getPixelsHigh() const { return _height; }
  Size getContentSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
  bool hasPremultipliedAlpha() const { return true; }
  bool isPlaceholder() const { return _placeholder; }
  // Linear filtering (the default) or nearest-pixel sampling.
  void setAntiAliasTexParameters() { setAntiAlias(true); }
  void setAliasTexParameters() { setAntiAlias(false); }
  void setAntiAlias(bool on);
  bool isAntiAlias() const { return _antiAlias; }
  // The resolved file the texture came from ("" when made in memory).
  const std::string& getPath() const { return _path; }
  void setPath(const std::string& path) { _path = path; }
  // Replaces the whole picture (a label's new text). The size may change.
  void updateWithImage(Image image);
  // Keeps the pixels in memory after upload (small textures that are rebuilt often).
  void setKeepPixels(bool keep) { _keepPixels = keep; }
  // A short description for logs and cache dumps.
  std::string describe() const;

  // --- for the GPU back end ------------------------------------------------------------------
  // Bumped whenever pixels or sampling change.
  uint32_t getRevision() const { return _revision; }
  // Unique id of this texture for the life of the process.
  uint32_t getUniqueId() const { return _id; }
  const Image& getImage() const { return _image; }
  // Gets the pixels back (from the file) when they were dropped; false if that is not possible.
  bool ensurePixels();
  // Called after upload: remembers the GPU object and drops the pixels unless they are kept.
  void setBackendHandle(uintptr_t handle, uint32_t revision, uint32_t generation);
  uintptr_t getBackendHandle() const { return _handle; }
  uint32_t getBackendRevision() const { return _handleRevision; }
  uint32_t getBackendGeneration() const { return _handleGeneration; }
  using HandleDeleter = void (*)(uintptr_t handle, uint32_t generation);
  // The back end installs how its objects are freed; null when it goes away.
  static void setHandleDeleter(HandleDeleter deleter);
  // True while the null renderer is installed (pixels would never be drawn).
  static bool pixelsUseless();
  // True while a drawing renderer is installed: it gets the pixels of a texture made from a file
  // (ensurePixels) when it first draws it, so loaders may leave them undecoded.
  static bool pixelsDecodedOnFirstDraw();

  ~Texture2D() override;

 protected:
  Texture2D();
  bool initWithImage(Image image);

  Image _image;
  int _width = 0, _height = 0;
  std::string _path;
  uint32_t _id = 0;
  uint32_t _revision = 1;
  uintptr_t _handle = 0;
  uint32_t _handleRevision = 0, _handleGeneration = 0;
  bool _antiAlias = true;
  bool _keepPixels = false;
  bool _placeholder = false;
};

}  // namespace eng
