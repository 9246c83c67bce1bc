#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/sched/Scheduler.h"

namespace eng {

TextureCache& TextureCache::getInstance() {
  static TextureCache cache;
  return cache;
}

TextureCache::~TextureCache() { stopWorker(); }

std::string TextureCache::keyFor(const std::string& name) const {
  std::string full = FileUtils::getInstance().fullPathForFilename(name);
  return full.empty() ? name : full;
}

bool TextureCache::load(const std::string& key, bool sizeOnly, Image& image, std::string& error) {
  if (!sizeOnly) return ImageCodec::decodeFile(key, image, error);
  image = Image{};
  return ImageCodec::probeFile(key, image.width, image.height, error);
}

Texture2D* TextureCache::adopt(const std::string& key, const std::string& name, bool ok, Image image,
                               const std::string& error) {
  auto it = _textures.find(key);
  if (it != _textures.end()) return it->second.get();
  Texture2D* tex = nullptr;
  if (ok)
    tex = image.pixels.empty() ? Texture2D::createSizeOnly(image.width, image.height)
                               : Texture2D::createWithImage(std::move(image));
  if (tex) {
    tex->setPath(key);
  } else {
    log("texture %s: %s; showing a placeholder", name.c_str(), ok ? "empty picture" : error.c_str());
    tex = Texture2D::createPlaceholder();
  }
  _textures[key] = tex;
  return tex;
}

Texture2D* TextureCache::loadNow(const std::string& key, const std::string& name) {
  Image image;
  std::string error;
  // A GPU renderer decodes the pixels when the texture is first drawn: decoding now would only
  // keep them in memory until then, and forever for a picture nobody draws.
  bool sizeOnly = Texture2D::pixelsUseless() || Texture2D::pixelsDecodedOnFirstDraw();
  bool ok = !name.empty() && load(key, sizeOnly, image, error);
  if (name.empty()) error = "empty file name";
  return adopt(key, name, ok, std::move(image), error);
}

Texture2D* TextureCache::addImage(const std::string& name) {
  std::string key = keyFor(name);
  auto it = _textures.find(key);
  if (it != _textures.end()) return it->second.get();
  return loadNow(key, name);
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
  if (texture && !key.empty()) _textures[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
  auto it = _textures.find(keyFor(name));
  if (it != _textures.end()) return it->second.get();
  it = _textures.find(name);
  return it == _textures.end() ? nullptr : it->second.get();
}

void TextureCache::ensureWorker() {
  if (_worker.joinable()) return;
  _quit = false;
  _worker = std::thread([this] { workerLoop(); });
}

void TextureCache::workerLoop() {
  for (;;) {
    std::shared_ptr<Request> req;
    {
      std::unique_lock<std::mutex> lock(_queueMutex);
      _queueCv.wait(lock, [this] { return _quit || !_queue.empty(); });
      if (_queue.empty()) return;  // quitting with nothing left
      req = _queue.front();
      _queue.pop_front();
    }
    Image image;
    std::string error;
    bool ok = load(req->key, req->sizeOnly, image, error);
    bool whenReady;
    {
      std::lock_guard<std::mutex> lock(req->mutex);
      req->image = std::move(image);
      req->error = error;
      req->ok = ok;
      req->decoded = true;
      whenReady = req->whenReady;
    }
    req->cv.notify_all();
    if (whenReady)
      Director::getInstance()->getScheduler()->performFunctionInMainThread([this] {
        std::shared_ptr<Request> none;
        finish(none);
      });
  }
}

void TextureCache::addImageAsync(const std::string& name, Callback callback) {
  auto req = std::make_shared<Request>();
  req->name = name;
  req->key = keyFor(name);
  req->callback = std::move(callback);
  req->whenReady = _timing == AsyncTiming::WHEN_READY;
  // Decoding ahead on the worker is what keeps a window's frames from waiting; in NEXT_FRAME
  // timing the frame waits for the worker anyway, so the pixels are left for the first draw.
  req->sizeOnly = Texture2D::pixelsUseless() || (Texture2D::pixelsDecodedOnFirstDraw() && !req->whenReady);
  _pending.push_back(req);
  bool cached = _textures.count(req->key) > 0;
  bool decodedHere = cached || name.empty();
  if (decodedHere) {
    req->decoded = true;
    req->ok = cached;
    if (!cached) req->error = "empty file name";
  } else {
#ifdef __EMSCRIPTEN__
    // The browser build runs without threads: decode now, deliver in a later frame as usual.
    req->ok = load(req->key, req->sizeOnly, req->image, req->error);
    req->decoded = true;
    decodedHere = true;
#else
    ensureWorker();
    {
      std::lock_guard<std::mutex> lock(_queueMutex);
      _queue.push_back(req);
    }
    _queueCv.notify_one();
#endif
  }
  if (_timing == AsyncTiming::NEXT_FRAME || decodedHere)
    Director::getInstance()->getScheduler()->performFunctionInMainThread([this, req] { finish(req); });
}

void TextureCache::finish(const std::shared_ptr<Request>& upTo) {
  // In NEXT_FRAME timing, everything requested up to `upTo` is delivered now, waiting if needed,
  // and nothing after it: whether a later request's picture happens to be decoded already must
  // not decide its frame, or runs would differ with the machine's load.
  size_t limit = _pending.size();  // requests made by the callbacks below wait for their own turn
  if (upTo && !upTo->whenReady) {
    size_t last = 0;
    while (last < _pending.size() && _pending[last] != upTo) ++last;
    if (last == _pending.size()) return;  // delivered already
    limit = last + 1;
    for (size_t i = 0; i < limit; ++i) {
      Request& r = *_pending[i];
      std::unique_lock<std::mutex> lock(r.mutex);
      r.cv.wait(lock, [&] { return r.decoded; });
    }
  }
  // Deliver the leading requests that are decoded, in request order.
  for (size_t delivered = 0; delivered < limit && !_pending.empty(); ++delivered) {
    std::shared_ptr<Request> r = _pending.front();
    {
      std::lock_guard<std::mutex> lock(r->mutex);
      if (!r->decoded) break;
    }
    _pending.erase(_pending.begin());
    Texture2D* tex = adopt(r->key, r->name, r->ok, std::move(r->image), r->error);
    if (!r->cancelled && r->callback) {
      RefPtr<Texture2D> keep(tex);
      Callback cb = std::move(r->callback);
      cb(tex);
    }
  }
}

void TextureCache::unbindImageAsync(const std::string& name) {
  std::string key = keyFor(name);
  for (auto& r : _pending)
    if (r->key == key || r->name == name) r->cancelled = true;
}

void TextureCache::unbindAllImageAsync() {
  for (auto& r : _pending) r->cancelled = true;
}

size_t TextureCache::getPendingAsyncCount() const { return _pending.size(); }

void TextureCache::removeTexture(Texture2D* texture) {
  for (auto it = _textures.begin(); it != _textures.end();) {
    if (it->second.get() == texture) it = _textures.erase(it);
    else ++it;
  }
}

void TextureCache::removeTextureForKey(const std::string& name) {
  if (_textures.erase(keyFor(name)) == 0) _textures.erase(name);
}

void TextureCache::removeUnusedTextures() {
  for (auto it = _textures.begin(); it != _textures.end();) {
    if (it->second->getReferenceCount() == 1) it = _textures.erase(it);
    else ++it;
  }
}

void TextureCache::removeAllTextures() { _textures.clear(); }

std::string TextureCache::getCachedTextureInfo() const {
  std::string out;
  size_t bytes = 0;
  for (const auto& [key, tex] : _textures) {
    out += "  " + tex->describe() + "\n";
    bytes += static_cast<size_t>(tex->getPixelsWide()) * static_cast<size_t>(tex->getPixelsHigh()) * 4;
  }
  out += std::to_string(_textures.size()) + " textures, " + std::to_string(bytes / 1024) + " KiB\n";
  return out;
}

void TextureCache::stopWorker() {
  {
    std::lock_guard<std::mutex> lock(_queueMutex);
    _quit = true;
  }
  _queueCv.notify_all();
  if (_worker.joinable()) _worker.join();
  _quit = false;
}

}  // namespace eng
