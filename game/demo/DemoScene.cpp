/*
 * Builds and runs a small animated table scene whose disc, face, arrow, badge and digits are
 * painted in memory. init registers the first four as named sprite frames, then builds the table,
 * balls, arrow, ring and tap counter from them, so the frames have to exist before any node is
 * made. After that a tap sets the cue ball's velocity in onTap, and update moves the ball with it.
 * update also derives one pulsing power value that drives the arrow and the ring together.
 */
#include "game/demo/DemoScene.h"

#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/MotionStreak.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

namespace qv {
namespace {

using eng::Color3B;
using eng::Color4B;
using eng::Color4F;
using eng::Image;
using eng::Vec2;

// --- pictures made in memory ----------------------------------------------------------------

Image blank(int w, int h) {
  // Four bytes per pixel, all zero, so a pixel the painters below skip stays fully transparent.
  // The sizes are widened before multiplying so the product is not formed in int.
  Image img;
  img.width = w;
  img.height = h;
  img.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  return img;
}

// Rows are stored one after another: in a picture 64 wide, pixel (2, 1) starts at byte (64 + 2) *
// 4 = 264. x and y must lie inside the picture, since they go straight into the index.
void put(Image& img, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  uint8_t* p = &img.pixels[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

// A white disc with a soft rim; tinted by the node colour.
eng::Texture2D* discTexture() {
  const int n = 64;
  Image img = blank(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Adding 0.5 measures from pixel centres, which keeps the disc symmetric: x 0 gives -31.5
      // and x 63 gives 31.5.
      float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f;
      float r = std::sqrt(dx * dx + dy * dy) / (n / 2.0f);
      // Alpha is full up to r = 11/12 and reaches 0 at r = 1, a soft rim about 2.7 pixels wide.
      float a = eng::clampf((1.0f - r) * 12.0f, 0, 1);
      // Shade towards the lower right, lit from the upper left.
      float light = eng::clampf(1.05f - 0.35f * ((dx + dy) / n + r * 0.5f), 0.55f, 1.0f);
      // The clamp to 1 keeps the product inside a byte. At the centre light would be 1.05 and
      // becomes 1, giving 255; at the darkest point of the rim it is about 0.63, giving roughly
      // 160.
      auto v = static_cast<uint8_t>(255 * light);
      put(img, x, y, v, v, v, static_cast<uint8_t>(255 * a));
    }
  return eng::Texture2D::createWithImage(std::move(img));
}

// Two eyes and a smile on a transparent square: the ball's face.
eng::Texture2D* faceTexture() {
  const int n = 40;
  Image img = blank(n, n);
  auto dot = [&](float cx, float cy, float rad) {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad) put(img, x, y, 30, 30, 40, 255);
  };
  dot(13, 15, 3.5f);
  dot(27, 15, 3.5f);
  // The smile runs from (11, 24) through (20, 30) to (29, 24). Each step moves less than a pixel
  // on either axis and stamps a 3 by 3 block, so the line has no gaps.
  for (int i = 0; i <= 20; ++i) {
    float t = static_cast<float>(i) / 20.0f;
    float x = 11 + 18 * t, y = 24 + 6 * std::sin(t * eng::kPi);
    for (int oy = -1; oy <= 1; ++oy)
      for (int ox = -1; ox <= 1; ++ox) {
        int px = static_cast<int>(x) + ox, py = static_cast<int>(y) + oy;
        if (px >= 0 && py >= 0 && px < n && py < n) put(img, px, py, 30, 30, 40, 255);
      }
  }
  return eng::Texture2D::createWithImage(std::move(img));
}

// A horizontal arrow, pointing right, white with a darker outline.
eng::Texture2D* arrowTexture() {
  const int w = 96, h = 32;
  Image img = blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float cy = std::fabs(y + 0.5f - h / 2.0f);
      // cy is the distance from the middle row, so the shaft is 10 rows thick. The head starts at
      // x 60, before the shaft ends, at full height and narrows to two rows at x 94.
      bool shaft = x < 64 && cy < 5;
      bool head = x >= 60 && cy < (w - x) * 0.5f;
      if (shaft || head) put(img, x, y, 255, 255, 255, 255);
    }
  return eng::Texture2D::createWithImage(std::move(img));
}

// A rounded badge for the nine-slice panel: white with a grey border 4 pixels wide.
eng::Texture2D* badgeTexture() {
  const int n = 24;
  Image img = blank(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Distances to the nearest edge let one test serve all four corners: x 0 and x 23 both give
      // ex = 0.
      int ex = std::min(x, n - 1 - x), ey = std::min(y, n - 1 - y);
      // Cuts five pixels from each corner: (0, 2) gives 16 + 4 = 20 and goes, while (1, 1) gives
      // exactly 18 and stays.
      bool corner = ex < 4 && ey < 4 && (4 - ex) * (4 - ex) + (4 - ey) * (4 - ey) > 18;
      if (corner) continue;
      bool border = ex < 3 || ey < 3;
      uint8_t v = border ? 140 : 250;
      put(img, x, y, v, v, v, 255);
    }
  return eng::Texture2D::createWithImage(std::move(img));
}

// Ten digit cells of 12 × 16 drawn as seven-segment figures, for the character-map counter.
eng::Texture2D* digitsTexture() {
  const int cw = 12, ch = 16;
  Image img = blank(cw * 10, ch);
  // Segments a b c d e f g as rectangles inside a cell.
  struct Seg {
    int x0, y0, x1, y1;
  };
  // Listed in the order a to g, because the drawing loop indexes with the letter minus 'a'. The x1
  // and y1 ends are exclusive, and x from 2 to 9 leaves a two-pixel margin on both sides of a
  // cell.
  const Seg segs[7] = {{2, 1, 10, 3}, {8, 2, 10, 8}, {8, 8, 10, 14}, {2, 13, 10, 15},
                       {2, 8, 4, 14}, {2, 2, 4, 8},  {2, 7, 10, 9}};
  const char* on[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
  for (int d = 0; d < 10; ++d)
    for (const char* s = on[d]; *s; ++s) {
      const Seg& g = segs[*s - 'a'];
      for (int y = g.y0; y < g.y1; ++y)
        for (int x = g.x0; x < g.x1; ++x) put(img, d * cw + x, y, 255, 230, 120, 255);
    }
  return eng::Texture2D::createWithImage(std::move(img));
}

// The sheen travels towards larger x at 6 / 12 = 0.5 texture widths per unit of u_time. Power is
// expected in 0 to 1, and alpha passes through untouched so the arrow keeps its shape.
const char* kPowerShader = R"(// Tints the arrow from green (no power) to red (full power), with a moving sheen.
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float power;
uniform float u_time;
void main() {
  vec4 c = v_color * texture2D(u_texture, v_texCoord);
  vec3 tint = mix(vec3(0.3, 1.0, 0.35), vec3(1.0, 0.25, 0.2), power);
  float sheen = 0.15 * sin(v_texCoord.x * 12.0 - u_time * 6.0);
  gl_FragColor = vec4(c.rgb * (tint + sheen), c.a);
}
)";

}  // namespace

// Returns null when init fails; the object is then deleted here, since autorelease is reached only
// after success.
eng::Scene* DemoScene::create() {
  auto* s = new DemoScene();
  if (!s->init()) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

eng::Node* DemoScene::makeBall(const Color3B& color, float radius) {
  eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
  eng::Node* ball = eng::Node::create();
  // 64 is the side of the picture made by discTexture and must change with it. A radius of 22
  // gives 44 / 64 = 0.6875.
  float scale = radius * 2 / 64.0f;

  eng::Sprite* shadow = eng::Sprite::createWithSpriteFrame(frames.getSpriteFrameByName("demo_disc.png"));
  shadow->setColor(Color3B::BLACK);
  shadow->setOpacity(90);
  shadow->setScale(scale);
  shadow->setPosition(3, -5);
  ball->addChild(shadow);

  // The face rolls inside the ball: a clipping node shaped by the ball's own disc.
  eng::Sprite* stencil = eng::Sprite::createWithSpriteFrame(frames.getSpriteFrameByName("demo_disc.png"));
  stencil->setScale(scale);
  eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
  // Makes the disc's alpha decide the clip shape: it falls through 0.5 at about 0.96 of the
  // radius, so the body and face are cut there.
  clip->setAlphaThreshold(0.5f);
  eng::Sprite* body = eng::Sprite::createWithSpriteFrame(frames.getSpriteFrameByName("demo_disc.png"));
  body->setColor(color);
  body->setScale(scale);
  clip->addChild(body);
  eng::Node* strip = eng::Node::create();
  eng::Sprite* face = eng::Sprite::createWithSpriteFrame(frames.getSpriteFrameByName("demo_face.png"));
  face->setScale(radius / 24.0f);
  strip->addChild(face);
  // The scaled face is about 0.83 radii wide on each side of its centre, so at 2.2 radii it lies
  // wholly outside the ball. Both ends of the move are therefore hidden, and the jump back by
  // Place is not seen.
  strip->setPosition(-radius * 2.2f, 0);
  strip->runAction(eng::RepeatForever::create(eng::Sequence::create(
      eng::MoveTo::create(2.2f, Vec2(radius * 2.2f, 0)), eng::Place::create(Vec2(-radius * 2.2f, 0)))));
  clip->addChild(strip);
  ball->addChild(clip);
  return ball;
}

void DemoScene::buildTable() {
  eng::Size vs = eng::Director::getInstance()->getVisibleSize();
  addChild(eng::LayerColor::create(Color4B(18, 28, 46, 255)), -10);

  eng::DrawNode* table = eng::DrawNode::create();
  // The table has fixed coordinates, a rectangle of 20 to 460 by 150 to 620 with its corners cut
  // by 20. The limits in update are derived from it, so change both together.
  const Vec2 felt[8] = {Vec2(40, 150), Vec2(440, 150), Vec2(460, 170), Vec2(460, 600),
                        Vec2(440, 620), Vec2(40, 620), Vec2(20, 600), Vec2(20, 170)};
  table->drawPolygon(felt, 8, Color4F(0.12f, 0.45f, 0.3f, 1), 8, Color4F(0.45f, 0.28f, 0.14f, 1));
  for (Vec2 p : {Vec2(30, 160), Vec2(450, 160), Vec2(30, 610), Vec2(450, 610), Vec2(20, 385), Vec2(460, 385)})
    table->drawDot(p, 14, Color4F(0.04f, 0.06f, 0.05f, 1));
  table->setLineWidth(2);
  table->drawCircle(Vec2(240, 385), 60, 0, 48, false, Color4F(1, 1, 1, 0.25f));
  table->drawSegment(Vec2(60, 250), Vec2(420, 250), 1.5f, Color4F(1, 1, 1, 0.2f));
  addChild(table, -5);

  // The title panel: a nine-slice badge behind a TrueType title.
  eng::Scale9Sprite* panel =
      eng::Scale9Sprite::createWithSpriteFrame(eng::SpriteFrameCache::getInstance().getSpriteFrameByName("demo_badge.png"),
                                               eng::Rect(6, 6, 12, 12));
  // The 12 by 12 middle of the 24-pixel badge leaves 6 pixels on each side, enough to hold the
  // rounded corners and border, so stretching to 300 by 64 does not distort them.
  panel->setContentSize(eng::Size(300, 64));
  panel->setColor(Color3B(60, 90, 150));
  panel->setPosition(vs.width / 2, vs.height - 70);
  addChild(panel);
  eng::Label* title = eng::Label::createWithTTF("Quorvelle", "fonts/DejaVuSans.ttf", 40);
  title->enableOutline(Color4B(20, 30, 60, 255), 2);
  title->setPosition(vs.width / 2, vs.height - 70);
  addChild(title);
  eng::Label* hint = eng::Label::createWithTTF("tap the table", "fonts/DejaVuSans.ttf", 20);
  hint->setColor(Color3B(190, 210, 230));
  hint->setPosition(vs.width / 2, 110);
  hint->runAction(eng::RepeatForever::create(
      eng::Sequence::create(eng::FadeTo::create(0.8f, 90), eng::FadeTo::create(0.8f, 255))));
  addChild(hint);
}

bool DemoScene::init() {
  if (!eng::Scene::init()) return false;
  eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
  auto addFrame = [&](eng::Texture2D* t, const char* name) {
    frames.addSpriteFrame(eng::SpriteFrame::createWithTexture(t, eng::Rect(eng::Vec2::ZERO, t->getContentSize())), name);
  };
  // These names are the link to buildTable and makeBall, which look the frames up, so registration
  // comes first.
  addFrame(discTexture(), "demo_disc.png");
  addFrame(faceTexture(), "demo_face.png");
  addFrame(arrowTexture(), "demo_arrow.png");
  addFrame(badgeTexture(), "demo_badge.png");
  buildTable();

  const Color3B colors[5] = {Color3B(230, 60, 50), Color3B(250, 200, 40), Color3B(60, 130, 240),
                             Color3B(150, 80, 200), Color3B(250, 130, 40)};
  const Vec2 spots[5] = {Vec2(240, 470), Vec2(212, 520), Vec2(268, 520), Vec2(184, 570), Vec2(296, 570)};
  for (int i = 0; i < 5; ++i) {
    eng::Node* b = makeBall(colors[i], 22);
    b->setPosition(spots[i]);
    addChild(b);
  }

  // The trail's z of 1 puts it over the coloured balls and under the cue ball at 2.
  _trail = eng::MotionStreak::create(0.4f, 2, 18, Color3B(200, 230, 255), eng::Texture2D::getWhite());
  addChild(_trail, 1);
  _cueBall = makeBall(Color3B::WHITE, 20);
  _cueBall->setPosition(240, 280);
  addChild(_cueBall, 2);

  // The aim arrow: a sprite drawn through a shader whose "power" uniform pulses.
  _arrow = eng::Sprite::createWithSpriteFrame(frames.getSpriteFrameByName("demo_arrow.png"));
  // Anchored at the tail, so the arrow stays fixed at (300, 200) while update stretches it along
  // its length.
  _arrow->setAnchorPoint(Vec2(0, 0.5f));
  _arrow->setShader(eng::Shader::createWithFragmentSource(kPowerShader, "demo power shader"));
  _arrow->setUniformFloat("power", 0);
  _arrow->setPosition(300, 200);
  _arrow->setRotation(-30);
  addChild(_arrow, 3);

  // A power ring: a radial progress timer over a dim copy of the disc.
  eng::Sprite* ringBack = eng::Sprite::createWithSpriteFrame(frames.getSpriteFrameByName("demo_disc.png"));
  ringBack->setColor(Color3B(40, 50, 70));
  ringBack->setPosition(80, 70);
  addChild(ringBack);
  eng::Sprite* ringFill = eng::Sprite::createWithSpriteFrame(frames.getSpriteFrameByName("demo_disc.png"));
  ringFill->setColor(Color3B(255, 190, 60));
  _ring = eng::ProgressTimer::create(ringFill);
  _ring->setType(eng::ProgressTimer::Type::RADIAL);
  _ring->setPosition(80, 70);
  addChild(_ring);

  // Taps, counted in character-map digits.
  eng::Texture2D* digits = digitsTexture();
  eng::LabelAtlas* counter = eng::LabelAtlas::create();
  // The cell size and first character must match digitsTexture: 12 by 16, starting with '0'.
  counter->initWithString("000", digits, 12, 16, '0');
  counter->setScale(2);
  counter->setPosition(380, 54);
  counter->setName("tap_counter");
  addChild(counter);

  auto* listener = eng::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
    onTap(t->getLocation());
    return true;
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

  addParticles();
  // Left until the end because update uses the cue ball, trail, arrow and ring without testing
  // them.
  scheduleUpdate();
  return true;
}

// DemoScene::addParticles is in DemoParticles.cpp.

void DemoScene::onTap(const Vec2& point) {
  eng::AudioEngine::getInstance()->playEffect("audio/click.ogg");
  ++_taps;
  if (auto* counter = getChildByName<eng::LabelAtlas*>("tap_counter")) {
    char buf[8];
    // Shows the last three digits, so the thousandth tap reads 000 while _taps itself goes on
    // counting.
    std::snprintf(buf, sizeof buf, "%03d", _taps % 1000);
    counter->setString(buf);
  }
  Vec2 d = point - _cueBall->getPosition();
  // Only the direction of the tap matters: from (240, 280), a tap at (240, 385) gives a velocity
  // of (0, 260). A tap within one unit of the ball's centre has no useful direction and leaves the
  // velocity alone.
  if (d.length() > 1) _velocity = d.getNormalized() * 260;
  // A ripple where the table was touched.
  eng::DrawNode* ripple = eng::DrawNode::create();
  ripple->setLineWidth(3);
  ripple->drawCircle(Vec2::ZERO, 20, 0, 40, false, Color4F(1, 1, 1, 0.8f));
  // The circle is drawn about the node's own origin, so scaling widens it around the touch, from
  // radius 20 to 50, before RemoveSelf takes the node away.
  ripple->setPosition(point);
  ripple->setCascadeOpacityEnabled(true);
  addChild(ripple, 4);
  ripple->runAction(eng::Sequence::create(
      eng::Spawn::create(eng::ScaleTo::create(0.4f, 2.5f), eng::FadeOut::create(0.4f)), eng::RemoveSelf::create()));
}

void DemoScene::update(float dt) {
  _time += dt;
  // The cue ball wanders over the felt, bouncing off the cushions, slowing a little.
  Vec2 p = _cueBall->getPosition() + _velocity * dt;
  // The limits lie 24 inside the table outline, 4 more than the ball's radius. The test must see
  // the position before clamping: x 438 flips the velocity and is then set to 436, so the next
  // step leads inwards and does not flip again.
  if (p.x < 44 || p.x > 436) _velocity.x = -_velocity.x;
  if (p.y < 174 || p.y > 596) _velocity.y = -_velocity.y;
  p = Vec2(eng::clampf(p.x, 44, 436), eng::clampf(p.y, 174, 596));
  _cueBall->setPosition(p);
  float speed = _velocity.length();
  // Slowing stops at 120, so the ball never comes to rest by itself; from 260 it takes about 3
  // seconds to get there.
  if (speed > 120) _velocity = _velocity * (1 - 0.25f * dt);
  _trail->setPosition(p);

  // Swings between 0 and 1 about every 3.14 seconds. At 0.5 the arrow has its natural length and
  // the ring is half full; at 1 they reach 1.4 and 100.
  float power = 0.5f + 0.5f * std::sin(_time * 2.0f);
  _arrow->setUniformFloat("power", power);
  _arrow->setScaleX(0.6f + power * 0.8f);
  _ring->setPercentage(power * 100);
}

}  // namespace qv
