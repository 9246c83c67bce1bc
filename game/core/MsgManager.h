#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/events/Event.h"
#include "game/core/MsgNames.h"

namespace eng {
class EventListenerCustom;
class Node;
class Ref;
}  // namespace eng

namespace qv {

// The game's message bus: named custom events on the director's event dispatcher. Delivery is
// synchronous: every listener of the name has run when sendMsg returns. An event nobody listens
// to is simply lost. The bus keeps no state of its own.
class MsgManager {
 public:
  static MsgManager* getInstance();
  static void purge();

  // No payload.
  void sendMsg(const std::string& name);
  // A small integer carried in the payload (a count, a flag, a colour index).
  void sendMsg(const std::string& name, int value);
  // An object owned by the sender, valid for the duration of the call only. A null object is
  // sent as "no payload".
  void sendMsg(const std::string& name, eng::Ref* object);

 private:
  MsgManager() = default;
  static MsgManager* s_instance;
};

// Attaches a listener for `name` to `node` with scene-graph priority: it is skipped while the
// node is not running and goes away with the node, so nobody removes it by hand. Every class
// that listens registers through here (their registerCustomEvent / regCustemEvent methods).
// Returns the listener (owned by the dispatcher), or null for a null node or an empty callback.
eng::EventListenerCustom* registerCustomEvent(eng::Node* node, const std::string& name,
                                              std::function<void(eng::EventCustom*)> callback);

// Posts straight on the dispatcher, as the host callbacks and the map bubbles do; the same
// semantics as MsgManager::sendMsg without a payload.
void postCustomEvent(const std::string& name);

// Payload readers for listeners.
inline int msgInt(const eng::EventCustom* event) {
  return event ? static_cast<int>(event->getIntegerData()) : 0;
}
// The object payload as T, or null when the payload is none, an integer, or another class.
template <class T>
T* msgObject(const eng::EventCustom* event) {
  return event ? dynamic_cast<T*>(event->getObjectData()) : nullptr;
}

}  // namespace qv
