#pragma once
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

// Intrusive reference count. A new object starts with one reference owned by its creator;
// autorelease() hands that reference to the pool, which drops it at the end of the frame.
class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  // Inline: actions, frames and sprites are held and let go many times a frame.
  void retain() {
    assert(_referenceCount > 0);
    ++_referenceCount;
  }
  void release() {
    assert(_referenceCount > 0);
    if (--_referenceCount == 0) destroy();
  }
  Ref* autorelease();
  unsigned getReferenceCount() const { return _referenceCount; }

  // Number of Ref objects alive in the process (for leak checks in tests).
  static long liveObjects();

 protected:
  Ref();
  virtual ~Ref();

 private:
  void destroy();  // out of line: the last release, which deletes
  unsigned _referenceCount = 1;
};

class AutoreleasePool {
 public:
  static AutoreleasePool& getInstance();
  void addObject(Ref* object) { _objects.push_back(object); }
  // Releases every object added so far (objects autoreleased while draining wait for the next).
  void clear();
  size_t size() const { return _objects.size(); }

 private:
  std::vector<Ref*> _objects;
};

// Holder that retains what it points to.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* p) : _ptr(p) {
    if (_ptr) _ptr->retain();
  }
  RefPtr(const RefPtr& o) : RefPtr(o._ptr) {}
  RefPtr(RefPtr&& o) noexcept : _ptr(std::exchange(o._ptr, nullptr)) {}
  template <class U>
  RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
  ~RefPtr() {
    if (_ptr) _ptr->release();
  }
  RefPtr& operator=(const RefPtr& o) {
    reset(o._ptr);
    return *this;
  }
  RefPtr& operator=(RefPtr&& o) noexcept {
    if (this != &o) {
      T* old = _ptr;
      _ptr = std::exchange(o._ptr, nullptr);
      if (old) old->release();
    }
    return *this;
  }
  RefPtr& operator=(T* p) {
    reset(p);
    return *this;
  }
  void reset(T* p = nullptr) {
    if (p) p->retain();
    T* old = _ptr;
    _ptr = p;
    if (old) old->release();
  }
  T* get() const { return _ptr; }
  T* operator->() const { return _ptr; }
  T& operator*() const { return *_ptr; }
  explicit operator bool() const { return _ptr != nullptr; }
  bool operator==(const RefPtr& o) const { return _ptr == o._ptr; }
  bool operator==(const T* p) const { return _ptr == p; }

 private:
  T* _ptr = nullptr;
};

// The usual two-phase creation: new, init, autorelease; null when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
  T* obj = new T();
  if (obj->init(std::forward<Args>(args)...)) {
    obj->autorelease();
    return obj;
  }
  delete obj;
  return nullptr;
}

}  // namespace eng
