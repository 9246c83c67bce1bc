#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/events/Event.h"
#include "engine/scene/Scene.h"

namespace eng {
class Event;
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
}  // namespace eng

namespace qv {

// The settlement of a won level: five cans rise at the bottom of the screen, every leftover shot
// pops out of the HUD's step counter as a bonus ball ("pop_win_ball"), falls under the scene's
// gravity between six static dividers and scores the can it lands in (500, 1000 or 2000, posted
// as "udpate_distance_score"). When every popped ball has landed the cans sink, the layer goes
// and "show_win_layer" asks the HUD for the win popup. A tap skips the show: the balls still in
// the air are scored at random from the can table, "fast_clearing" tells the HUD, and the layer
// goes at once.
//
// The level scene adds it 0.4 s after a win with shots left; the scene has set its gravity to
// (0, -1000) by then, and the layer's bodies join that scene's world.
class GameClearing : public eng::LayerColor {
 public:
  static constexpr int kCanCount = 5;
  static constexpr int kDividerCount = 6;
  // Scores of the cans, left to right.
  static constexpr std::array<int, kCanCount> kCanScores = {500, 1000, 2000, 1000, 500};
  // Divider x as fractions of the visible width.
  static constexpr std::array<float, kDividerCount> kDividerFractions = {0.0125f,      0.21666667f, 0.40833333f,
                                                                         0.59166664f, 0.78333336f, 0.9875f};
  // A ball whose centre falls below this height has landed.
  static constexpr float kLandingY = 150.0f;
  static constexpr float kBallRadius = 25.0f;
  static constexpr float kCanY = -40.0f;
  static constexpr float kCanRise = 120.0f;
  static constexpr int kDividerZ = 99;
  static constexpr const char* kBallFrame = "red_skill.png";
  static constexpr const char* kCanParticle = "maps/can_star.plist";
  static constexpr const char* kScoreCharMap = "lv_map_number_gold.png";

  static GameClearing* create();
  bool init() override;

  // "pop_win_ball": one bonus ball from the payload node's place on screen.
  void evnetAddBall(eng::EventCustom* event);
  // Scores a ball that landed at x (layer space): sound, stars, the score event and a label.
  void addScore(float x);
  // The can under x: the first i with divider i < x < divider i+1; x on or past the fifth divider
  // gives 4; anything else (a divider's own x included) gives 0.
  int canIndexAt(float x) const;
  float getDividerX(int i) const { return _dividerX[static_cast<size_t>(i)]; }

  void initWall();
  void initCan();
  // The static divider i (0..5) at y = 0.
  eng::Node* createAPolygon(int i);
  // A design x (of the 480-wide layout) on the visible width.
  float convertPosX(int designX) const;
  void canActUp();
  void canActDown();
  // One can picture's move: up by 120 (1 s, elastic out) or down by 120 (0.5 s, back in).
  eng::Action* canSequeceAct(float delay, bool up);
  void registerCustomEvent(const std::string& name, std::function<void(eng::EventCustom*)> handler);

  bool onTouchBegan(eng::Touch* touch, eng::Event* event);
  void update(float dt) override;

  int getPopped() const { return _popped; }
  int getScored() const { return _scored; }
  bool getSkipping() const { return _skipping; }
  bool isFinished() const { return _finished; }
  const std::vector<eng::RefPtr<eng::Sprite>>& getBalls() const { return _balls; }
  const std::vector<eng::Sprite*>& getCans() const { return _cans; }
  const std::vector<eng::Node*>& getDividers() const { return _dividers; }
  eng::Node* getWall() const { return _wall; }

  GameClearing() = default;

 protected:
  // Takes a ball out of play: hidden, body and gravity off.
  static void retireBall(eng::Sprite* ball);
  // Every popped ball has landed: the win popup is asked for and the cans sink.
  void finishSettlement();

  std::array<float, kDividerCount> _dividerX{};
  std::vector<eng::Sprite*> _cans;  // ten pictures: back, front of each can, left to right
  std::vector<eng::Node*> _dividers;
  eng::Node* _wall = nullptr;
  std::vector<eng::RefPtr<eng::Sprite>> _balls;
  std::vector<bool> _landed;  // per ball, in the order of _balls
  int _popped = 0;
  int _scored = 0;
  bool _skipping = false;
  bool _finished = false;
  eng::Size _visibleSize;
};

}  // namespace qv
