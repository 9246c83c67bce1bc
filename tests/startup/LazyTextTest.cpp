// Text in runs that draw nothing (the null renderer installed): rendered only when its size or
// picture is asked for, with exactly what rendering at once gives.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/gles2/SdlCodecs.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Label.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "tests/support/CapturedLines.h"

using namespace eng;
using qvtest::capturedLines;

namespace {

// Builds the same labels and text widgets under two set-ups, one without a renderer, where text is
// rendered at once, and one with the null renderer, where rendering waits, and compares
// descriptions of the two. setUpDirector chooses the set-up and has to run before a label is made.
// Other tests count renders, by a label's own counter or a rasterizer that only counts, and check
// when a font fault is logged. The director and the rasterizer are shared by the whole process, so
// the tests put them back at their end.
const char* kFont = "fonts/DejaVuSans.ttf";

// With false no renderer is installed, which gives the reference that waiting text is measured
// against. Both set-ups get the same 480 × 800 frame, so their descriptions can be compared.
void setUpDirector(bool drawsNothing) {
  Director* d = Director::getInstance();
  d->reset();
  FileUtils::getInstance().setSearchPaths({std::string(QV_SOURCE_DIR) + "/assets/"});
  d->setFrameSize(480, 800);
  d->setRenderer(drawsNothing ? NullRenderer::create() : nullptr);
}

// The stream prints six significant digits, so that is how closely two transforms have to agree.
std::string describeTransform(const AffineTransform& t) {
  std::ostringstream s;
  s << t.a << " " << t.b << " " << t.c << " " << t.d << " " << t.tx << " " << t.ty;
  return s.str();
}

// Everything about a node's size that others can read: the transform first (a stale size
// would show there first), the picture's pixels last (so that the size is not settled by it).
std::string describe(Node* n, bool withPicture) {
  std::ostringstream s;
  s << "transform " << describeTransform(n->getNodeToParentTransform());
  // A child's place in the world goes through its parent's transform, so a size the parent has not
  // settled yet would show here as well.
  for (Node* c : n->getChildren())
    s << " child at " << c->convertToWorldSpace(Vec2::ZERO).x << "," << c->convertToWorldSpace(Vec2::ZERO).y;
  Rect box = n->getBoundingBox();
  Vec2 anchor = n->getAnchorPointInPoints();
  Size size = n->getContentSize();
  s << " size " << size.width << "x" << size.height << " anchor " << anchor.x << "," << anchor.y << " box "
    << box.origin.x << "," << box.origin.y << " " << box.size.width << "x" << box.size.height;
  auto* l = dynamic_cast<Label*>(n);
  // Asking for the texture can itself cause the render, so callers that test the order of asking
  // leave it out.
  if (l && withPicture) {
    Texture2D* t = l->getTexture();
    s << " picture " << (t ? std::to_string(t->getPixelsWide()) + "x" + std::to_string(t->getPixelsHigh()) : "none")
      << (t && t->isPlaceholder() ? " placeholder" : "");
  }
  return s.str();
}

// Holds a function, not a label, because each set-up needs a label made after the director was
// reset for it.
struct LabelCase {
  const char* name;
  std::function<Label*()> make;  // the changes, before anything is asked
};

// The scale and the child away from the origin let a wrong size show in the transform and in the
// child's place, not in the size alone.
Label* placed(Label* l) {
  l->setPosition(100, 200);
  l->setScale(1.5f);
  Node* child = Node::create();
  child->setPosition(3, 4);
  l->addChild(child);
  return l;
}

const std::vector<LabelCase>& labelCases() {
  static const std::vector<LabelCase> cases = {
      {"one line", [] { return placed(Label::createWithTTF("Level 12", kFont, 30)); }},
      {"wrapped and centred",
       [] {
         return placed(Label::createWithTTF("a b c d e f g h", kFont, 20, Size(50, 0), TextHAlignment::CENTER));
       }},
      {"lines, outline, shadow, spacing",
       [] {
         Label* l = placed(Label::createWithTTF("one\ntwo three", kFont, 24));
         l->enableOutline(Color4B(0, 0, 0, 255), 2);
         l->enableShadow();
         l->setLineSpacing(4);
         return l;
       }},
      {"changed several times",
       [] {
         Label* l = placed(Label::createWithTTF("x", kFont, 34));
         l->setString("a longer text");
         l->setFontSize(18);
         l->setAlignment(TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
         l->setDimensions(300, 40);
         return l;
       }},
      {"text changed after its transform was read",
       [] {
         Label* l = placed(Label::createWithTTF("x", kFont, 30));
         // Reading the transform here settles the size for "x". The longer text that follows has
         // to undo that, or the old size would stay in use.
         l->getNodeToParentTransform();
         l->getChildren()[0]->convertToWorldSpace(Vec2::ZERO);
         l->setString("a much longer text");
         return l;
       }},
      {"empty", [] { return placed(Label::createWithTTF("", kFont, 20)); }},
      {"empty in a fixed box", [] { return placed(Label::createWithTTF("", kFont, 20, Size(40, 30))); }},
      {"default label", [] { return placed(Label::create()); }},
      {"sized by hand after the text",
       [] {
         Label* l = placed(Label::createWithTTF("Level 12", kFont, 30));
         // Rendering at once is over before this size is set, so nothing overwrites 10 × 20
         // afterwards. A render that comes later must not overwrite it either.
         l->setContentSize(Size(10, 20));
         return l;
       }},
      {"text after a size by hand",
       [] {
         Label* l = placed(Label::createWithTTF("Level 12", kFont, 30));
         l->setContentSize(Size(10, 20));
         // The opposite order: rendering at once would now come after the size by hand, and a late
         // render has to end with the same result.
         l->setString("Level 13");
         return l;
       }},
      {"missing font, then the default",
       [] { return placed(Label::createWithTTF("Shots", "fonts/not-there.ttf", 22)); }},
      {"frame scale changed after the text",
       [] {
         // The label is made under the large frame but measured under the small one. To match
         // rendering at once, a late render has to go by the frame scale at the time of the text,
         // not at the time of asking.
         Director::getInstance()->setFrameSize(1080, 1800);
         Label* l = placed(Label::createWithTTF("Level 12", kFont, 30));
         Director::getInstance()->setFrameSize(480, 800);
         return l;
       }},
  };
  return cases;
}

TEST(LazyText, LabelsGiveTheSameSizesTransformsAndPicturesAsRenderingAtOnce) {
  for (const LabelCase& c : labelCases()) {
    SCOPED_TRACE(c.name);
    std::string described[2];
    // The flag is also the index, so described[0] holds the reference and described[1] the late
    // rendering.
    for (bool drawsNothing : {false, true}) {
      setUpDirector(drawsNothing);
      RefPtr<Label> l = c.make();
      ASSERT_TRUE(l);
      // Counted only after the case has run, since a case that reads its own transform has
      // rendered once already.
      unsigned renders = l->getRenderCount();
      if (drawsNothing) {
        EXPECT_TRUE(l->isRenderPending());
      }
      described[drawsNothing] = describe(l.get(), true);
      if (drawsNothing) {
        // The description asks for transform, box, size and picture in turn, and a single render
        // has to serve them all.
        EXPECT_EQ(l->getRenderCount(), renders + 1) << "rendered once, when first asked";
        EXPECT_FALSE(l->isRenderPending());
      }
    }
    EXPECT_EQ(described[1], described[0]);
  }
  Director::getInstance()->reset();
}

TEST(LazyText, AskingForThePictureFirstGivesTheSameSizeAfterwards) {
  for (const LabelCase& c : labelCases()) {
    SCOPED_TRACE(c.name);
    setUpDirector(false);
    // The temporary pointer lives until the end of the whole statement, so the label is still
    // there while it is described.
    std::string atOnce = describe(RefPtr<Label>(c.make()).get(), false);
    setUpDirector(true);
    RefPtr<Label> l = c.make();
    unsigned renders = l->getRenderCount();
    // This one request has to settle the size along with the picture; the description after it
    // must not render again, so the count stays at one more than before.
    l->getTexture();
    EXPECT_EQ(describe(l.get(), false), atOnce);
    EXPECT_EQ(l->getRenderCount(), renders + 1);
  }
  Director::getInstance()->reset();
}

TEST(LazyText, AFontFaultIsReportedWhenTheTextIsFirstMeasured) {
  setUpDirector(true);
  RefPtr<Label> l;
  std::vector<std::string> atChange =
      capturedLines([&] { l = Label::createWithTTF("Goal", "fonts/lazy-missing.ttf", 20); });
  // Making the label logs nothing, because the font is not looked for until a size is needed.
  EXPECT_TRUE(atChange.empty());
  std::vector<std::string> atMeasure = capturedLines([&] { l->getContentSize(); });
  EXPECT_EQ(atMeasure, std::vector<std::string>{"font fonts/lazy-missing.ttf: file not found; using the default font"});
  // Still once per font file.
  RefPtr<Label> again;
  EXPECT_TRUE(capturedLines([&] {
                again = Label::createWithTTF("Goal", "fonts/lazy-missing.ttf", 20);
                again->getContentSize();
              }).empty());
  Director::getInstance()->reset();
}

// A text widget that sizes to its text, read every way a widget's size is read.
std::string describeText(ui::Text* t) {
  std::ostringstream s;
  s << describe(t, false);
  s << " hits";
  // Tries 31 points, 4 apart, from 180 to 300 across the widget placed at 240, 400. A different
  // width would move the places where the row of 1s begins and ends.
  for (float x = -60; x <= 60; x += 4) s << (t->hitTest(Vec2(240 + x, 400)) ? '1' : '0');
  // The label inside and the node that shows it are read as well, since the widget's own size
  // could be right while they stand in the wrong place.
  s << " label " << describe(t->getLabel(), false) << " at " << t->getLabel()->getPosition().x << ","
    << t->getLabel()->getPosition().y;
  s << " picture node at " << t->getVirtualRenderer()->getPosition().x << ","
    << t->getVirtualRenderer()->getPosition().y << " size " << t->getVirtualRenderer()->getContentSize().width;
  return s.str();
}

struct TextCase {
  const char* name;
  std::function<void(ui::Text*)> change;
};

TEST(LazyText, TextWidgetsGiveTheSameSizesHitsAndPlacesAsRenderingAtOnce) {
  const std::vector<TextCase> cases = {
      {"as made", [](ui::Text*) {}},
      {"new text", [](ui::Text* t) { t->setString("a longer goal text"); }},
      {"new text after a hit test",
       [](ui::Text* t) {
         // The hit test needs a size and so settles one for "x"; the next text has to replace it.
         t->hitTest(Vec2(240, 400));
         t->setString("a longer goal text");
       }},
      {"font size and alignment",
       [](ui::Text* t) {
         t->setFontSize(40);
         t->setTextHorizontalAlignment(TextHAlignment::CENTER);
       }},
      {"text area", [](ui::Text* t) { t->setTextAreaSize(Size(60, 0)); }},
      {"fixed size after the text",
       [](ui::Text* t) {
         t->setString("fixed");
         // Sizing to the text is switched off between two texts, so both the switch and the later
         // text meet a size that may not have been rendered yet.
         t->ignoreContentAdaptWithSize(false);
         t->setString("fixed and longer");
       }},
      {"sized by hand after the text",
       [](ui::Text* t) {
         t->setString("by hand");
         t->setContentSize(Size(30, 30));
       }},
      {"adapting again", [](ui::Text* t) {
         t->ignoreContentAdaptWithSize(false);
         t->setContentSize(Size(30, 30));
         t->ignoreContentAdaptWithSize(true);
         t->setString("adapting");
       }},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string described[2];
    for (bool drawsNothing : {false, true}) {
      setUpDirector(drawsNothing);
      RefPtr<ui::Text> t = ui::Text::create("x", "fonts/Comfortaa-Bold.ttf", 34);
      ASSERT_TRUE(t);
      t->setAnchorPoint(Vec2(0.5f, 0.5f));
      t->setPosition(240, 400);
      // The change comes after the widget has been placed, as it would in a running game, and in
      // the same order under both set-ups.
      c.change(t.get());
      described[drawsNothing] = describeText(t.get());
    }
    EXPECT_EQ(described[1], described[0]);
  }
  Director::getInstance()->reset();
}

int g_rendered = 0;
// Reports success with an empty image, so that text can be "rendered" and counted without a font
// being opened.
bool countingRender(const std::string&, const TextStyle&, Image& out, std::string&) {
  ++g_rendered;
  out = Image();
  return true;
}

// The goal popup every level starts with builds its text without measuring it, so a headless
// start straight into a level never needs the font library.
TEST(LazyText, ALayoutWithTextIsBuiltWithoutRenderingIt) {
  setUpDirector(true);
  g_rendered = 0;
  // Replaces the rasterizer for the whole process, which is why installSdlCodecs is called at the
  // end; without it later tests would get empty images.
  TextRasterizer::install(&countingRender);
  RefPtr<Node> root;
  capturedLines([&] { root = ui::LayoutReader::createNode("UI_MuBiao.csb"); });
  ASSERT_TRUE(root);
  EXPECT_EQ(g_rendered, 0);
  // Goes depth first and stops at the first text widget it meets.
  std::function<ui::Text*(Node*)> findText = [&](Node* n) -> ui::Text* {
    if (auto* t = dynamic_cast<ui::Text*>(n)) return t;
    for (Node* c : n->getChildren())
      if (ui::Text* t = findText(c)) return t;
    return nullptr;
  };
  ui::Text* text = findText(root.get());
  ASSERT_TRUE(text);
  text->getBoundingBox();
  // Asking one widget for its box renders its text once and leaves the rest of the layout alone.
  EXPECT_EQ(g_rendered, 1);
  installSdlCodecs();
  Director::getInstance()->reset();
}

}  // namespace
