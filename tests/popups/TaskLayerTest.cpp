// The level's goal popup: its icon and count, and the hand-over to the HUD as it closes.
#include "engine/scene/Sprite.h"
#include "engine/ui/TextAtlas.h"
#include "game/map/TaskLayer.h"
#include "tests/popups/PopupFixture.h"

namespace qv::test {
namespace {

using TaskLayerTest = PopupTest;

// Opens the goal popup from the level table and checks its icon, count and closing. The first test
// only builds popups; the second puts one on a running scene and follows the order of its events:
// the target action carrying a sprite, then the guide event once the popup has left the tree.
TEST_F(TaskLayerTest, TheIconFollowsTheGoalKindAndTheLabelShowsTheCount) {
  for (int level : {1, 15, 16, 30, 50}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const LvTarget target = TaskData::getInstance()->getLvTarget(level);
    TaskLayer* task = TaskLayer::createWithLv(level);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->getGoalImage(), target.goalKind == 1 ? "key_hole.png" : "UI_ball_green.png");
    EXPECT_EQ(task->widgetTextAtlas("AtlasLabel_1")->getString(), std::to_string(target.target));
    eng::ui::Widget* icon = task->getWidgetByName("Image_icon");
    // The layout's own icon only marks the place: it stays hidden while the goal sprite stands at
    // its position under the same parent.
    EXPECT_FALSE(icon->isVisible());
    ASSERT_TRUE(task->getGoalSprite());
    EXPECT_EQ(task->getGoalSprite()->getParent(), icon->getParent());
    EXPECT_EQ(task->getGoalSprite()->getPosition(), icon->getPosition());
  }
  EXPECT_EQ(TaskData::getInstance()->getLvTarget(15).goalKind, 1) << "the table has a key level here";
}

TEST_F(TaskLayerTest, ItClosesByItselfAndItsIconFliesOnAsASeparateSprite) {
  // The popup removes itself from the scene, so this reference keeps it valid for the checks after
  // that.
  eng::RefPtr<TaskLayer> task(TaskLayer::createWithLv(1));
  scene->addChild(task.get());
  // Stops two frames short of the show time, so the three frames run below cross it.
  frames(framesFor(TaskLayer::kShowTime) - 2);
  EXPECT_EQ(count(kEvtTargetAction), 0u);
  // World coordinates, because the flying sprite's parent is the scene and not the popup.
  const eng::Vec2 iconOnScreen =
      task->getGoalSprite()->getParent()->convertToWorldSpace(task->getGoalSprite()->getPosition());

  frames(3);
  ASSERT_EQ(count(kEvtTargetAction), 1u);
  const Recorded handed = *last(kEvtTargetAction);
  EXPECT_EQ(handed.kind, eng::EventCustom::PayloadKind::OBJECT);
  auto* flying = static_cast<eng::Sprite*>(const_cast<void*>(handed.object));
  eng::RefPtr<eng::Sprite> keep(flying);
  EXPECT_EQ(flying->getParent(), scene) << "on top of the running scene";
  EXPECT_EQ(flying->getPosition(), iconOnScreen);
  EXPECT_FALSE(task->getGoalSprite()->isVisible());
  EXPECT_TRUE(task->isClosing());
  EXPECT_EQ(count(kEvtGuideLayer), 0u) << "only when the popup goes";

  frames(framesFor(0.5f) + 2);
  EXPECT_EQ(task->getParent(), nullptr);
  EXPECT_EQ(count(kEvtGuideLayer), 1u);
  EXPECT_GT(last(kEvtGuideLayer)->frame, handed.frame);
  EXPECT_EQ(flying->getParent(), scene) << "the icon stays";
  // A further second of frames shows that neither event is sent twice.
  frames(60);
  EXPECT_EQ(count(kEvtGuideLayer), 1u);
  EXPECT_EQ(count(kEvtTargetAction), 1u);
}

}  // namespace
}  // namespace qv::test
