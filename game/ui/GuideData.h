#pragma once
#include <vector>

namespace qv {

// Which levels open with a tutorial. The object lives for one level scene: it is made empty on
// first use, filled by init(), and deleted with the level scene, so each scene starts afresh.
class GuideData {
 public:
  static GuideData* getInstance();
  static void purge();

  // Fills the list of tutorial levels. Calling it again leaves the same list.
  bool init();
  // False for levels outside 1..99; otherwise whether the level has a tutorial.
  bool isGuideLv(int level) const;
  const std::vector<int>& getGuideLevels() const { return _levels; }

 private:
  GuideData() = default;
  static GuideData* s_instance;
  std::vector<int> _levels;
};

}  // namespace qv
