// TrueType and character-map labels on pixels.
#include "RenderTestSupport.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Scene.h"

using namespace eng;
using qvtest::near;
using qvtest::Rgb;

namespace {
// The tests create labels, draw them and judge the frame in two ways. Glyph shapes depend on the
// font, so TrueType labels are checked mostly by counting lit points within bounds and by
// comparing sizes, with loose limits. The character map has cells of known size and colour, so
// there exact points are compared. Text and sizes change as soon as a label is altered, but the
// pixels follow only with the next step.
const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

class TextDraw : public qvtest::RenderTest {
 protected:
  // Pixels brighter than the background inside a design rectangle.
  int litPixels(float x0, float y0, float x1, float y1, int threshold = 128) const {
    int n = 0;
    // Samples one point per unit and stops before the upper bounds, so neighbouring rectangles
    // that share an edge do not count a point twice.
    for (float y = y0; y < y1; ++y)
      for (float x = x0; x < x1; ++x) {
        Rgb c = at(x, y);
        // One bright channel is enough, so pure red or green text counts as lit too.
        if (c.r > threshold || c.g > threshold || c.b > threshold) ++n;
      }
    return n;
  }
};
}  // namespace

TEST_F(TextDraw, TrueTypeLabelDrawsGlyphsInItsColour) {
  Scene* scene = Scene::create();
  Label* label = Label::createWithTTF("Quorvelle 42", "fonts/DejaVuSans.ttf", 40);
  ASSERT_NE(label, nullptr);
  label->setPosition(240, 400);
  label->setColor(Color3B(255, 255, 0));
  scene->addChild(label);
  show(scene);
  save("label");
  Size s = label->getContentSize();
  EXPECT_GT(s.width, 150);
  EXPECT_LT(s.width, 400);
  EXPECT_GT(s.height, 35);
  EXPECT_LT(s.height, 60);
  // The label is centred on its position, so half its size leads back to the lower-left corner.
  float x0 = 240 - s.width / 2, y0 = 400 - s.height / 2;
  int lit = litPixels(x0, y0, x0 + s.width, y0 + s.height);
  EXPECT_GT(lit, 600);                                     // glyphs, not a blank texture
  EXPECT_LT(lit, static_cast<int>(s.width * s.height / 2)); // nor a filled box
  EXPECT_EQ(litPixels(0, 0, 480, y0 - 2), 0);              // nothing outside the label
  // A lit pixel is yellow: the node colour tints the white glyphs.
  bool sawYellow = false;
  for (float x = x0; x < x0 + s.width && !sawYellow; ++x)
    for (float y = y0; y < y0 + s.height && !sawYellow; ++y) {
      Rgb c = at(x, y);
      // Only points with strong red and green decide. White would pass that test as well, so low
      // blue is what proves the tint, and the search goes on until one such point is found.
      if (c.r > 240 && c.g > 240) sawYellow = c.b < 20;
    }
  EXPECT_TRUE(sawYellow);

  unsigned renders = label->getRenderCount();
  label->setString("Quorvelle 42");
  EXPECT_EQ(label->getRenderCount(), renders);  // same text: nothing rendered again
  label->setString("Q");
  EXPECT_EQ(label->getRenderCount(), renders + 1);
  float w = label->getContentSize().width;
  // The new size is available straight after setString, before a frame is drawn.
  EXPECT_LT(w, s.width / 4);
  step();
  int all = litPixels(0, 0, 480, 800);
  EXPECT_GT(all, 50);
  // All lit points of the whole frame fall within the narrower label, so nothing of the longer
  // text is left behind.
  EXPECT_EQ(litPixels(240 - w / 2, y0, 240 + w / 2, y0 + s.height), all);
}

TEST_F(TextDraw, DimensionsWrapAndAlign) {
  Scene* scene = Scene::create();
  // A width of 120 with a height of 0 fixes the line length and leaves the height to follow from
  // the text.
  Label* right = Label::createWithTTF("one two three four", "fonts/DejaVuSans.ttf", 24, Size(120, 0),
                                      TextHAlignment::RIGHT);
  // With the anchor at the lower left the label covers x 0 to 120, so the two 30-wide bands
  // compared below are its outer quarters.
  right->setAnchorPoint(Vec2(0, 0));
  right->setPosition(0, 400);
  scene->addChild(right);
  show(scene);
  save("label_wrap");
  Size s = right->getContentSize();
  EXPECT_EQ(s.width, 120);
  EXPECT_GT(s.height, 24 * 1.5);  // wrapped ("one two", "three four")
  // Right-aligned: the right edge column is used more than the left.
  EXPECT_GT(litPixels(90, 400, 120, 400 + s.height), litPixels(0, 400, 30, 400 + s.height));
}

TEST_F(TextDraw, OutlineSurroundsTheGlyphs) {
  Scene* scene = Scene::create();
  Label* plain = Label::createWithTTF("I", "fonts/DejaVuSans.ttf", 60);
  Label* outlined = Label::createWithTTF("I", "fonts/DejaVuSans.ttf", 60);
  outlined->setTextColor(Color4B(255, 0, 0, 255));
  outlined->enableOutline(Color4B(0, 255, 0, 255), 4);
  // An outline of 4 on both the left and the right adds 8.
  EXPECT_EQ(outlined->getContentSize().width, plain->getContentSize().width + 8);
  outlined->setPosition(240, 400);
  scene->addChild(outlined);
  show(scene);
  save("label_outline");
  EXPECT_TRUE(near(at(240, 400), kRed, 30));
  // Left of the stem, a green border.
  int green = 0;
  for (float x = 200; x < 240; ++x)
    if (near(at(x, 400), kGreen, 60)) ++green;
  // The border is 4 wide. Asking for 3 leaves room for a column softened by smoothing.
  EXPECT_GE(green, 3);
}

TEST_F(TextDraw, MissingFontFallsBackToTheDefaultAndLogsOnce) {
  // Must exist before the labels, because the messages are expected from their creation and not
  // from drawing.
  qvtest::LogCapture logs;
  Scene* scene = Scene::create();
  Label* a = Label::createWithTTF("abc", "fonts/no_such_font.ttf", 30);
  Label* b = Label::createWithTTF("abc", "fonts/no_such_font.ttf", 30);
  Label* c = Label::createWithTTF("abc", "red.png", 30);  // not a font at all
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(logs.countContaining("no_such_font.ttf"), 1u);
  EXPECT_EQ(logs.countContaining("red.png"), 1u);
  a->setPosition(240, 400);
  scene->addChild(a);
  show(scene);
  EXPECT_GT(litPixels(200, 380, 280, 420), 50);
  EXPECT_GT(a->getContentSize().width, 20);
}

TEST_F(TextDraw, CharacterMapLabelPicksGlyphCells) {
  Scene* scene = Scene::create();
  // digits.png: ten 8 x 12 cells, '0' red, '1' green, '2' blue, …
  LabelAtlas* l = LabelAtlas::create("012x2", "digits.png", 8, 12, '0');
  ASSERT_NE(l, nullptr);
  // Five characters of 8 make 40: the unmapped 'x' takes up a full cell too.
  EXPECT_EQ(l->getContentSize(), Size(40, 12));
  // Each cell becomes 32 x 48, so the centres lie at 16, 48, 80, 112 and 144 from the left edge
  // and 24 above the bottom.
  l->setScale(4);
  l->setPosition(40, 400);
  scene->addChild(l);
  show(scene);
  save("label_atlas");
  EXPECT_TRUE(near(at(40 + 16, 424), kRed));
  EXPECT_TRUE(near(at(40 + 48, 424), kGreen));
  EXPECT_TRUE(near(at(40 + 80, 424), kBlue));
  EXPECT_TRUE(near(at(40 + 112, 424), kBlack));  // 'x' is not in the map: a blank cell
  EXPECT_TRUE(near(at(40 + 144, 424), kBlue));
  // The second cell must go dark, which shows that the old glyphs are not kept when the text gets
  // shorter.
  l->setString("1");
  step();
  EXPECT_EQ(l->getContentSize(), Size(8, 12));
  EXPECT_TRUE(near(at(40 + 16, 424), kGreen));
  EXPECT_TRUE(near(at(40 + 48, 424), kBlack));
}
