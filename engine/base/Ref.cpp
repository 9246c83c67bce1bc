/*
 * Counts live objects and drains the pool of deferred releases.
 */
#include "engine/base/Ref.h"

#include <atomic>

namespace eng {
namespace {
std::atomic<long> g_live{0};
}

Ref::Ref() { ++g_live; }
Ref::~Ref() { --g_live; }

void Ref::destroy() { delete this; }

Ref* Ref::autorelease() {
  AutoreleasePool::getInstance().addObject(this);
  return this;
}

long Ref::liveObjects() { return g_live.load(); }

AutoreleasePool& AutoreleasePool::getInstance() {
  static AutoreleasePool pool;
  return pool;
}

void AutoreleasePool::clear() {
  std::vector<Ref*> objects;
  // Emptied first, because a release can run a destructor that autoreleases more, which would grow
  // the vector during the loop.
  objects.swap(_objects);
  for (Ref* obj : objects) obj->release();
}

}  // namespace eng
