// A character-map label works its quads out when it is drawn, not when its text is set. A label
// drawn, then given other texts or another map, must draw exactly what a new label given only
// its present text and map draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/SpriteFrame.h"

using namespace eng;

namespace {

// Keeps every vertex drawn in the last frame.
class Recording : public Renderer {
 public:
  static Recording* create() {
    auto* r = new Recording();
    r->autorelease();
    return r;
  }
  std::vector<V2F_C4B_T2F> drawn;

 protected:
  void onBeginFrame(int, int, const Color4F&) override { drawn.clear(); }
  void drawBatch(const Material&, const V2F_C4B_T2F* v, size_t n, const uint16_t*, size_t) override {
    drawn.insert(drawn.end(), v, v + n);
  }
};

std::vector<V2F_C4B_T2F> draw(Recording* r, LabelAtlas* label) {
  r->beginFrame(400, 100, Color4F());
  label->draw(r, AffineTransform::translation(10, 20), 0);
  r->endFrame();
  return r->drawn;
}

bool same(const std::vector<V2F_C4B_T2F>& a, const std::vector<V2F_C4B_T2F>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].u != b[i].u || a[i].v != b[i].v) return false;
  return true;
}

RefPtr<Texture2D> texture(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  img.pixels.assign(static_cast<size_t>(w * h * 4), 255);
  return RefPtr<Texture2D>(Texture2D::createWithImage(img));
}

// How a label is given its map: a whole texture, or a frame of a sheet (trimmed, turned).
struct Map {
  const char* what;
  RefPtr<Texture2D> tex;
  RefPtr<SpriteFrame> frame;
  int item;
  bool init(LabelAtlas* label, const std::string& text) const {
    return frame ? label->initWithString(text, frame.get(), item, 9, '0')
                 : label->initWithString(text, tex.get(), item, 9, '0');
  }
};

}  // namespace

TEST(LabelAtlasQuads, ALabelDrawnWithOtherTextsOrMapsDrawsWhatANewOneDraws) {
  RefPtr<Recording> r = Recording::create();
  RefPtr<Texture2D> lone = texture(70, 9), sheet = texture(128, 128);
  const std::vector<Map> maps = {
      {"whole texture, 7 pixel cells", lone, nullptr, 7},
      {"whole texture, 10 pixel cells", lone, nullptr, 10},
      {"trimmed frame at an offset", sheet,
       RefPtr<SpriteFrame>(SpriteFrame::createWithTexture(sheet.get(), Rect(13, 21, 52, 7), false,
                                                          Vec2(-3.5f, 0.5f), Size(70, 9))),
       7},
      {"frame stored turned", sheet,
       RefPtr<SpriteFrame>(SpriteFrame::createWithTexture(sheet.get(), Rect(40, 2, 70, 9), true, Vec2::ZERO, Size(70, 9))),
       7},
  };
  const std::vector<std::string> texts = {"0", "1234567890", "9", "", "0:9/", "98"};
  RefPtr<LabelAtlas> used(LabelAtlas::create());
  for (const Map& map : maps) {
    ASSERT_TRUE(map.init(used.get(), "0123456789"));
    draw(r.get(), used.get());
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(map.what) + ", \"" + text + "\"");
      used->setString(text);
      RefPtr<LabelAtlas> fresh(LabelAtlas::create());
      ASSERT_TRUE(map.init(fresh.get(), text));
      const std::vector<V2F_C4B_T2F> want = draw(r.get(), fresh.get());
      if (text == "1234567890") {
        EXPECT_FALSE(want.empty());
      }
      EXPECT_TRUE(same(draw(r.get(), used.get()), want));
    }
  }
}
