// Tile layers drawn offscreen: each tile's picture lands in its cell, empty cells stay clear,
// hidden layers draw nothing.
#include "../render/RenderTestSupport.h"
#include "engine/tmx/TMXTiledMap.h"

namespace {

using qvtest::near;
using qvtest::Rgb;

class TmxDrawTest : public qvtest::RenderTest {};

TEST_F(TmxDrawTest, TilesLandInTheirCells) {
  eng::FileUtils::getInstance().setSearchPaths({std::string(QV_FIXTURES) + "/tmx/"});
  auto* scene = eng::Scene::create();
  eng::TMXTiledMap* map = eng::TMXTiledMap::create("map_csv.tmx");
  ASSERT_NE(map, nullptr);
  map->setPosition(100, 200);
  scene->addChild(map);
  show(scene);
  // The fixture's tileset: gid 1 red, 2 green, 3 blue, 4 yellow; the map is 4 x 3 tiles of
  // 40 px, top row 1 2 3 4, middle row 2 3 4 and an empty cell (flip flags on the first three).
  const struct {
    float x, y;
    Rgb want;
  } cells[] = {
      {100 + 20, 200 + 100, {200, 60, 60}},  {100 + 60, 200 + 100, {60, 200, 60}},
      {100 + 100, 200 + 100, {60, 60, 200}}, {100 + 140, 200 + 100, {220, 200, 60}},
      {100 + 20, 200 + 60, {60, 200, 60}},   {100 + 140, 200 + 60, {0, 0, 0}},
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
    EXPECT_TRUE(near(at(c.x, c.y), c.want));
  }
  // Outside the map nothing is drawn.
  EXPECT_TRUE(near(at(90, 190), {0, 0, 0}));
  EXPECT_TRUE(near(at(270, 330), {0, 0, 0}));
}

TEST_F(TmxDrawTest, HiddenLayerDrawsNothing) {
  eng::FileUtils::getInstance().setSearchPaths({std::string(QV_FIXTURES) + "/tmx/"});
  auto* scene = eng::Scene::create();
  eng::TMXTiledMap* map = eng::TMXTiledMap::create("map_csv.tmx");
  ASSERT_NE(map, nullptr);
  for (eng::Node* child : map->getChildren()) child->setVisible(false);
  scene->addChild(map);
  show(scene);
  EXPECT_TRUE(near(at(20, 100), {0, 0, 0}));
}

}  // namespace
