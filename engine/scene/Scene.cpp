/*
 * Gives scenes and layers the director's visible size, draws one-colour layers through a hook, and
 * fades from one scene to another. A TransitionFade is itself a scene: it holds the outgoing and
 * incoming scenes, makes their enter and exit calls, and draws one of them beneath its cover. A
 * scheduled step moves the fade on, swaps the scenes at half time, and at the end hands the
 * incoming scene to the director.
 */
#include "engine/scene/Scene.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/platform/Director.h"
#include "engine/render/DrawHooks.h"

namespace eng {

// The demangler returns a malloc'd buffer that the caller must free; when it fails, the raw type
// name is used. Only the part after the last "::" is kept, so "eng::GameScene" gives "GameScene".
std::string demangledClassName(const std::type_info& info) {
  int status = 0;
  char* name = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : info.name();
  std::free(name);
  auto pos = out.rfind("::");
  if (pos != std::string::npos) out = out.substr(pos + 2);
  return out;
}

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
  setContentSize(Director::getInstance()->getVisibleSize());
  return true;
}

std::string Scene::getSceneName() const { return demangledClassName(typeid(*this)); }

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
  setContentSize(Director::getInstance()->getVisibleSize());
  return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
  Size s = Director::getInstance()->getVisibleSize();
  return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  auto* l = new LayerColor();
  if (l->initWithColor(color, width, height)) {
    l->autorelease();
    return l;
  }
  delete l;
  return nullptr;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  setContentSize(Size(width, height));
  setColor(Color3B(color.r, color.g, color.b));
  setOpacity(color.a);
  return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
  if (renderer && DrawHooks::solidRect)
    DrawHooks::solidRect(renderer, transform, Rect(0, 0, _contentSize.width, _contentSize.height),
                         Color4B(_displayedColor, _displayedOpacity), _globalZOrder);
}

// --- transition ----------------------------------------------------------------------------

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
  auto* t = new TransitionFade();
  if (t->initWithDuration(duration, scene, color)) {
    t->autorelease();
    return t;
  }
  delete t;
  return nullptr;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
  if (!scene || !Scene::init()) return false;
  _duration = std::max(0.0f, duration);
  _inScene = scene;
  // Taken at creation, not on entry; the other methods accept null here.
  _outScene = Director::getInstance()->getRunningScene();
  _cover = LayerColor::create(Color4B(color, 0));
  return true;
}

void TransitionFade::onEnter() {
  Scene::onEnter();
  if (_outScene) _outScene->onExitTransitionDidStart();
  schedule([this](float dt) { step(dt); }, "transition");
  // With no duration, the swap and the finish both happen inside this call.
  if (_duration <= 0) step(0);
}

void TransitionFade::step(float dt) {
  _elapsed += dt;
  float half = _duration / 2;
  // The small allowance keeps float rounding in the summed steps from delaying the swap by a
  // frame.
  if (!_switched && _elapsed + 1e-6f >= half) {
    _switched = true;
    if (_outScene) {
      _outScene->onExit();
      _outScene->cleanup();
    }
    _outScene = nullptr;
    _inScene->onEnter();
  }
  // The cover's alpha rises to full at half time, then falls: with a duration of 2, both 0.5 and
  // 1.5 seconds give alpha 0.5 and opacity 127.
  float t = _duration <= 0 ? 1 : std::min(1.0f, _elapsed / _duration);
  float alpha = t < 0.5f ? t * 2 : (1 - t) * 2;
  _cover->setOpacity(static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255));
  if (_elapsed + 1e-6f >= _duration) {
    unschedule("transition");
    // Holds the incoming scene until both calls return, even if this transition's own reference
    // goes first.
    RefPtr<Scene> in = _inScene;
    in->onEnterTransitionDidFinish();
    Director::getInstance()->finishTransition(this, in.get());
  }
}

void TransitionFade::onExit() {
  Scene::onExit();
}

void TransitionFade::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
  if (_switched) {
    _inScene->visit(renderer, parentTransform, parentFlags);
  } else if (_outScene) {
    _outScene->visit(renderer, parentTransform, parentFlags);
  }
  _cover->visit(renderer, parentTransform, parentFlags);
}

std::string TransitionFade::getSceneName() const { return _inScene ? _inScene->getSceneName() : "TransitionFade"; }

}  // namespace eng
