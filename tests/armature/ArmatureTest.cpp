/*
 * Checks skeletal animation from an exported file down to the pose of single bones. The fixture
 * loads one file into the shared data manager; armatures are then created by name, put into the
 * scene and stepped a frame at a time, with the pose compared against numbers worked out from the
 * file's keys. Other tests follow the movement events, pausing and the loading and removal of
 * files, and one feeds malformed text directly to the parser. The manager and the file search
 * paths are shared by the whole process, so tear-down resets both.
 */
#include <gtest/gtest.h>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/platform/FileUtils.h"
#include "tests/ui/UiFixture.h"

using namespace eng;

namespace {

// Relative, so it resolves only while the search paths point at the fixtures.
const char* kFile = "armature/houzi/houzi_test.ExportJson";

// Gives each test a freshly loaded armature file and the pictures its bones show.
class ArmatureTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    saved_ = FileUtils::getInstance().getSearchPaths();
    // Replaces the search paths before the armature file is loaded, because its name is relative;
    // the old ones were saved just above for tear-down.
    FileUtils::getInstance().setSearchPaths({QV_FIXTURES});
    addFrame("body.png", 40, 60);
    // The two arm pictures have their sides swapped, 30 by 10 and 10 by 30, so a test can tell
    // from the size alone which one is shown.
    addFrame("arm.png", 30, 10);
    addFrame("arm_up.png", 10, 30);
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(kFile));
  }
  void TearDown() override {
    // Dropping the manager makes the next test read the file anew, so a removal in one test can't
    // leak into another. The base fixture is torn down last because it was set up first.
    ArmatureDataManager::destroyInstance();
    FileUtils::getInstance().setSearchPaths(saved_);
    UiFixture::TearDown();
  }
  // Returns null for a name the manager doesn't know and then leaves the scene alone. The fixed
  // place at (100, 100) enters the world positions checked in the tests.
  Armature* add(const std::string& name = "houzi_test") {
    Armature* a = Armature::create(name);
    if (a) {
      a->setPosition(100, 100);
      scene->addChild(a);
    }
    return a;
  }
  std::vector<std::string> saved_;
};

TEST_F(ArmatureTest, BoneTransformsAtKeyframesAndBetweenThem) {
  Armature* a = add();
  ASSERT_NE(a, nullptr);
  Bone* arm = a->getBone("arm");
  Bone* body = a->getBone("body");
  ASSERT_NE(arm, nullptr);
  EXPECT_EQ(arm->getParent(), body) << "bones nest as in the file";
  EXPECT_EQ(arm->getPosition(), Vec2(10, 20)) << "rest pose before any movement";

  ASSERT_TRUE(a->getAnimation()->play("fuhuo"));
  EXPECT_EQ(arm->getPosition(), Vec2(10, 20));
  EXPECT_EQ(arm->getDisplayIndex(), 0);

  // Half of the way from the start values to the key at 10: x goes from 10 to 30 and is 20,
  // rotation from 0 to 90 is 45, scale from 1 to 2 is 1.5.
  frames(5);  // halfway between the keys at 0 and 10
  EXPECT_EQ(a->getAnimation()->getCurrentFrameIndex(), 5);
  EXPECT_NEAR(arm->getPositionX(), 20, 1e-3);
  EXPECT_NEAR(arm->getRotation(), 45, 1e-3);
  EXPECT_NEAR(arm->getScale(), 1.5, 1e-4);
  EXPECT_EQ(arm->getOpacity(), 155);
  EXPECT_EQ(arm->getDisplayIndex(), 0) << "pictures switch on their key, not between";

  frames(5);  // on the key at 10
  EXPECT_NEAR(arm->getPositionX(), 30, 1e-3);
  EXPECT_NEAR(arm->getRotation(), 90, 1e-3);
  EXPECT_NEAR(arm->getScale(), 2, 1e-4);
  EXPECT_EQ(arm->getDisplayIndex(), 1);
  EXPECT_EQ(arm->getDisplayRenderNode()->getContentSize(), Size(10, 30));
  EXPECT_EQ(arm->getDisplayRenderNode()->getPosition(), Vec2(0, 5)) << "the display's offset";

  // This is frame 20. The next key at 30 has y 60, so blending towards it would already have moved
  // the arm off y 20.
  frames(10);  // the key at 10 holds until the next one
  EXPECT_EQ(arm->getPosition(), Vec2(30, 20));

  frames(10);  // the last key; its missing fields are the bone's rest values
  EXPECT_EQ(arm->getPosition(), Vec2(30, 60));
  EXPECT_FLOAT_EQ(arm->getScale(), 1);
  EXPECT_EQ(arm->getOpacity(), 255);
  EXPECT_FALSE(a->getAnimation()->isPlaying());
  EXPECT_TRUE(a->getAnimation()->isComplete());
  EXPECT_EQ(body->getPosition(), Vec2(0, 0)) << "bones without keys keep their rest pose";
  // Frames after the end must not carry the index beyond the last frame, 30.
  frames(10);
  EXPECT_EQ(a->getAnimation()->getCurrentFrameIndex(), 30);

  // The world place of the arm follows its parents: armature at (100, 100), body at its origin.
  EXPECT_NEAR(arm->convertToWorldSpace(Vec2::ZERO).x, 130, 1e-3);
  // 100 from the armature, 0 from the body and 60 from the arm's last key; x is 100 + 30 in the
  // same way.
  EXPECT_NEAR(arm->convertToWorldSpace(Vec2::ZERO).y, 160, 1e-3);
}

TEST_F(ArmatureTest, MovementEventsNameTheMovement) {
  Armature* a = add();
  std::vector<std::string> events;
  // The handler starts a movement from inside the animation's own event, so the animation must
  // cope with being restarted while it reports a completion.
  a->getAnimation()->setMovementEventCallFunc([&](Armature* who, MovementEventType type, const std::string& id) {
    EXPECT_EQ(who, a);
    const char* kind = type == MovementEventType::START      ? "start"
                       : type == MovementEventType::COMPLETE ? "complete"
                                                             : "loop";
    events.push_back(std::string(kind) + " " + id);
    // Chaining: when the single movement completes, the looped one follows.
    if (type == MovementEventType::COMPLETE) who->getAnimation()->play("wave");
  });
  EXPECT_EQ(a->getAnimation()->getMovementCount(), 2u);

  a->getAnimation()->playWithIndex(0);
  // The movement at index 0 is 30 frames long, so the last of these frames completes it and the
  // handler starts the looped one at once.
  frames(30);
  EXPECT_EQ(events, (std::vector<std::string>{"start fuhuo", "complete fuhuo", "start wave"}));
  EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), "wave");

  events.clear();
  // The looped movement is 20 frames long, so 25 frames wrap it once and leave it at frame 5.
  frames(25);  // the loop wraps once: frame 5, 10 degrees
  EXPECT_EQ(events, (std::vector<std::string>{"loop wave"}));
  EXPECT_EQ(a->getAnimation()->getCurrentFrameIndex(), 5);
  EXPECT_NEAR(a->getBone("body")->getRotation(), 10, 1e-3);
  EXPECT_TRUE(a->getAnimation()->isPlaying());

  // Overriding the file's loop flag both ways.
  events.clear();
  // The 0 turns looping off for this play alone. It completes after 20 frames, and the handler's
  // play without the argument goes back to the file's flag, so the remaining 5 frames bring no
  // second completion.
  a->getAnimation()->play("wave", 0);
  frames(25);
  EXPECT_EQ(events, (std::vector<std::string>{"start wave", "complete wave", "start wave"}));
}

TEST_F(ArmatureTest, PauseHoldsAndStopEnds) {
  Armature* a = add();
  ArmatureAnimation* anim = a->getAnimation();
  anim->play("wave");
  frames(4);
  anim->pause();
  // Paused frames must not count: 4 before the pause and 2 after it make 6.
  frames(10);
  EXPECT_EQ(anim->getCurrentFrameIndex(), 4);
  anim->resume();
  frames(2);
  EXPECT_EQ(anim->getCurrentFrameIndex(), 6);
  anim->stop();
  frames(5);
  EXPECT_EQ(anim->getCurrentFrameIndex(), 6);
  EXPECT_FALSE(anim->isPlaying());
  // The body turns 2 degrees a frame, so frame 6 is 12 degrees.
  EXPECT_NEAR(a->getBone("body")->getRotation(), 12, 1e-3) << "the pose stays where it stopped";

  logs.clear();
  // An unknown name and an index beyond the two movements are both refused, with one log line
  // each.
  EXPECT_FALSE(anim->play("nope"));
  EXPECT_FALSE(anim->playWithIndex(5));
  EXPECT_EQ(logs.size(), 2u);
}

TEST_F(ArmatureTest, DataManagerAddsRemovesAndMapsEditorNames) {
  ArmatureDataManager* m = ArmatureDataManager::getInstance();
  EXPECT_TRUE(m->addArmatureFileInfo(kFile)) << "adding twice is harmless";
  EXPECT_NE(m->getArmatureData("still_test"), nullptr);
  // Created before the removal to show that a living armature keeps what it needs after the
  // manager has let go of the file.
  Armature* kept = add();
  kept->getAnimation()->play("wave");

  // The file was loaded under its other ending, so the manager must bring both names down to one
  // key before it looks the file up.
  m->removeArmatureFileInfo("armature/houzi/houzi_test.csb");  // the editor name of the same file
  EXPECT_EQ(m->getArmatureData("houzi_test"), nullptr);
  EXPECT_FALSE(m->isArmatureFileLoaded(kFile));
  logs.clear();
  EXPECT_EQ(Armature::create("houzi_test"), nullptr);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("houzi_test"), std::string::npos);
  frames(5);
  EXPECT_EQ(kept->getAnimation()->getCurrentFrameIndex(), 5) << "made before the removal, still playing";

  // Loading again under the editor's name must bring back the armatures of the same file.
  EXPECT_TRUE(m->addArmatureFileInfo("armature/houzi/houzi_test.csb"));
  EXPECT_NE(add("still_test"), nullptr);
}

TEST_F(ArmatureTest, MalformedFilesAreRefusedWithOneLine) {
  // Puts one armature into the outer object, so a case needs to spell out only the part that is
  // wrong.
  auto wrap = [](const std::string& armature) {
    return "{\"armatures\": [" + armature + "]}";
  };
  // A sound bone with one display, which has index 0; cases that go wrong further on in the
  // animations build on it, and display 3 doesn't exist on it.
  const std::string bones = "\"bones\": [{\"name\": \"a\", \"displays\": [{\"frame\": \"x.png\"}]}]";
  struct Case {
    std::string text;
    const char* expected;
  };
  // Each text has one fault, paired with a piece of the message it must cause. Most pieces name
  // the path to the faulty element or the rule it breaks: with a duration of 10, a key at frame 12
  // is outside 0..10.
  const std::vector<Case> cases = {
      {"{\"armatures\": [", "bad JSON"},
      {"{\"armatures\": []}", "armatures: expected a non-empty array"},
      {wrap("{\"bones\": []}"), "armatures[0]: missing \"name\""},
      {wrap("{\"name\": \"n\", \"bones\": [{\"name\": \"b\", \"parent\": \"later\"}, {\"name\": \"later\"}]}"),
       "bones[0].parent: no bone named \"later\" before this one"},
      {wrap("{\"name\": \"n\", \"bones\": [{\"name\": \"b\"}, {\"name\": \"b\"}]}"), "bone \"b\" repeats"},
      {wrap("{\"name\": \"n\", " + bones + ", \"animations\": [{\"name\": \"m\", \"duration\": 10, \"bones\": "
            "{\"zz\": []}}]}"),
       "animations[0].bones.zz: no bone named \"zz\""},
      {wrap("{\"name\": \"n\", " + bones + ", \"animations\": [{\"name\": \"m\", \"duration\": 10, \"bones\": "
            "{\"a\": [{\"frame\": 12}]}}]}"),
       "bones.a[0].frame: must lie within 0..10"},
      {wrap("{\"name\": \"n\", " + bones + ", \"animations\": [{\"name\": \"m\", \"duration\": 10, \"bones\": "
            "{\"a\": [{\"frame\": 4}, {\"frame\": 2}]}}]}"),
       "increasing frame order"},
      {wrap("{\"name\": \"n\", " + bones + ", \"animations\": [{\"name\": \"m\", \"duration\": 10, \"bones\": "
            "{\"a\": [{\"frame\": 0, \"display\": 3}]}}]}"),
       "no display 3 on bone \"a\""},
      {wrap("{\"name\": \"n\", " + bones + ", \"animations\": [{\"name\": \"m\", \"duration\": 10, \"bones\": "
            "{\"a\": [{\"frame\": 0, \"rotation\": \"x\"}]}}]}"),
       "rotation: expected a number"},
      {wrap("{\"name\": \"n\", " + bones + ", \"animations\": [{\"name\": \"m\"}]}"), "needs \"name\" and \"duration\""},
      {wrap("{\"name\": \"n\", \"bones\": [{\"name\": \"a\", \"displays\": [\"x.png\"]}]}"),
       "displays[0]: expected {\"frame\": NAME}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ArmatureFileData out;
    std::string error;
    // Called without the manager, so a refusal here is the parser's own and touches no shared
    // state.
    EXPECT_FALSE(parseArmatureFile(c.text, "", out, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }

  // Through the manager: one line naming the file; nothing is added.
  logs.clear();
  EXPECT_FALSE(ArmatureDataManager::getInstance()->addArmatureFileInfo("armature/broken.ExportJson"));
  EXPECT_FALSE(ArmatureDataManager::getInstance()->addArmatureFileInfo("armature/none.ExportJson"));
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].find("armature/broken.ExportJson: armatures[1].bones[1].parent"), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("armature/none.ExportJson: cannot read"), std::string::npos) << logs[1];
  // The fault reported above is in the file's second armature, yet nothing from the file may be
  // found: it is added whole or not at all.
  EXPECT_EQ(ArmatureDataManager::getInstance()->getArmatureData("broken_ok_part"), nullptr);
}

}  // namespace
