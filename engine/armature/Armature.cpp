/*
 * Builds a tree of bone nodes from loaded armature data and plays the movements stored there. Each
 * frame the armature passes its time step to its animation object, which advances a position
 * counted in frames, has the armature pose its bones for that position, and reports start, loop
 * and completion events to a callback. The armature owns the animation, while the animation only
 * points back, so that pointer is cleared when the armature dies and the animation's methods check
 * it.
 */
#include "engine/armature/Armature.h"

#include <cmath>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/ui/detail/Picture.h"

namespace eng {
namespace {
// Frame positions accumulate 1/60 s steps; a hair of slack keeps "frame 30 after 30 frames" exact.
constexpr double kFrameSlack = 1e-4;
}  // namespace

// --- bone ----------------------------------------------------------------------------------

void Bone::changeDisplayWithIndex(int index) {
  // Any index out of range becomes -1, which hides every display and makes getDisplayRenderNode
  // return null.
  if (index < -1 || index >= static_cast<int>(_displays.size())) index = -1;
  _display = index;
  for (size_t i = 0; i < _displays.size(); ++i) _displays[i]->setVisible(static_cast<int>(i) == index);
}

Node* Bone::getDisplayRenderNode() const {
  return _display >= 0 ? _displays[static_cast<size_t>(_display)] : nullptr;
}

// --- armature ------------------------------------------------------------------------------

Armature* Armature::create(const std::string& name) {
  auto* a = new Armature();
  if (a->init(name)) {
    a->autorelease();
    return a;
  }
  delete a;
  return nullptr;
}

bool Armature::init(const std::string& name) {
  _data = ArmatureDataManager::getInstance()->getArmatureData(name);
  if (!_data) {
    log("armature \"%s\" is not loaded (add its file first)", name.c_str());
    return false;
  }
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  for (const BoneData& bd : _data->bones) {
    auto* bone = new Bone();
    bone->setName(bd.name);
    bone->setCascadeOpacityEnabled(true);
    bone->setCascadeColorEnabled(true);
    for (const DisplayData& d : bd.displays) {
      Node* picture = ui::detail::createPicture(d.name, d.type, false, Rect());
      // An empty node stands in for a picture that could not be made, so that display indices in
      // the data still match positions in _displays.
      if (!picture) picture = Node::create();
      picture->setAnchorPoint(d.anchor);
      picture->setPosition(d.offset);
      bone->addChild(picture, 0);
      bone->_displays.push_back(picture);
    }
    // A parent is looked up among the bones built so far, so the data must list it before its
    // children. A negative parent attaches the bone to the armature itself.
    Node* parent = bd.parent >= 0 ? static_cast<Node*>(_bones[static_cast<size_t>(bd.parent)]) : this;
    parent->addChild(bone, bd.z);
    bone->release();
    _bones.push_back(bone);
  }
  auto* anim = new ArmatureAnimation();
  anim->_armature = this;
  _animation = anim;
  // Gives up the creation reference once _animation holds its own.
  anim->release();
  applyPose(0);
  return true;
}

Armature::~Armature() {
  // Someone else may still hold the animation; with a null back pointer its calls do nothing or
  // return empty results.
  if (_animation) _animation->_armature = nullptr;
}

Bone* Armature::getBone(const std::string& name) const {
  int i = _data->boneIndex(name);
  return i < 0 ? nullptr : _bones[static_cast<size_t>(i)];
}

void Armature::applyPose(double frame) {
  const MovementData* m = nullptr;
  if (_animation && _animation->_movement >= 0) m = &_data->movements[static_cast<size_t>(_animation->_movement)];
  for (size_t i = 0; i < _bones.size(); ++i) {
    Bone* bone = _bones[i];
    // Starts as the bone's default display; poseAt gets its address and can replace it for this
    // frame.
    int display = _data->bones[i].display;
    BoneTransform t = m ? _data->poseAt(*m, i, frame, &display) : _data->bones[i].rest;
    bone->setPosition(t.position);
    bone->setScale(t.scale.x, t.scale.y);
    bone->setRotation(t.rotation);
    // Rounded and clamped before narrowing, so 127.6 becomes 128 and 300 becomes 255 instead of
    // wrapping.
    bone->setOpacity(static_cast<uint8_t>(clampf(std::round(t.opacity), 0, 255)));
    if (display != bone->getDisplayIndex()) bone->changeDisplayWithIndex(display);
  }
}

void Armature::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void Armature::update(float dt) {
  if (_animation) _animation->update(dt);
}

// --- animation -----------------------------------------------------------------------------

size_t ArmatureAnimation::getMovementCount() const { return _armature ? _armature->_data->movements.size() : 0; }

std::vector<std::string> ArmatureAnimation::getMovementNames() const {
  std::vector<std::string> out;
  if (_armature)
    for (const auto& m : _armature->_data->movements) out.push_back(m.name);
  return out;
}

std::string ArmatureAnimation::getCurrentMovementID() const {
  if (!_armature || _movement < 0) return "";
  return _armature->_data->movements[static_cast<size_t>(_movement)].name;
}

// The slack also covers a position just below zero, which a loop wrap can leave: -0.00005 still
// counts as frame 0.
int ArmatureAnimation::getCurrentFrameIndex() const { return static_cast<int>(std::floor(_position + kFrameSlack)); }

bool ArmatureAnimation::play(const std::string& name, int loop) {
  if (!_armature) return false;
  int index = _armature->_data->movementIndex(name);
  if (index < 0) {
    log("armature \"%s\" has no animation \"%s\"", _armature->_data->name.c_str(), name.c_str());
    return false;
  }
  return playWithIndex(index, loop);
}

bool ArmatureAnimation::playWithIndex(int index, int loop) {
  if (!_armature) return false;
  const auto& movements = _armature->_data->movements;
  if (index < 0 || index >= static_cast<int>(movements.size())) {
    log("armature \"%s\" has no animation number %d (it has %zu)", _armature->_data->name.c_str(), index,
        movements.size());
    return false;
  }
  _movement = index;
  // A negative loop takes the movement's own setting, 0 plays once and a positive value repeats
  // without end.
  _loop = loop < 0 ? movements[static_cast<size_t>(index)].loop : loop > 0;
  _position = 0;
  _playing = true;
  _paused = false;
  _complete = false;
  _armature->applyPose(0);
  report(MovementEventType::START);
  return true;
}

// Unlike a pause, this cannot be undone by resume, which leaves _playing alone; only playing a
// movement again sets it.
void ArmatureAnimation::stop() { _playing = false; }
void ArmatureAnimation::pause() { _paused = true; }
void ArmatureAnimation::resume() { _paused = false; }

void ArmatureAnimation::gotoAndPause(int frame) {
  if (!_armature || _movement < 0) return;
  int duration = _armature->_data->movements[static_cast<size_t>(_movement)].duration;
  // The duration itself is allowed, as it is the position where a finished movement rests.
  _position = std::clamp(frame, 0, duration);
  _paused = true;
  _armature->applyPose(_position);
}

void ArmatureAnimation::report(MovementEventType type) {
  if (!_callback || !_armature) return;
  // The callback may drop the last outside reference to the armature or install another callback,
  // so both objects are held and a copy of the function is called.
  RefPtr<Armature> holdArmature(_armature);
  RefPtr<ArmatureAnimation> holdSelf(this);
  auto cb = _callback;
  cb(_armature, type, getCurrentMovementID());
}

void ArmatureAnimation::update(float dt) {
  if (!_armature || !_playing || _paused || _movement < 0) return;
  // Keeps this object alive for the members read after a report returns.
  RefPtr<ArmatureAnimation> hold(this);
  const MovementData& m = _armature->_data->movements[static_cast<size_t>(_movement)];
  int movement = _movement;
  // The position is in frames, not seconds: 0.5 s at 24 fps and speed 1 adds 12.
  _position += static_cast<double>(dt) * _armature->_data->fps * _speed;
  if (_position + kFrameSlack < m.duration) {
    _armature->applyPose(_position);
    return;
  }
  // A movement of zero duration must not enter the wrap loop, where subtracting 0 would never end;
  // it completes at once instead.
  if (_loop && m.duration > 0) {
    int wraps = 0;
    while (_position + kFrameSlack >= m.duration) {
      _position -= m.duration;
      ++wraps;
    }
    _armature->applyPose(_position);
    // A long step can finish several loops: with duration 10, position 34 becomes 4 after 3 wraps
    // and gives three reports. They cease once a callback stops playback or switches to another
    // movement.
    for (int i = 0; i < wraps && _movement == movement && _playing; ++i) report(MovementEventType::LOOP_COMPLETE);
    return;
  }
  _position = m.duration;
  _armature->applyPose(_position);
  // Both flags are set before the report, so that a callback which plays another movement is not
  // overridden afterwards.
  _playing = false;
  _complete = true;
  report(MovementEventType::COMPLETE);
}

}  // namespace eng
