#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace eng {

class Action;
class ActionManager;
class Component;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// A node of the scene tree. Positions are in the parent's space, origin bottom-left, y up;
// rotation is in degrees, clockwise on screen. Children draw in (local z, order of arrival)
// order; negative z before the parent, the rest after. A node's listeners, timers and actions
// are paused while it is not running and are dropped when it is cleaned up or destroyed.
class Node : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  static Node* create();
  virtual bool init();

  // --- tree --------------------------------------------------------------------------------
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  template <class T>
  T getChildByName(const std::string& name) const {
    return dynamic_cast<T>(getChildByName(name));
  }
  const std::vector<Node*>& getChildren() const { return _children; }
  size_t getChildrenCount() const { return _children.size(); }
  Node* getParent() const { return _parent; }
  virtual void reorderChild(Node* child, int localZOrder);
  void sortAllChildren();
  // The scene this node is in, or null.
  Scene* getScene() const;

  // --- geometry ----------------------------------------------------------------------------
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return _position; }
  float getPositionX() const { return _position.x; }
  float getPositionY() const { return _position.y; }
  void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
  void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return _anchorPoint; }
  Vec2 getAnchorPointInPoints() const {
    const Size& size = getContentSize();
    return {_anchorPoint.x * size.width, _anchorPoint.y * size.height};
  }
  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const {
    if (_contentSizePending) settleContentSize();
    return _contentSize;
  }
  virtual void setScale(float scale);
  void setScale(float scaleX, float scaleY);
  virtual void setScaleX(float scaleX);
  virtual void setScaleY(float scaleY);
  float getScale() const { return _scaleX; }
  float getScaleX() const { return _scaleX; }
  float getScaleY() const { return _scaleY; }
  virtual void setRotation(float degrees);
  float getRotation() const { return _rotation; }
  // When set, the position names the node's bottom-left corner whatever the anchor.
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

  // --- appearance --------------------------------------------------------------------------
  virtual void setVisible(bool visible) { _visible = visible; }
  bool isVisible() const { return _visible; }
  virtual void setOpacity(uint8_t opacity);
  uint8_t getOpacity() const { return _realOpacity; }
  uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
  virtual void updateDisplayedOpacity(uint8_t parentOpacity);
  void setCascadeOpacityEnabled(bool enabled);
  bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
  virtual void setColor(const Color3B& color);
  const Color3B& getColor() const { return _realColor; }
  const Color3B& getDisplayedColor() const { return _displayedColor; }
  virtual void updateDisplayedColor(const Color3B& parentColor);
  void setCascadeColorEnabled(bool enabled);
  bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }

  // --- ordering and identity ---------------------------------------------------------------
  virtual void setLocalZOrder(int z);
  int getLocalZOrder() const { return _localZOrder; }
  virtual void setGlobalZOrder(float z);
  float getGlobalZOrder() const { return _globalZOrder; }
  uint32_t getOrderOfArrival() const { return _orderOfArrival; }
  void setTag(int tag) { _tag = tag; }
  int getTag() const { return _tag; }
  void setName(const std::string& name) { _name = name; }
  const std::string& getName() const { return _name; }
  void setUserData(void* data) { _userData = data; }
  void* getUserData() const { return _userData; }
  void setUserObject(Ref* object) { _userObject.reset(object); }
  Ref* getUserObject() const { return _userObject.get(); }

  // --- lifecycle ---------------------------------------------------------------------------
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  // Stops actions and timers of this node and its subtree.
  virtual void cleanup();
  bool isRunning() const { return _running; }

  // --- transforms --------------------------------------------------------------------------
  // Inline while clean (most calls: every ancestor of a node whose world place is asked for).
  const AffineTransform& getNodeToParentTransform() const {
    if (_transformDirty) updateTransform();
    return _transform;
  }
  AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // Relative to the anchor point.
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  Vec2 convertTouchToNodeSpace(const Touch* touch) const;
  // The node's rectangle in its parent's space.
  Rect getBoundingBox() const;

  // --- actions -----------------------------------------------------------------------------
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // --- scheduling --------------------------------------------------------------------------
  void scheduleUpdate();
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  virtual void update(float dt) {}
  // `repeat` counts the runs after the first; Scheduler::REPEAT_FOREVER for no end.
  void schedule(const std::function<void(float)>& callback, const std::string& key);
  void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
  void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat,
                float delay, const std::string& key);
  void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  void unscheduleAllCallbacks();
  // Pauses or resumes this node's timers, actions and event listeners (not the children's).
  virtual void pause();
  virtual void resume();

  // --- drawing -----------------------------------------------------------------------------
  virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags);
  virtual void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {}

  // --- components --------------------------------------------------------------------------
  bool addComponent(Component* component);
  bool removeComponent(const std::string& name);
  Component* getComponent(const std::string& name) const;
  const std::vector<Component*>& getComponents() const { return _components; }

  Scheduler* getScheduler() const { return _scheduler.get(); }
  ActionManager* getActionManager() const { return _actionManager.get(); }
  EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }

  // Bumped whenever any node's place in any tree changes (for listener ordering caches).
  static uint64_t graphVersion();

  Node();
  ~Node() override;

 protected:
  friend class PhysicsBody;
  // For the physics body that drives this node, when it is the node's only component:
  // setPosition / setRotation without the round trip of telling it. Returns false, changing
  // nothing, when the node has other components (then use setPosition / setRotation).
  bool setPositionFromBody(const Vec2& position) {
    if (_components.size() != 1) return false;
    if (!(_position == position)) {
      _position = position;
      _transformDirty = true;
    }
    return true;
  }
  bool setRotationFromBody(float degrees) {
    if (_components.size() != 1) return false;
    if (_rotation != degrees) {
      _rotation = degrees;
      _transformDirty = true;
    }
    return true;
  }

  void transformChanged();
  // Works out _transform from the position, rotation, scale and anchor; clears _transformDirty.
  void updateTransform() const;
  // For nodes that work out their size only when something asks for it (text measured on
  // demand in runs that draw nothing): while _contentSizePending is set, _contentSize is stale
  // and getContentSize() calls settleContentSize() first, which must clear the flag. Whoever
  // sets the flag also sets _transformDirty, so that every transform (and so every hit test,
  // bounding box and child's world position) asks for the size before using it.
  virtual void settleContentSize() const {}
  void invalidateContentSize() {
    _contentSizePending = true;
    _transformDirty = true;
  }
  virtual void insertChild(Node* child, int z);
  void detachChild(Node* child, size_t index, bool cleanup);
  void sortChildrenIfNeeded() const;

  std::vector<Node*> _children;
  Node* _parent = nullptr;
  Vec2 _position;
  Vec2 _anchorPoint;
  Size _contentSize;
  float _scaleX = 1, _scaleY = 1, _rotation = 0;
  bool _ignoreAnchorPointForPosition = false;
  bool _visible = true;
  bool _running = false;
  bool _cascadeOpacityEnabled = false, _cascadeColorEnabled = false;
  uint8_t _realOpacity = 255, _displayedOpacity = 255;
  Color3B _realColor, _displayedColor;
  int _localZOrder = 0;
  float _globalZOrder = 0;
  uint32_t _orderOfArrival = 0;
  int _tag = INVALID_TAG;
  std::string _name;
  void* _userData = nullptr;
  RefPtr<Ref> _userObject;
  std::vector<Component*> _components;
  mutable AffineTransform _transform;
  mutable bool _transformDirty = true;
  mutable bool _reorderChildDirty = false;
  mutable bool _contentSizePending = false;

  RefPtr<Scheduler> _scheduler;
  RefPtr<ActionManager> _actionManager;
  RefPtr<EventDispatcher> _eventDispatcher;

 private:
  friend class EventDispatcher;
  // How many dispatchers hold listeners on this node (kept by them), so that walks of the
  // tree and the teardown of nodes without any need no look-up.
  uint16_t _eventListenerHolders = 0;
  // Nodes of this subtree (this one included) that listeners hang on: a change to the tree
  // that moves none of them leaves the listeners' order as it was.
  int32_t _listenerNodesBelow = 0;
  // Where this node waits in the list of nodes whose children are out of order, or -1.
  int32_t _unsortedSlot = -1;
  void markChildrenUnsorted();
  void leaveUnsortedList();
  void addListenerNodesAbove(int32_t count);
  // Bumped when a change to any tree may reorder the nodes that listeners hang on.
  static uint64_t listenerOrderVersion();
  // Sorts the children of every node in root's tree that waits for it, as a walk of the whole
  // tree that sorts each node's children on its way would.
  static void sortWaitingChildrenIn(const Node* root);
};

}  // namespace eng
