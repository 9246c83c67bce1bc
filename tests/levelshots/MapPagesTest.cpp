// The world map's picture scripts against the game they drive: the store keys the map reads,
// the player on each page's first level with no popup due, and the timing of the two pictures against the map's
// own durations (the opening clouds, the page move, the swipe's threshold).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/core/UserKeys.h"
#include "game/map/CloudyLayer.h"
#include "game/map/LevelScene.h"
#include "game/map/MapLayer.h"
#include "tools/levelshots/MapPages.h"

namespace {

using namespace levelshots::mappages;
using qv::MapLayer;

std::string starKey(int level) { return qv::keys::kLvStarPrefix + std::to_string(level); }

long framesOf(const nlohmann::json& wait) { return std::lround(wait["wait"].get<double>() * 60.0); }

TEST(MapPagesTest, EachPageHasThePlayerOnItsFirstLevelWithEveryEarlierLevelStarred) {
  for (int page = 1; page <= kPages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const nlohmann::json script = pageScript(page, "shot.png");
    const nlohmann::json& store = script["store"];
    const int current = store.at(qv::keys::kCurLv).get<int>();
    EXPECT_EQ(MapLayer::pageOfLevel(current), page);
    EXPECT_EQ((current - 1) % MapLayer::kLevelsPerPage, 0) << "not the page's first level";
    int counts[4] = {0, 0, 0, 0};
    for (int n = 1; n <= MapLayer::kLevelCount; ++n) {
      if (n >= current) {
        EXPECT_FALSE(store.contains(starKey(n))) << "level " << n << " is not passed yet";
        continue;
      }
      ASSERT_TRUE(store.contains(starKey(n))) << "level " << n;
      const int stars = store[starKey(n)].get<int>();
      ASSERT_TRUE(stars >= 1 && stars <= 3) << "level " << n << ": " << stars;
      ++counts[stars];
    }
    if (page > 1) {
      EXPECT_TRUE(counts[1] > 0 && counts[2] > 0 && counts[3] > 0);
    }
    // Only level 1 opens the first visit's guide after the parachute; it is marked as seen there.
    EXPECT_EQ(store.contains(std::string(qv::keys::kGuidePrefix) + "5"), page == 1);
    // No daily login popup: the player has been on the map today.
    ASSERT_TRUE(store.contains(qv::keys::kLastLoginDay));
    EXPECT_GE(store[qv::keys::kLastLoginDay].get<int64_t>(), qv::LevelScene::localMidnight(script["clock"].get<int64_t>()));
  }
}

TEST(MapPagesTest, PicturesAreTakenAfterTheCloudsAndHalfWayThroughThePageMove) {
  const nlohmann::json page = pageScript(3, "p.png");
  EXPECT_EQ(page["start"], nlohmann::json({{"map", 0}}));
  const nlohmann::json& steps = page["steps"];
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_GT(framesOf(steps[0]), std::lround(qv::CloudyLayer::kOpenLifetime * 60.0f));
  EXPECT_EQ(steps[1]["screenshot"], "p.png");

  const nlohmann::json swipe = swipeScript("s.png");
  const nlohmann::json& s = swipe["steps"];
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(swipe["store"][qv::keys::kCurLv].get<int>(), firstLevel(kSwipePage));
  EXPECT_GT(framesOf(s[0]), std::lround(qv::CloudyLayer::kOpenLifetime * 60.0f));
  // A drag down the screen (finger moving down: forward a page), longer than the threshold.
  const nlohmann::json& drag = s[1]["drag"];
  EXPECT_EQ(drag[0][0], drag[1][0]);
  EXPECT_GT(drag[0][1].get<double>() - drag[1][1].get<double>(), MapLayer::kSwipeThreshold);
  // The move starts as the touch ends, and the drag step runs one frame after that.
  const double intoMove = static_cast<double>(1 + framesOf(s[2])) / 60.0;
  EXPECT_GE(intoMove, 0.4 * MapLayer::kScrollDuration);
  EXPECT_LE(intoMove, 0.5 * MapLayer::kScrollDuration);
  EXPECT_EQ(s[3]["screenshot"], "s.png");
}

TEST(MapPagesTest, TheSheetHoldsTenHalfSizePagesFiveARowUnderTheirLabels) {
  const levelshots::SheetLayout layout = pagesLayout();
  EXPECT_EQ(layout.rows(), 2);
  EXPECT_LE(layout.width(), 1600);
  const levelshots::SheetLayout::Cell last = layout.cell(kPages);
  ASSERT_TRUE(last.valid);
  EXPECT_EQ(last.thumbX + kPageThumbWidth + layout.margin, layout.width());
  EXPECT_EQ(last.thumbY + kPageThumbHeight + layout.margin, layout.height());
  EXPECT_FALSE(layout.cell(kPages + 1).valid);
  EXPECT_EQ(pageLabel(10), "Page 10: levels 91-100");
}

}  // namespace
