#pragma once
// Internal to engine/actions: the tail of every two-phase create().
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Math.h"

namespace eng::actiondetail {

// Autoreleases and returns `action` when its initialiser succeeded, else deletes it.
template <class T>
T* finishCreate(T* action, bool ok) {
  if (!ok) {
    delete action;
    return nullptr;
  }
  action->autorelease();
  return action;
}

inline bool finite(float v) { return std::isfinite(v); }
inline bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Logs `what` and returns false when `ok` is false.
inline bool require(bool ok, const char* what) {
  if (!ok) eng::log("%s", what);
  return ok;
}

}  // namespace eng::actiondetail
