#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

namespace eng {

// Textures by file. Names are resolved through FileUtils; a texture is kept under its resolved
// path. While a renderer is installed, files are only checked and measured, not decoded: the null
// renderer never needs the pixels, and a drawing one reads them when it first draws the texture
// (a window's asynchronous loads still decode ahead, see below). A file that is missing or whose
// chunks are damaged is reported in one log line and gets a placeholder texture (kept, so it is
// reported once).
//
// Asynchronous loading reads files on one background thread (decoding them in WHEN_READY timing,
// only measuring them in NEXT_FRAME timing under a renderer); completion callbacks run on the
// main thread (from the scheduler's update) in the order the requests were made. Two timings:
//   NEXT_FRAME (default): every callback runs in the first update after its request, waiting for
//     the decode if it is not done yet, so a run is the same frame by frame on every machine;
//   WHEN_READY: a callback runs in the first update after its decode finished (the window uses
//     this so that a long decode never holds a frame).
class TextureCache {
 public:
  enum class AsyncTiming { NEXT_FRAME, WHEN_READY };
  using Callback = std::function<void(Texture2D*)>;

  static TextureCache& getInstance();

  // Loads at once. Never null: a placeholder stands in for a picture that could not be loaded.
  Texture2D* addImage(const std::string& name);
  // Adds a texture under a key of the caller's choosing.
  void addTexture(Texture2D* texture, const std::string& key);
  void addImageAsync(const std::string& name, Callback callback);
  // Drops the pending callbacks of one file, or of all (the decode itself still finishes).
  void unbindImageAsync(const std::string& name);
  void unbindAllImageAsync();
  void setAsyncTiming(AsyncTiming timing) { _timing = timing; }
  AsyncTiming getAsyncTiming() const { return _timing; }
  // Requests whose callbacks have not run yet.
  size_t getPendingAsyncCount() const;

  // Null when the file has not been loaded.
  Texture2D* getTextureForKey(const std::string& name) const;
  void removeTexture(Texture2D* texture);
  void removeTextureForKey(const std::string& name);
  // Drops textures nobody else holds.
  void removeUnusedTextures();
  void removeAllTextures();
  size_t getTextureCount() const { return _textures.size(); }
  std::string getCachedTextureInfo() const;

  // Waits for the background thread to finish and stops it (at shutdown).
  void stopWorker();

  ~TextureCache();

 private:
  struct Request {
    std::string key;      // resolved path, or the name when not found
    std::string name;     // as asked
    Callback callback;
    bool cancelled = false;  // main thread only
    bool whenReady = false;   // set before the worker sees the request
    bool sizeOnly = false;    // the null renderer: read the size, not the pixels
    // Filled by the worker.
    std::mutex mutex;
    std::condition_variable cv;
    bool decoded = false;
    bool ok = false;
    Image image;
    std::string error;
  };

  TextureCache() = default;
  std::string keyFor(const std::string& name) const;
  Texture2D* loadNow(const std::string& key, const std::string& name);
  Texture2D* adopt(const std::string& key, const std::string& name, bool ok, Image image, const std::string& error);
  // Decodes the file, or with sizeOnly only reads its size into image.width/height.
  static bool load(const std::string& key, bool sizeOnly, Image& image, std::string& error);
  void finish(const std::shared_ptr<Request>& request);
  void workerLoop();
  void ensureWorker();

  std::unordered_map<std::string, RefPtr<Texture2D>> _textures;
  AsyncTiming _timing = AsyncTiming::NEXT_FRAME;
  std::vector<std::shared_ptr<Request>> _pending;  // main thread, in request order

  std::thread _worker;
  std::mutex _queueMutex;
  std::condition_variable _queueCv;
  std::deque<std::shared_ptr<Request>> _queue;
  bool _quit = false;
};

}  // namespace eng
