#pragma once
#include <array>

namespace qv {

// One level's goal: what to do, with how many shots, and the scores for one, two, three stars.
struct LvTarget {
  int goalKind = 0;  // 0: knock target balls off the field; 1: deliver keys into key holes
  int shots = 1;     // shots the level starts with
  int target = 10;   // target balls (kind 0) or keys (kind 1) the goal needs
  int star1 = 100;
  int star2 = 1000;
  int star3 = 10000;

  // Stars a final score earns: the number of thresholds it reaches.
  int starsForScore(int score) const { return (score >= star1) + (score >= star2) + (score >= star3); }
  bool operator==(const LvTarget&) const = default;
};

// The goal table of the 100 levels, compiled in.
class TaskData {
 public:
  static constexpr int kLevelCount = 100;

  static TaskData* getInstance();
  static void purge();

  // The record of level 1..100. Any other level number gets the default record
  // {0, 1, 10, 100, 1000, 10000}, so a bad level number never reads outside the table.
  LvTarget getLvTarget(int level) const;

 private:
  TaskData();
  void initData();

  static TaskData* s_instance;
  std::array<LvTarget, kLevelCount> _targets{};
};

}  // namespace qv
