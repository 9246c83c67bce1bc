/*
 * Keeps a picture's size, its premultiplied pixels and the GPU handle made from them. Pixels come
 * in through initWithImage() or updateWithImage(), which raise _revision, or are decoded from
 * _path by ensurePixels(). Once setBackendHandle() records an upload they are dropped again unless
 * _keepPixels is set; under a null renderer they go at once and only the size stays.
 */
#include "engine/render/Texture2D.h"

#include <atomic>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/render/Renderer.h"

namespace eng {
namespace {
// Atomic, so textures constructed on different threads draw different ids.
std::atomic<uint32_t> g_nextId{1};
Texture2D::HandleDeleter g_deleter = nullptr;

}  // namespace

// With the null renderer nothing is ever drawn, so the pixels are not worth keeping.
bool Texture2D::pixelsUseless() {
  Renderer* r = Director::getInstance()->getRenderer();
  return r && r->isNull();
}

// Not the plain opposite of pixelsUseless(): with no renderer set, both return false.
bool Texture2D::pixelsDecodedOnFirstDraw() {
  Renderer* r = Director::getInstance()->getRenderer();
  return r && !r->isNull();
}

Texture2D::Texture2D() : _id(g_nextId++) {}

Texture2D::~Texture2D() {
  if (_handle && g_deleter) g_deleter(_handle, _handleGeneration);
}

void Texture2D::setHandleDeleter(HandleDeleter deleter) { g_deleter = deleter; }

Texture2D* Texture2D::createWithImage(Image image) {
  auto* t = new Texture2D();
  if (!t->initWithImage(std::move(image))) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

Texture2D* Texture2D::createSizeOnly(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto* t = new Texture2D();
  t->_width = width;
  t->_height = height;
  t->autorelease();
  return t;
}

Texture2D* Texture2D::createPlaceholder(int width, int height) {
  auto* t = new Texture2D();
  // Must come before initWithImage(), which under a null renderer drops the pixels of textures
  // without it.
  t->_keepPixels = true;
  t->initWithImage(Image::placeholder(width, height));
  t->_placeholder = true;
  t->_antiAlias = false;
  t->autorelease();
  return t;
}

Texture2D* Texture2D::getWhite() {
  static Texture2D* white = [] {
    Image img;
    img.width = img.height = 1;
    img.pixels = {255, 255, 255, 255};
    img.premultiplied = true;
    auto* t = new Texture2D();
    t->_keepPixels = true;
    t->initWithImage(std::move(img));
    return t;  // lives for the process
  }();
  return white;
}

bool Texture2D::initWithImage(Image image) {
  if (image.empty()) return false;
  image.premultiplyAlpha();
  _width = image.width;
  _height = image.height;
  _image = std::move(image);
  if (pixelsUseless() && !_keepPixels) _image.pixels = {};
  ++_revision;
  return true;
}

// Unlike initWithImage(), takes an empty image too: the texture becomes 0 x 0 and _revision still
// rises.
void Texture2D::updateWithImage(Image image) {
  if (image.empty()) {
    _image = Image{};
    _width = _height = 0;
  } else {
    image.premultiplyAlpha();
    _width = image.width;
    _height = image.height;
    _image = std::move(image);
    if (pixelsUseless() && !_keepPixels) _image.pixels = {};
  }
  _placeholder = false;
  ++_revision;
}

void Texture2D::setAntiAlias(bool on) {
  if (_antiAlias == on) return;
  // Sampling only: the back end compares it at bind time and needs no new upload.
  _antiAlias = on;
}

bool Texture2D::ensurePixels() {
  if (!_image.pixels.empty()) return true;
  if (_path.empty()) return false;
  Image img;
  std::string error;
  if (!ImageCodec::decodeFile(_path, img, error)) {
    log("texture %s: %s; showing a placeholder", _path.c_str(), error.c_str());
    return false;
  }
  // The size already given out must hold: a 64 x 64 texture whose file is now 128 x 64 keeps its
  // size and gets no pixels.
  if (img.width != _width || img.height != _height) {
    log("texture %s: now %d x %d, was %d x %d; showing a placeholder", _path.c_str(), img.width, img.height, _width,
        _height);
    return false;
  }
  img.premultiplyAlpha();
  // _revision stays as it is, since this only brings back pixels for the size already known.
  _image = std::move(img);
  return true;
}

void Texture2D::setBackendHandle(uintptr_t handle, uint32_t revision, uint32_t generation) {
  _handle = handle;
  _handleRevision = revision;
  _handleGeneration = generation;
  // Assigning a new vector gives the memory back, where clear() would keep the capacity. A zero
  // handle leaves the pixels in place.
  if (!_keepPixels && handle) _image.pixels = std::vector<uint8_t>();
}

std::string Texture2D::describe() const {
  // Needs at most 39 characters and the terminator: two ints of up to 11, 3 between them and 14
  // for the suffix.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d x %d%s", _width, _height, _placeholder ? " (placeholder)" : "");
  return _path.empty() ? std::string(buf) : _path + " " + buf;
}

}  // namespace eng
