#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Math.h"
#include "engine/ui/Easing.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

// A named frame range of a timeline.
struct AnimationInfo {
  std::string name;
  int startIndex = 0;
  int endIndex = 0;
};

// What a layout file's timeline holds, shared by every timeline made from it.
struct TimelineData {
  enum class Property { POSITION, SCALE, ROTATION, OPACITY, COLOR, VISIBLE, IMAGE };
  struct Key {
    int frame = 0;
    float v[3] = {0, 0, 0};            // position x y; scale x y; rotation; opacity; colour r g b; visible
    bool percent[2] = {false, false};  // position axes given as fractions of the parent's size
    std::string image;
    TextureResType imageType = TextureResType::LOCAL;
    Easing ease;                       // from this key to the next
  };
  struct Track {
    std::string target;  // the node's name
    Property property = Property::POSITION;
    std::vector<Key> keys;  // by frame, strictly increasing
  };
  float fps = 60;
  int duration = 0;  // frames: the last animation end or keyframe
  std::vector<Track> tracks;
  std::vector<AnimationInfo> animations;
};

// A layout's timeline animation: an action run on the layout's root that drives the keyframed
// properties of the nodes below it (found by name when the action starts). It never finishes by
// itself, so one timeline can play its animations one after another while it stays on the root.
//
// Frames advance by elapsed time × frame rate (60 by default). play(name, loop) jumps to the
// animation's first frame at once; after n frames of 1/60 s at 60 frames a second the timeline
// stands on frame start + n. A single play stops on the end frame, calls the animation's end
// callback and then the last-frame callback; a looped play goes back to the first frame when it
// reaches the end frame (so the end frame itself is never shown in a loop).
//
// While a range plays, only the tracks whose keyframes reach into the range are applied; before
// its first key a track holds the first key's value, after its last key the last key's value.
class Timeline : public Action {
 public:
  static Timeline* create(std::shared_ptr<const TimelineData> data);

  // --- playing -----------------------------------------------------------------------------
  // False (and one log line) when there is no animation of that name.
  bool play(const std::string& name, bool loop);
  void gotoFrameAndPlay(int startIndex, bool loop);
  void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
  void gotoFrameAndPlay(int startIndex, int endIndex, int currentIndex, bool loop);
  // Shows one frame and stops.
  void gotoFrameAndPause(int frame);
  void pause();
  void resume();
  bool isPlaying() const { return _playing && !_paused; }
  bool isLoop() const { return _loop; }
  int getCurrentFrame() const;
  int getStartFrame() const { return _start; }
  int getEndFrame() const { return _end; }
  int getDuration() const { return _data ? _data->duration : 0; }
  float getFrameRate() const { return _data ? _data->fps : 60; }
  void setTimeSpeed(float speed) { _speed = speed; }
  float getTimeSpeed() const { return _speed; }

  // --- named animations --------------------------------------------------------------------
  bool isAnimationInfoExists(const std::string& name) const;
  // A copy of the animation (empty name and 0..0 when there is none).
  AnimationInfo getAnimationInfo(const std::string& name) const;
  void addAnimationInfo(const AnimationInfo& info);
  void removeAnimationInfo(const std::string& name);
  std::vector<std::string> getAnimationNames() const;

  // --- callbacks ---------------------------------------------------------------------------
  // Called when a single (not looped) play reaches its end frame.
  void setLastFrameCallFunc(std::function<void()> callback) { _lastFrameCallback = std::move(callback); }
  void clearLastFrameCallFunc() { _lastFrameCallback = nullptr; }
  // Called when the named animation, played once, reaches its end (before the last-frame one).
  void setAnimationEndCallFunc(const std::string& name, std::function<void()> callback);

  // --- action ------------------------------------------------------------------------------
  Timeline* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }

 protected:
  Timeline() = default;
  void applyFrame(double frame);
  void applyTrack(size_t index, double frame);
  void reachedEnd();

  std::shared_ptr<const TimelineData> _data;
  std::vector<AnimationInfo> _animations;
  std::map<std::string, std::function<void()>> _endCallbacks;
  std::function<void()> _lastFrameCallback;
  std::vector<RefPtr<Node>> _targets;   // per track; null when not found below the root
  std::vector<int> _lastImageKey;        // per track: the image key last applied
  std::string _playingName;
  double _position = 0;  // in frames
  int _start = 0, _end = 0;
  bool _loop = false;
  bool _playing = false;
  bool _paused = false;
  float _speed = 1;
};

}  // namespace eng::ui
