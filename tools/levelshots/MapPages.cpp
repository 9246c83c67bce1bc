#include "tools/levelshots/MapPages.h"

#include <cmath>

namespace levelshots::mappages {

namespace {

constexpr int64_t kClock = 1767225600;
// Where the swipe's finger goes down and up (design units, origin bottom-left): above the
// island, then down past its middle between the buttons, so that no button takes the touch.
constexpr int kDragX = 240, kDragFromY = 650, kDragToY = 250, kDragFrames = 10;

}  // namespace

int firstLevel(int page) { return (page - 1) * kLevelsPerPage + 1; }

int starsOf(int level) { return 1 + (level * 7 + level / 10) % 3; }

nlohmann::json storeOnPage(int page) {
  nlohmann::json store = nlohmann::json::object();
  const int current = firstLevel(page);
  store["cur_lv"] = current;
  for (int n = 1; n < current; ++n) store["lv_star_" + std::to_string(n)] = starsOf(n);
  if (current == 1) store["guide_5"] = true;
  // Logged in today already: the first map of a new day would open the daily login track.
  store["last_login_day"] = kClock;
  return store;
}

nlohmann::json pageScript(int page, const std::string& shot) {
  return {{"clock", kClock},
          {"seed", 0},
          {"store", storeOnPage(page)},
          {"start", {{"map", 0}}},
          {"steps", nlohmann::json::array({{{"wait", kSettled}}, {{"screenshot", shot}}})}};
}

nlohmann::json swipeScript(const std::string& shot) {
  // The move starts at the touch's end, and the drag step runs one frame after it; the wait
  // makes up the rest of kIntoMove in whole frames.
  const long intoFrames = std::lround(kIntoMove * 60.0);
  const double rest = static_cast<double>(intoFrames - 1) / 60.0;
  nlohmann::json drag = {{"drag", {{kDragX, kDragFromY}, {kDragX, kDragToY}}}, {"frames", kDragFrames}};
  return {{"clock", kClock},
          {"seed", 0},
          {"store", storeOnPage(kSwipePage)},
          {"start", {{"map", 0}}},
          {"steps", nlohmann::json::array({{{"wait", kSettled}}, drag, {{"wait", rest}}, {{"screenshot", shot}}})}};
}

SheetLayout pagesLayout() {
  SheetLayout layout;
  layout.first = 1;
  layout.last = kPages;
  layout.columns = 5;
  layout.thumbWidth = kPageThumbWidth;
  layout.thumbHeight = kPageThumbHeight;
  return layout;
}

std::string pageLabel(int page) {
  return "Page " + std::to_string(page) + ": levels " + std::to_string(firstLevel(page)) + "-" +
         std::to_string(firstLevel(page) + kLevelsPerPage - 1);
}

}  // namespace levelshots::mappages
