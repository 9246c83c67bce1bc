/*
 * Builds a custom event on the stack, fills in its payload and hands it to the director's event
 * dispatcher. The sendMsg overloads and postCustomEvent share that path. Listening goes the other
 * way: registerCustomEvent ties a callback to a node through the same dispatcher, so both sides
 * meet by event name alone.
 */
#include "game/core/MsgManager.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"

namespace qv {

MsgManager* MsgManager::s_instance = nullptr;

MsgManager* MsgManager::getInstance() {
  if (!s_instance) s_instance = new MsgManager();
  return s_instance;
}

void MsgManager::purge() {
  delete s_instance;
  s_instance = nullptr;
}

namespace {
// The dispatcher gets the address of the caller's local event, so a listener must not keep that
// pointer after returning.
void dispatch(eng::EventCustom& event) { eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event); }
}  // namespace

void MsgManager::sendMsg(const std::string& name) {
  eng::EventCustom event(name);
  dispatch(event);
}

void MsgManager::sendMsg(const std::string& name, int value) {
  eng::EventCustom event(name);
  event.setIntegerData(value);
  dispatch(event);
}

void MsgManager::sendMsg(const std::string& name, eng::Ref* object) {
  eng::EventCustom event(name);
  event.setObjectData(object);
  dispatch(event);
}

void postCustomEvent(const std::string& name) {
  eng::EventCustom event(name);
  dispatch(event);
}

eng::EventListenerCustom* registerCustomEvent(eng::Node* node, const std::string& name,
                                              std::function<void(eng::EventCustom*)> callback) {
  // Refused before anything is created, so a null return leaves no listener behind.
  if (!node || !callback) return nullptr;
  eng::EventListenerCustom* listener = eng::EventListenerCustom::create(name, std::move(callback));
  if (!listener) return nullptr;
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
  return listener;
}

}  // namespace qv
