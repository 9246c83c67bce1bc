/*
 * Checks how a layout document in JSON becomes a widget tree and a timeline. Most tests load a
 * fixture map by its editor name, look widgets up by name in the returned tree and compare their
 * properties with known numbers. The refusal tests instead expect nullptr and read the log lines
 * that UiFixture collects, so a changed message wording shows up here too.
 */
#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "tests/ui/UiFixture.h"

using namespace eng;
using namespace eng::ui;

namespace {

class LayoutReaderTest : public UiFixture {
 protected:
  // The base SetUp runs first because it installs the log sink and starts the 480 × 800 scene. The
  // two sprite frames get different sizes, so a widget that takes its size from a picture also
  // shows which picture it used.
  void SetUp() override {
    UiFixture::SetUp();
    // FileUtils is one shared instance, so the old paths are kept and put back in TearDown.
    // Otherwise later tests in the same process would go on searching the fixtures directory.
    saved_ = FileUtils::getInstance().getSearchPaths();
    FileUtils::getInstance().setSearchPaths({QV_FIXTURES});
    addFrame("img40.png", 40, 40);
    addFrame("img20.png", 20, 20);
  }
  void TearDown() override {
    FileUtils::getInstance().setSearchPaths(saved_);
    UiFixture::TearDown();
  }
  std::vector<std::string> saved_;
};

// A .csb name loses its directory and its extension and gets "ui/" and ".json", so
// animation/story/CG.csb becomes ui/CG.json. A bare name is treated the same way, while a name
// already ending in .json keeps its path untouched.
TEST_F(LayoutReaderTest, EditorNamesMapToJsonFilesUnderUi) {
  EXPECT_EQ(LayoutReader::resolveFileName("UI_Play.csb"), "ui/UI_Play.json");
  EXPECT_EQ(LayoutReader::resolveFileName("animation/story/CG.csb"), "ui/CG.json");
  EXPECT_EQ(LayoutReader::resolveFileName("UI_DH_tanqiu"), "ui/UI_DH_tanqiu.json");
  EXPECT_EQ(LayoutReader::resolveFileName("some/dir/Thing.json"), "some/dir/Thing.json");
}

TEST_F(LayoutReaderTest, PercentagesFollowTheVisibleAreaAtTwoAspects) {
  for (float height : {800.0f, 960.0f}) {
    SCOPED_TRACE(height);
    // The frame size is set before the layout is built, and the tree is never added to the scene.
    // Positions and sizes must therefore already be resolved when createNode returns.
    Director::getInstance()->setFrameSize(480, height);
    Node* root = LayoutReader::createNode("Percent.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getContentSize(), Size(480, height));
    EXPECT_EQ(seekWidgetByName(root, "Image_top")->getPosition(), Vec2(240, height));
    EXPECT_EQ(seekWidgetByName(root, "Button_center")->getPosition(), Vec2(240, height / 2));
    // 40 × 40, anchored at its centre, 10 from the left and 20 from the top.
    EXPECT_EQ(seekWidgetByName(root, "Image_pinned")->getPosition(), Vec2(30, height - 40));
    Widget* bar = seekWidgetByName(root, "Panel_bar");
    EXPECT_EQ(bar->getContentSize(), Size(480, 100));
    // The bar's position is a share of the height, 80 at 800 and 96 at 960, while its own height
    // stays 100 at both aspects.
    EXPECT_FLOAT_EQ(bar->getPositionY(), height * 0.1f);
    // Nested percentages are of the parent panel, not of the screen.
    Widget* nested = seekWidgetByName(root, "Image_nested");
    // Against the 480 × 100 panel, (120, 50) is a quarter of the width and half of the height.
    // Taken from the screen, the y value would be 400 or 480 instead.
    EXPECT_EQ(nested->getPosition(), Vec2(120, 50));
    EXPECT_EQ(nested->getContentSize(), Size(240, 100));
  }
}

TEST_F(LayoutReaderTest, EveryKindIsBuiltWithItsProperties) {
  // One layout holds every kind checked below. The typed seekWidgetByName must give a non-null
  // result before its properties are read, hence an ASSERT ahead of each group.
  Node* root = LayoutReader::createNode("AllKinds.csb");
  ASSERT_NE(root, nullptr);

  auto* button = seekWidgetByName<Button>(root, "Button_set");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getTag(), 7);
  EXPECT_EQ(button->getLocalZOrder(), 3);
  EXPECT_EQ(button->getPosition(), Vec2(100, 200));
  // The 40 × 40 comes from the img40.png frame registered in SetUp, so the layout needs no size of
  // its own for this button.
  EXPECT_EQ(button->getContentSize(), Size(40, 40)) << "sized by its normal picture";
  EXPECT_FALSE(button->isEnabled());
  // Disabling the button in the layout must also switch the picture shown, not only the flag.
  EXPECT_EQ(button->getCurrentPicture(), button->getDisabledPicture());
  EXPECT_TRUE(button->isPressedActionEnabled());
  EXPECT_FLOAT_EQ(button->getZoomScale(), 0.15f);
  EXPECT_FALSE(button->isSwallowTouches());
  EXPECT_EQ(button->getTitleText(), "OK");
  EXPECT_EQ(button->getTitleColor(), Color3B(255, 128, 0));
  EXPECT_FLOAT_EQ(button->getTitleFontSize(), 18);

  auto* image = seekWidgetByName<ImageView>(root, "Image_bg");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getContentSize(), Size(300, 120)) << "an explicit size wins over the picture's";
  EXPECT_EQ(image->getOpacity(), 128);
  EXPECT_FALSE(image->isVisible());
  EXPECT_EQ(image->getColor(), Color3B(10, 20, 30));
  EXPECT_EQ(image->getScaleX(), 2);
  EXPECT_EQ(image->getScaleY(), 0.5f);
  EXPECT_EQ(image->getRotation(), 45);
  EXPECT_FALSE(image->isCascadeOpacityEnabled());
  // The contrast with Image_bg matters: that widget turns cascading off explicitly, and this one
  // shows what a widget has when the layout does not turn it off.
  EXPECT_TRUE(seekWidgetByName(root, "Button_set")->isCascadeOpacityEnabled()) << "cascading is the default";

  auto* atlas = seekWidgetByName<TextAtlas>(root, "AtlasLabel_bushu");
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->getString(), "12");
  EXPECT_EQ(atlas->getCharMapFile(), "res/number_0.png");
  EXPECT_EQ(atlas->getItemWidth(), 19);
  EXPECT_EQ(atlas->getStartChar(), '/');

  auto* text = seekWidgetByName<Text>(root, "Text_tip");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getString(), "hello");
  EXPECT_FLOAT_EQ(text->getFontSize(), 24);
  EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::CENTER);

  auto* box = seekWidgetByName<CheckBox>(root, "CheckBox_daoju1");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isSelected());
  EXPECT_TRUE(box->isTouchEnabled());

  auto* bar = seekWidgetByName<LoadingBar>(root, "LoadingBar_jindu");
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->getPercent(), 30);
  EXPECT_EQ(bar->getDirection(), LoadingBar::Direction::RIGHT);

  auto* scroll = seekWidgetByName<ScrollView>(root, "ScrollView_huadong");
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->getDirection(), ScrollView::Direction::HORIZONTAL);
  EXPECT_EQ(scroll->getInnerContainerSize(), Size(800, 100));
  EXPECT_EQ(scroll->getBackGroundColorOpacity(), 100);
  Widget* inScroll = seekWidgetByName(root, "Button_in_scroll");
  ASSERT_NE(inScroll, nullptr);
  // Children listed under a scroll view go into its inner container, so they move with the
  // scrolled content. The search by name still finds them from the root.
  EXPECT_EQ(inScroll->getParent(), scroll->getInnerContainer());

  auto* pages = seekWidgetByName<PageView>(root, "PageView_pages");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->getPageCount(), 2u);
  // Pages are counted from 0 in the order of the layout, so index 1 is the second page.
  EXPECT_EQ(pages->getPage(1)->getName(), "Page_2");
  EXPECT_EQ(pages->getPage(1)->getContentSize(), Size(100, 50));
}

// Each text goes through both entry points, and both must refuse it. A fault in the timeline
// therefore also stops the node from being built, and a fault in the root also stops the timeline,
// so no caller gets half of a bad document.
TEST_F(LayoutReaderTest, MalformedLayoutsAreRefusedWithOneLine) {
  struct Case {
    const char* text;
    // Matched as a substring, so the rest of the line may change without breaking the case.
    const char* expected;  // part of the log line
  };
  // Messages give the path to the faulty value, such as root.children[0].kind for a bad kind in
  // the first child. Known fields depend on the kind: "normal" is refused on a Node. Ranges are
  // checked as well: opacity 300 lies outside 0 to 255, two keys at frame 5 are not in increasing
  // order, and an animation from 10 to 5 ends before it starts.
  const std::vector<Case> cases = {
      {"{\"root\": {\"kind\": \"Node\",,}}", "bad JSON"},
      {"[1, 2]", "the document must be an object"},
      {"{\"timeline\": {}}", "missing \"root\""},
      {"{\"version\": 2, \"root\": {\"kind\": \"Node\"}}", "unsupported version 2"},
      {"{\"root\": {\"kind\": \"Node\", \"children\": [{\"kind\": \"Buton\"}]}}",
       "root.children[0].kind: unknown widget kind \"Buton\""},
      {"{\"root\": {\"name\": \"x\"}}", "root: missing \"kind\""},
      {"{\"root\": {\"kind\": \"Node\", \"postion\": [1, 2]}}", "root.postion: unknown field"},
      {"{\"root\": {\"kind\": \"Button\", \"position\": \"center\"}}", "root.position: expected [x, y]"},
      {"{\"root\": {\"kind\": \"Node\", \"position\": [\"half\", 2]}}", "percentage like \"50%\""},
      {"{\"root\": {\"kind\": \"ImageView\", \"opacity\": 300}}", "root.opacity: expected 0 to 255"},
      {"{\"root\": {\"kind\": \"ImageView\", \"visible\": 1}}", "root.visible: expected true or false"},
      {"{\"root\": {\"kind\": \"ImageView\", \"image\": \"a.png\"}}", "root.image: expected {\"file\": NAME}"},
      {"{\"root\": {\"kind\": \"Node\", \"normal\": {\"frame\": \"a.png\"}}}", "root.normal: unknown field"},
      {"{\"root\": {\"kind\": \"PageView\", \"children\": [{\"kind\": \"Node\"}]}}", "must be widgets"},
      {"{\"root\": {\"kind\": \"TextAtlas\", \"charMap\": \"n.png\"}}", "needs \"itemSize\""},
      {"{\"root\": {\"kind\": \"Node\"}, \"timeline\": {\"tracks\": [{\"target\": \"Image_nope\", "
       "\"opacity\": []}]}}",
       "timeline.tracks[0].target: no widget named \"Image_nope\""},
      {"{\"root\": {\"kind\": \"ImageView\", \"name\": \"a\"}, \"timeline\": {\"tracks\": [{\"target\": \"a\", "
       "\"opacity\": [{\"frame\": 5, \"value\": 1}, {\"frame\": 5, \"value\": 2}]}]}}",
       "increasing frame order"},
      {"{\"root\": {\"kind\": \"ImageView\", \"name\": \"a\"}, \"timeline\": {\"tracks\": [{\"target\": \"a\", "
       "\"scale\": [{\"frame\": 0, \"value\": 1, \"ease\": \"wobbly\"}]}]}}",
       "unknown easing \"wobbly\""},
      {"{\"root\": {\"kind\": \"ImageView\", \"name\": \"a\"}, \"timeline\": {\"tracks\": [{\"target\": \"a\", "
       "\"position\": [{\"frame\": 0, \"value\": 3}]}]}}",
       "tracks[0].position[0].value: expected [x, y]"},
      {"{\"root\": {\"kind\": \"Node\", \"name\": \"a\"}, \"timeline\": {\"tracks\": [{\"target\": \"a\", "
       "\"image\": [{\"frame\": 0, \"value\": {\"frame\": \"x.png\"}}]}]}}",
       "image keys need an ImageView or Button target"},
      {"{\"root\": {\"kind\": \"Node\"}, \"timeline\": {\"animations\": [{\"name\": \"a\", \"start\": 10, "
       "\"end\": 5}]}}",
       "needs 0 <= start <= end"},
      {"{\"root\": {\"kind\": \"Node\"}, \"timeline\": {\"animations\": [{\"name\": \"a\", \"start\": 0, "
       "\"end\": 5}, {\"name\": \"a\", \"start\": 6, \"end\": 9}]}}",
       "animation \"a\" repeats"},
      {"{\"root\": {\"kind\": \"Node\"}, \"timeline\": {\"fps\": 0}}", "timeline.fps: must be above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The sink only appends, so lines of the previous case must go before the count of two below
    // can hold.
    logs.clear();
    EXPECT_EQ(LayoutReader::createNodeFromString(c.text, "ui/Case.json"), nullptr);
    EXPECT_EQ(LayoutReader::createTimelineFromString(c.text, "ui/Case.json"), nullptr);
    // An ASSERT, because the checks after it index logs[0], the line written by the
    // createNodeFromString call.
    ASSERT_EQ(logs.size(), 2u);  // one line per refused call
    EXPECT_NE(logs[0].find("ui/Case.json"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find(c.expected), std::string::npos) << logs[0];
  }
}

TEST_F(LayoutReaderTest, MissingAndBrokenFilesAreRefusedByName) {
  EXPECT_EQ(LayoutReader::createNode("UI_Nowhere.csb"), nullptr);
  EXPECT_EQ(LayoutReader::createTimeline("UI_Nowhere.csb"), nullptr);
  EXPECT_EQ(LayoutReader::createNode("BadJson.csb"), nullptr);
  EXPECT_EQ(LayoutReader::createNode("UnknownKind.csb"), nullptr);
  // The lines follow the order of the calls: 0 and 1 for the missing file, asked for as a node and
  // as a timeline, 2 for BadJson and 3 for UnknownKind.
  ASSERT_EQ(logs.size(), 4u);
  EXPECT_NE(logs[0].find("ui/UI_Nowhere.json"), std::string::npos) << logs[0];
  // A missing file is reported with both the resolved path and the name the caller asked for, so
  // the line can be matched to the calling code.
  EXPECT_NE(logs[0].find("UI_Nowhere.csb"), std::string::npos) << logs[0];
  EXPECT_NE(logs[2].find("ui/BadJson.json: bad JSON"), std::string::npos) << logs[2];
  EXPECT_NE(logs[3].find("unknown widget kind \"Buton\""), std::string::npos) << logs[3];
}

// Having no timeline is not an error: the result is a usable object with duration 0 and no names,
// and nothing is logged. A null result is thus kept for documents that are refused.
TEST_F(LayoutReaderTest, ALayoutWithoutTimelineGivesAnEmptyTimeline) {
  Timeline* t = LayoutReader::createTimeline("Percent.csb");
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->isAnimationInfoExists("jinru"));
  EXPECT_EQ(t->getDuration(), 0);
  EXPECT_TRUE(logs.empty());
}

}  // namespace
