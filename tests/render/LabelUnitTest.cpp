// TrueType label layout without drawing: sizes, and rendering at the frame's pixel density.
#include <gtest/gtest.h>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Label.h"

using namespace eng;

// Creates labels under different frame sizes and compares their content size, in design units,
// with the width of their texture, in pixels. The scale in force when a label is created decides
// its pixel density. The frame size is shared state in the director, so the test sets it before
// each creation and resets the director at the end.
TEST(LabelLayout, RendersAtTheFrameScaleButKeepsDesignSize) {
  Director* d = Director::getInstance();
  d->reset();
  FileUtils::getInstance().setSearchPaths({std::string(QV_SOURCE_DIR) + "/assets/"});
  d->setFrameSize(480, 800);
  RefPtr<Label> one = Label::createWithTTF("Level 12", "fonts/DejaVuSans.ttf", 30);
  d->setFrameSize(1080, 1800);  // 2.25 pixels per design unit
  RefPtr<Label> sharp = Label::createWithTTF("Level 12", "fonts/DejaVuSans.ttf", 30);
  d->setFrameSize(480, 800);
  ASSERT_TRUE(one && sharp);
  EXPECT_NEAR(sharp->getContentSize().width, one->getContentSize().width, 3);
  EXPECT_NEAR(sharp->getContentSize().height, one->getContentSize().height, 2);
  EXPECT_NEAR(sharp->getTexture()->getPixelsWide(), sharp->getContentSize().width * 2.25f, 1.5f);
  EXPECT_EQ(one->getTexture()->getPixelsWide(), static_cast<int>(one->getContentSize().width));

  // Dimensions stay exact in design units at any scale.
  d->setFrameSize(960, 1600);
  // The scale is 960 / 480 = 2 here, so a box 50 units wide needs a texture of 100 pixels. Both
  // are checked after the frame is back at 480, which shows that the label keeps the texture it
  // was made with.
  RefPtr<Label> boxed = Label::createWithTTF("a b c d e f g", "fonts/DejaVuSans.ttf", 20, Size(50, 0),
                                             TextHAlignment::CENTER);
  d->setFrameSize(480, 800);
  EXPECT_EQ(boxed->getContentSize().width, 50);
  EXPECT_EQ(boxed->getTexture()->getPixelsWide(), 100);

  RefPtr<Label> empty = Label::createWithTTF("", "fonts/DejaVuSans.ttf", 20);
  EXPECT_EQ(empty->getTexture(), nullptr);
  EXPECT_EQ(empty->getContentSize(), Size::ZERO);
  d->reset();
}
