#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/scene/Node.h"

namespace eng {

class Armature;

// One bone of an armature: a node whose transform the animation sets, holding its pictures (one
// shown at a time) and its child bones.
class Bone : public Node {
 public:
  const std::string& getBoneName() const { return _name; }
  // Shows picture `index` of the bone's displays; -1 shows none.
  void changeDisplayWithIndex(int index);
  int getDisplayIndex() const { return _display; }
  // The picture on show, or null.
  Node* getDisplayRenderNode() const;
  size_t getDisplayCount() const { return _displays.size(); }

  Bone() = default;

 private:
  friend class Armature;
  std::vector<Node*> _displays;  // children of this bone
  int _display = -1;
};

enum class MovementEventType { START, COMPLETE, LOOP_COMPLETE };

// Plays an armature's movements (its named animations). Time advances with the armature's
// per-frame update at the armature's frame rate (60 by default): after n frames of 1/60 s a
// movement stands on its frame n. play() shows frame 0 at once and reports START. A movement
// played once stops on its last frame (its duration) and reports COMPLETE; a looped one reports
// LOOP_COMPLETE each time it goes back to frame 0.
class ArmatureAnimation : public Ref {
 public:
  using MovementCallback = std::function<void(Armature*, MovementEventType, const std::string&)>;

  // loop: -1 takes the movement's own setting, 0 plays once, above 0 loops. False (and one log
  // line) when the armature has no movement of that name.
  bool play(const std::string& name, int loop = -1);
  bool playWithIndex(int index, int loop = -1);
  // Stops where it is (the pose stays).
  void stop();
  void pause();
  void resume();
  bool isPlaying() const { return _playing && !_paused; }
  bool isPaused() const { return _paused; }
  bool isComplete() const { return _complete; }
  // Seeks the current movement to a frame and holds it there.
  void gotoAndPause(int frame);

  size_t getMovementCount() const;
  std::vector<std::string> getMovementNames() const;
  // The movement playing or last played ("" before any).
  std::string getCurrentMovementID() const;
  int getCurrentFrameIndex() const;
  double getCurrentFrame() const { return _position; }
  void setSpeedScale(float scale) { _speed = scale; }
  float getSpeedScale() const { return _speed; }

  void setMovementEventCallFunc(MovementCallback callback) { _callback = std::move(callback); }

  // Advances by dt seconds (the armature calls this every frame).
  void update(float dt);

 private:
  friend class Armature;
  ArmatureAnimation() = default;
  void report(MovementEventType type);

  Armature* _armature = nullptr;  // owner, not retained
  int _movement = -1;
  double _position = 0;
  bool _loop = false;
  bool _playing = false;
  bool _paused = false;
  bool _complete = false;
  float _speed = 1;
  MovementCallback _callback;
};

// A skeletal animation made from a loaded armature definition (ArmatureDataManager). It shows
// the rest pose until a movement plays. Its content size is zero and its anchor its centre, so
// its position is where the armature's origin goes.
class Armature : public Node {
 public:
  // Null with one log line when no loaded file defines the armature.
  static Armature* create(const std::string& name);
  using Node::init;
  bool init(const std::string& name);
  ~Armature() override;

  ArmatureAnimation* getAnimation() const { return _animation.get(); }
  const std::string& getArmatureName() const { return _data->name; }
  const ArmatureData& getArmatureData() const { return *_data; }
  Bone* getBone(const std::string& name) const;
  const std::vector<Bone*>& getBones() const { return _bones; }

  // Applies the pose of the current movement at `frame` (or the rest pose without one).
  void applyPose(double frame);

  void onEnter() override;
  void update(float dt) override;

  Armature() = default;

 private:
  friend class ArmatureAnimation;
  std::shared_ptr<const ArmatureData> _data;
  std::vector<Bone*> _bones;  // by index, owned by the tree
  RefPtr<ArmatureAnimation> _animation;
};

}  // namespace eng
