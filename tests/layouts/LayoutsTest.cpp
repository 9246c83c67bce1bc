// The layout files and skeletal animations the game loads: each is read by the engine's readers,
// holds every widget and animation the code looks up (with the kind the code uses it as; the
// table is tools/layoutgen/required.json, which the generator checks too), and has the shape and
// the places the code and the guides count on.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"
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
#include "engine/ui/Widget.h"
#include "tests/ui/UiFixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string kRoot = QV_SOURCE_DIR;

json readJson(const std::string& path) {
  std::ifstream f(path);
  return json::parse(f);
}

const json& required() {
  static const json r = readJson(kRoot + "/tools/layoutgen/required.json");
  return r;
}

// The names of a pattern such as "Image_xing{s}_LV_{n}" with its placeholders' values.
std::vector<std::string> expand(const json& pattern) {
  std::vector<std::string> names = {pattern["name"].get<std::string>()};
  for (const auto& [key, values] : pattern["values"].items()) {
    std::vector<int> vs;
    if (values.is_string()) {
      std::string s = values.get<std::string>();
      size_t dots = s.find("..");
      for (int v = std::stoi(s.substr(0, dots)); v <= std::stoi(s.substr(dots + 2)); ++v) vs.push_back(v);
    } else {
      for (const auto& v : values) vs.push_back(v.get<int>());
    }
    std::vector<std::string> next;
    for (const auto& n : names)
      for (int v : vs) {
        std::string m = n;
        m.replace(m.find("{" + key + "}"), key.size() + 2, std::to_string(v));
        next.push_back(m);
      }
    names = next;
  }
  return names;
}

bool isKind(eng::Node* n, const std::string& kind) {
  if (kind == "Button") return dynamic_cast<eng::ui::Button*>(n);
  if (kind == "ImageView") return dynamic_cast<eng::ui::ImageView*>(n);
  if (kind == "TextAtlas") return dynamic_cast<eng::ui::TextAtlas*>(n);
  if (kind == "Text") return dynamic_cast<eng::ui::Text*>(n);
  if (kind == "CheckBox") return dynamic_cast<eng::ui::CheckBox*>(n);
  if (kind == "LoadingBar") return dynamic_cast<eng::ui::LoadingBar*>(n);
  if (kind == "ScrollView") return dynamic_cast<eng::ui::ScrollView*>(n);
  if (kind == "PageView") return dynamic_cast<eng::ui::PageView*>(n);
  if (kind == "Layout") return dynamic_cast<eng::ui::Layout*>(n);
  ADD_FAILURE() << "unknown kind " << kind << " in required.json";
  return false;
}

// The sheets of the start-up load list, as the game has them loaded on every screen.
const char* const kSheets[] = {
    "res/UI_zhuangshi", "res/UI_zi", "maps/MapRes", "res/UI_bg5", "res/UI_bg1", "res/UI_zhuangshi2",
    "images/ball", "res/UI_bg3", "res/UI_bg2", "Levels/levels", "maps/mapres2",
    "animation/tianmishiguang/tianmishiguang0", "res/UI_bg", "res/UI_bg4", "res/UI_anniu",
    "animation/tanqiu0", "animation/houzi_fuhuo0", "res/CG", "res/UI_bg6", "res/UI_bg7", "res/UI_bg8",
    "res/UI_bg9"};

class Layouts : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    saved_ = eng::FileUtils::getInstance().getSearchPaths();
    eng::FileUtils::getInstance().setSearchPaths({kRoot + "/assets"});
    for (const char* s : kSheets)
      ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(s) + ".plist")) << s;
    logs.clear();
  }
  void TearDown() override {
    eng::SpriteFrameCache::getInstance().removeSpriteFrames();
    eng::ArmatureDataManager::getInstance()->removeAll();
    eng::FileUtils::getInstance().setSearchPaths(saved_);
    UiFixture::TearDown();
  }

  // A layout's tree, kept alive for the test.
  eng::Node* load(const std::string& name) {
    eng::Node* root = eng::ui::LayoutReader::createNode(name);
    if (root) scene->addChild(root);
    return root;
  }

  static eng::Node* find(eng::Node* root, const std::string& name) {
    eng::Node* n = eng::ui::seekWidgetByName(root, name);
    if (!n) ADD_FAILURE() << "no " << name;
    return n;
  }

  // The widget's rectangle on the screen.
  static eng::Rect worldBox(eng::Node* n) {
    const eng::Size& s = n->getContentSize();
    eng::Vec2 a = n->convertToWorldSpace(eng::Vec2(0, 0)), b = n->convertToWorldSpace(eng::Vec2(s.width, s.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
  }
  static eng::Vec2 worldCentre(eng::Node* n) {
    eng::Rect r = worldBox(n);
    return eng::Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
  }

  std::vector<std::string> saved_;
};

// Every layout of the table and every file in assets/ui/.
std::vector<std::string> allLayouts() {
  std::set<std::string> names;
  for (const auto& [csb, entry] : required()["layouts"].items()) names.insert(csb.substr(0, csb.size() - 4));
  for (const auto& f : fs::directory_iterator(kRoot + "/assets/ui"))
    if (f.path().extension() == ".json") names.insert(f.path().stem().string());
  return {names.begin(), names.end()};
}

TEST_F(Layouts, EachLoadsWithEveryWidgetAndAnimationTheGameUsesAndNoMissingPicture) {
  for (const std::string& name : allLayouts()) {
    SCOPED_TRACE(name);
    std::string csb = name + ".csb";
    eng::Node* root = load(csb);
    ASSERT_NE(root, nullptr);
    eng::ui::Timeline* timeline = eng::ui::LayoutReader::createTimeline(csb);
    ASSERT_NE(timeline, nullptr);
    const json& entry = required()["layouts"].value(csb, json::object());
    std::map<std::string, std::string> wanted;
    const json widgets = entry.value("widgets", json::object());
    for (const auto& [w, kind] : widgets.items()) wanted[w] = kind;
    for (const auto& p : entry.value("patterns", json::array()))
      for (const auto& w : expand(p)) wanted[w] = p["kind"];
    for (const auto& [w, kind] : wanted) {
      eng::Node* n = eng::ui::seekWidgetByName(root, w);
      EXPECT_NE(n, nullptr) << w;
      if (n) {
        EXPECT_TRUE(isKind(n, kind)) << w << " should be a " << kind;
      }
    }
    for (const auto& a : entry.value("animations", json::array()))
      EXPECT_TRUE(timeline->isAnimationInfoExists(a.get<std::string>())) << a;
    // A popup leaves 50 frames after starting "tuichu".
    if (timeline->isAnimationInfoExists("tuichu")) {
      eng::ui::AnimationInfo t = timeline->getAnimationInfo("tuichu");
      EXPECT_LE(t.endIndex - t.startIndex, 50);
    }
  }
  // No refusal, and every picture found in the sheets or as a file (no placeholder).
  for (const auto& l : logs) ADD_FAILURE() << l;
}

TEST_F(Layouts, CharacterMapsCutIntoTheGlyphSizesTheLabelsUse) {
  // A label's glyph size that does not divide its character map shifts every digit.
  std::function<void(const json&, const std::string&)> walk = [&](const json& w, const std::string& file) {
    if (w.value("kind", "") == "TextAtlas" && w.contains("charMap")) {
      std::string map = w["charMap"];
      std::ifstream f(kRoot + "/assets/" + map, std::ios::binary);
      std::string head(24, '\0');
      f.read(head.data(), 24);
      ASSERT_TRUE(f) << file << ": " << map;
      auto be = [&](int at) {
        return (uint32_t(uint8_t(head[at])) << 24) | (uint32_t(uint8_t(head[at + 1])) << 16) |
               (uint32_t(uint8_t(head[at + 2])) << 8) | uint32_t(uint8_t(head[at + 3]));
      };
      uint32_t width = be(16), height = be(20);
      int cw = w["itemSize"][0], ch = w["itemSize"][1];
      EXPECT_EQ(width % cw, 0u) << file << ": " << map << " is " << width << " wide, glyphs " << cw;
      EXPECT_GE(width / cw, 10u) << file << ": " << map;
      EXPECT_EQ(height, uint32_t(ch)) << file << ": " << map;
    }
    for (const auto& c : w.value("children", json::array())) walk(c, file);
  };
  for (const std::string& name : allLayouts()) walk(readJson(kRoot + "/assets/ui/" + name + ".json")["root"], name);
}

TEST_F(Layouts, WorldMapPiecesHangUnderTheirPages) {
  eng::Node* root = load("UI_WorldMap.csb");
  ASSERT_NE(root, nullptr);
  for (int n = 1; n <= 100; ++n) {
    SCOPED_TRACE(n);
    std::string lv = std::to_string(n);
    eng::Node* page = find(root, "Image_map" + std::to_string((n - 1) / 10 + 1));
    eng::Node* button = find(root, "Button_LV_" + lv);
    eng::Node* bg = find(root, "Image_xingxingbg_LV_" + lv);
    ASSERT_TRUE(page && button && bg);
    EXPECT_EQ(button->getParent(), page);
    EXPECT_EQ(bg->getParent(), page);
    // The map hides only the background of a locked level's stars: the stars must go with it.
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(find(root, "Image_xing" + std::to_string(s) + "_LV_" + lv)->getParent(), bg);
    eng::Node* label = eng::ui::seekWidgetByName(root, "AtlasLabel_GK_ShuZi_LV_" + lv);
    if (label) {
      EXPECT_EQ(label->getParent(), button);
    }
  }
  for (int n : {4, 9, 20})
    EXPECT_EQ(find(root, "Image_baoxiang_LV_" + std::to_string(n))->getParent(), find(root, n < 11 ? "Image_map1" : "Image_map2"));
  for (int p = 1; p <= 10; ++p)
    EXPECT_EQ(find(root, "Image_qizi" + std::to_string(p))->getParent(), find(root, "Image_map" + std::to_string(p)));
}

TEST_F(Layouts, PiecesTheCodeMovesTogetherShareTheirParents) {
  // Win popup: a star flies into the place of a reference star, and the two-star row moves
  // the outer slots with their stars, so each star sits in its slot at one local place.
  eng::Node* win = load("UI_WIN.csb");
  ASSERT_NE(win, nullptr);
  eng::Vec2 first = find(win, "Image_xing1")->getPosition();
  for (int s = 1; s <= 3; ++s) {
    eng::Node* star = find(win, "Image_xing" + std::to_string(s));
    EXPECT_EQ(star->getParent(), find(win, "Image_xing" + std::to_string(s) + "bg"));
    EXPECT_EQ(star->getPosition(), first) << s;
  }
  // The reward icons are spread over the width of their strip, in its space.
  for (const char* icon : {"Image_jingyuan", "Image_shengming", "Image_jinbi"})
    EXPECT_EQ(find(win, icon)->getParent(), find(win, "Image_jianglibg")) << icon;

  // Level entry: a bought prop flies back to its count label's parent, the slot.
  eng::Node* entry = load("UI_SetOut.csb");
  ASSERT_NE(entry, nullptr);
  for (int s = 1; s <= 3; ++s) {
    std::string n = std::to_string(s);
    EXPECT_EQ(find(entry, "AtlasLabel_daojushuzi_daoju" + n)->getParent(), find(entry, "Button_pao_daoju" + n));
  }

  // HUD: the star marks are spread along the bar from its middle, in the bar's parent.
  eng::Node* hud = load("UI_Play.csb");
  ASSERT_NE(hud, nullptr);
  eng::Node* bar = find(hud, "LoadingBar_jindu");
  EXPECT_FLOAT_EQ(bar->getAnchorPoint().x, 0.5f);
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(find(hud, "Button_xing" + std::to_string(s))->getParent(), bar->getParent());
  // The steps label and its two captions are lifted together to the middle of the screen.
  EXPECT_EQ(find(hud, "Image_shengyuzi")->getParent(), find(hud, "AtlasLabel_bushu")->getParent());
  EXPECT_EQ(find(hud, "Image_buzi")->getParent(), find(hud, "AtlasLabel_bushu")->getParent());
}

TEST_F(Layouts, ShopShowsEachPageAtItsScrollPosition) {
  eng::Node* shop = load("UI_Shop.csb");
  ASSERT_NE(shop, nullptr);
  auto* view = eng::ui::seekWidgetByName<eng::ui::ScrollView>(shop, "ScrollView_huadong");
  ASSERT_NE(view, nullptr);
  struct Page {
    float percent;
    const char* shown;
    const char* hidden;
  };
  for (const Page& p : {Page{50, "Button_jinbianniu", "Button_shengminganniu"}, Page{100, "Button_shengminganniu", "Button_jinbianniu"}}) {
    SCOPED_TRACE(p.percent);
    view->jumpToPercentHorizontal(p.percent);
    eng::Rect window = worldBox(view);
    for (int i = 1; i <= 3; ++i) {
      eng::Vec2 in = worldCentre(find(shop, p.shown + std::to_string(i)));
      eng::Vec2 out = worldCentre(find(shop, p.hidden + std::to_string(i)));
      EXPECT_TRUE(window.containsPoint(in)) << p.shown << i;
      EXPECT_FALSE(window.containsPoint(out)) << p.hidden << i;
    }
  }
}

// Points of the 480 x 800 screen that the code aims at, and the widget that must be there.
TEST_F(Layouts, GuideSpotsAndFlightTargetsFallOnTheirWidgets) {
  eng::Size v = eng::Director::getInstance()->getVisibleSize();
  eng::Vec2 centre(v.width / 2, v.height / 2);
  struct Case {
    const char* layout;
    const char* widget;
    eng::Vec2 point;
    float within;  // 0: inside the widget's rectangle; else at most this far from its middle
  };
  const Case cases[] = {
      // Level-entry guides (the finger's spot) and the start guide.
      {"UI_SetOut.csb", "Button_pao_daoju1", centre + eng::Vec2(-110, -53), 0},
      {"UI_SetOut.csb", "Button_pao_daoju2", centre + eng::Vec2(10, -53), 0},
      {"UI_SetOut.csb", "Button_pao_daoju3", centre + eng::Vec2(125, -53), 0},
      {"UI_SetOut.csb", "Button_kaishianniu", centre + eng::Vec2(20, -208), 0},
      // The daily-gift guide, and the counters where claimed and won coins, souls and props land.
      {"UI_WorldMap_UI.csb", "Button_lingqu", eng::Vec2(v.width / 2 + 30, v.height - 100), 0},
      {"UI_WorldMap_UI.csb", "Image_jinbi", eng::Vec2(v.width - 46, v.height - 60), 30},
      {"UI_WorldMap_UI.csb", "Image_jinbi", eng::Vec2(v.width - 55, v.height - 85), 30},
      {"UI_WorldMap_UI.csb", "Image_jingyuan", eng::Vec2(v.width - 46, v.height - 150), 35},
      {"UI_WorldMap_UI.csb", "Image_jingyuan", eng::Vec2(v.width - 47, v.height - 196), 35},
      {"UI_WorldMap_UI.csb", "Image_icon2", eng::Vec2(190, 56), 6},
      // Props and drops fly to the prop boxes; the prop guides tap them.
      {"UI_Play.csb", "CheckBox_daoju1", eng::Vec2(85, 42), 2},
      {"UI_Play.csb", "CheckBox_daoju2", eng::Vec2(185, 42), 2},
      {"UI_Play.csb", "CheckBox_daoju3", eng::Vec2(v.width - 185, 42), 2},
      {"UI_Play.csb", "CheckBox_daoju4", eng::Vec2(v.width - 85, 42), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.widget);
    eng::Node* root = load(c.layout);
    ASSERT_NE(root, nullptr);
    eng::Node* w = find(root, c.widget);
    ASSERT_NE(w, nullptr);
    if (c.within == 0) {
      EXPECT_TRUE(worldBox(w).containsPoint(c.point)) << c.point.x << ", " << c.point.y;
    } else {
      EXPECT_LE(worldCentre(w).distance(c.point), c.within) << c.point.x << ", " << c.point.y;
    }
  }
}

TEST_F(Layouts, FirstLevelButtonIsWhereTheMapGuidePoints) {
  // The first map visit's guide points at centre + (50, -185) with page 1 in focus at
  // (width / 2, height / 2 - 30).
  eng::Node* root = load("UI_WorldMap.csb");
  ASSERT_NE(root, nullptr);
  eng::Size v = eng::Director::getInstance()->getVisibleSize();
  eng::Node* page = find(root, "Image_map1");
  page->setScale(1);
  page->setPosition(v.width / 2, v.height / 2 - 30);
  eng::Vec2 spot(v.width / 2 + 50, v.height / 2 - 185);
  eng::Rect box = worldBox(find(root, "Button_LV_1"));
  eng::Vec2 onPage = page->convertToNodeSpace(spot);
  EXPECT_TRUE(box.containsPoint(spot)) << "the guide points at (" << onPage.x << ", " << onPage.y
                                       << ") of page 1, where level 1's stop should be drawn (docs/art/map_stops.json); "
                                       << "level 1 spans x " << box.origin.x << ".." << box.origin.x + box.size.width
                                       << ", y " << box.origin.y << ".." << box.origin.y + box.size.height << " on the screen";
}

TEST_F(Layouts, ArmaturesLoadWithTheMovementsTheGamePlays) {
  for (const auto& [file, armatures] : required()["armatures"].items()) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(file));
    for (const auto& [name, movements] : armatures.items()) {
      eng::Armature* a = eng::Armature::create(name);
      ASSERT_NE(a, nullptr) << name;
      std::vector<std::string> have = a->getAnimation()->getMovementNames();
      for (const auto& m : movements)
        EXPECT_NE(std::find(have.begin(), have.end(), m.get<std::string>()), have.end()) << name << " " << m;
    }
  }
  for (const auto& l : logs) ADD_FAILURE() << l;
}

TEST_F(Layouts, OneShotArmaturesEndInTime) {
  struct Case {
    const char* file;
    const char* armature;
    int byFrame;  // the movement must be complete by then
  };
  // The win intro stays over the popup, so it must end rather than loop; the start burst is
  // played as the file's first movement and removed a second later.
  for (const Case& c : {Case{"animation/tianmishiguang/tianmishiguang.ExportJson", "tianmishiguang", 150},
                        Case{"animation/kaishiyouxi_texiao/kaishiyouxi_texiao.csb", "kaishiyouxi_texiao", 60}}) {
    SCOPED_TRACE(c.armature);
    ASSERT_TRUE(eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(c.file));
    eng::Armature* a = eng::Armature::create(c.armature);
    ASSERT_NE(a, nullptr);
    scene->addChild(a);
    ASSERT_TRUE(a->getAnimation()->playWithIndex(0));
    EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), c.armature);
    int completes = 0;
    a->getAnimation()->setMovementEventCallFunc([&](eng::Armature*, eng::MovementEventType t, const std::string&) {
      if (t == eng::MovementEventType::COMPLETE) ++completes;
      if (t == eng::MovementEventType::LOOP_COMPLETE) ADD_FAILURE() << "loops";
    });
    frames(c.byFrame);
    EXPECT_EQ(completes, 1);
  }
}

}  // namespace
