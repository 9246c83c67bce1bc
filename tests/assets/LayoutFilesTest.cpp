// The generated layouts are accepted by the layout reader and hold the widgets the code looks up
// by name (a missing widget is a crash or a dead button in the game, not a load error).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Timeline.h"
#include "engine/ui/Widget.h"
#include "tests/ui/UiFixture.h"

namespace {

// Loads each layout by its bare file name from the source tree's assets folder and checks that the
// widgets, animations and parent links listed here can be found in it. The fixture points the
// shared FileUtils at that folder for the length of one test. cases() supplies the table of
// layouts and widget names, and the tests look names up through LayoutReader and seekWidgetByName.
// A renamed or dropped widget shows up as a null lookup, so a name the game starts to depend on
// belongs in cases().
class LayoutFiles : public UiFixture {
 protected:
  void SetUp() override {
    // The base set-up runs first, so the paths saved next are those in force after it and it
    // cannot overwrite the replacement.
    UiFixture::SetUp();
    saved_ = eng::FileUtils::getInstance().getSearchPaths();
    eng::FileUtils::getInstance().setSearchPaths({std::string(QV_SOURCE_DIR) + "/assets"});
  }
  void TearDown() override {
    // FileUtils is a shared instance: without this, later tests in the same process would go on
    // searching the assets folder. The order mirrors SetUp, with the base torn down last.
    eng::FileUtils::getInstance().setSearchPaths(saved_);
    UiFixture::TearDown();
  }
  std::vector<std::string> saved_;
};

// One layout and the names that must be found in it. With an empty list only loading is checked.
// `layout` is a bare pointer, which is fine for the string literals used here but not for a
// temporary string.
struct Case {
  const char* layout;
  std::vector<std::string> widgets;
};

// Layouts with irregular names are written out in the table; those with numbered families get
// their names from the loops after it.
std::vector<Case> cases() {
  std::vector<Case> c = {
      {"UI_Play.csb",
       {"AtlasLabel_guanshuzi", "Button_set", "Button_xing1", "Button_xing2", "Button_xing3", "LoadingBar_jindu",
        "AtlasLabel_bushu", "AtlasLabel_fenshushuzi", "AtlasLabel_mubiaoshuzi", "AtlasLabel_beishushuzi", "Image_X",
        "Image_shuzhi", "Image_mubiaoqipao", "Image_siwang", "Image_shengyuzi", "Image_buzi", "Image_xiabg",
        "CheckBox_daoju1", "CheckBox_daoju2", "CheckBox_daoju3", "CheckBox_daoju4", "AtlasLabel_daojushuzi_daoju1",
        "AtlasLabel_daojushuzi_daoju2", "AtlasLabel_daojushuzi_daoju3", "AtlasLabel_daojushuzi_daoju4"}},
      {"UI_SetOut.csb",
       {"AtlasLabel_daojushuzi_daoju1", "AtlasLabel_daojushuzi_daoju2", "AtlasLabel_daojushuzi_daoju3",
        "AtlasLabel_daguankaihao", "Image_jiahao_daoju1", "Image_jiahao_daoju2", "Image_jiahao_daoju3",
        "Button_pao_daoju1", "Button_pao_daoju2", "Button_pao_daoju3", "Button_kaishianniu",
        "AtlasLabel_jinbishuzi_daoju1", "AtlasLabel_jinbishuzi_daoju2", "AtlasLabel_jinbishuzi_daoju3",
        "Image_jinbiicon_daoju1", "Image_jinbiicon_daoju2", "Image_jinbiicon_daoju3", "Image_qiuicon", "Image_houzi",
        "Button_guanbi"}},
      {"UI_MuBiao.csb", {"AtlasLabel_1", "Image_icon"}},
      {"UI_WIN.csb",
       {"AtlasLabel_daguankaihao", "Image_xing1", "Image_xing2", "Image_xing3", "Image_xing1bg", "Image_xing2bg",
        "Image_xing3bg", "Image_shengming", "Image_jingyuan", "Image_jinbi", "AtlasLabel_jingyuanshuzi",
        "AtlasLabel_jinbishuzi", "Image_jianglibg", "Button_xiayiguan", "Image_biaoti", "Image_bg", "Button_guanbi"}},
      {"UI_Lose.csb", {"Button_chonglai", "Image_icon", "Button_guanbi"}},
      {"UI_FuHuo.csb", {"Button_fuhuoanniu", "Image_houzi", "Button_guanbi"}},
      {"UI_Set.csb", {"Button_yinyue", "Button_yinxiao", "Button_chongxinanniu", "Button_tuichuanniu", "Button_guanbi"}},
      {"UI_WorldMap_UI.csb",
       {"AtlasLabel_jinbishuzi", "AtlasLabel_jingyuanshuzi", "AtlasLabel_shengmingshuzi", "AtlasLabel_shenmingdaoji",
        "Image_shengmingdaojibg", "Button_lingqu", "AtlasLabel_shengshuzi", "AtlasLabel_daojushuzi", "Image_icon",
        "Image_lingquzi", "Image_newshengzi", "Button_paopao1", "Button_paopao2", "Button_paopao3", "Button_paopao4",
        "Button_shengming", "Button_jinbibg", "Button_jingyuan", "Button_XXJL", "Image_jinbi", "Image_jingyuan",
        "Image_icon2"}},
      {"UI_Tips.csb", {"Image_icon", "Image_zi", "Image_Tips"}},
      {"UI_DuiHua.csb", {"Image_bg"}},
      {"UI_NEWSKILL.csb", {"Image_icon_huang", "Image_icon_lan", "Image_icon_zi", "Image_guang", "Image_root", "Image_biaoti"}},
      {"UI_RWJL.csb",
       {"AtlasLabel_daoju1_shuzi", "AtlasLabel_daoju2_shuzi", "AtlasLabel_wanchengshuzi", "Button_lingqu",
        "Image_renwuwanchengzi", "Image_jinbidaoju", "Image_jingyuandaoju"}},
      {"UI_Shop.csb",
       {"AtlasLabel_jinbishuzi", "AtlasLabel_jingyuanshuzi", "Button_jinbianniu", "Button_shengming", "Image_jiantou",
        "ScrollView_huadong", "Image_jinbi", "Button_jinbianniu1", "Button_jinbianniu2", "Button_jinbianniu3",
        "Button_shengminganniu1", "Button_shengminganniu2", "Button_shengminganniu3", "Image_jinbi_icon1",
        "Image_jinbi_icon2", "Image_jinbi_icon3", "Image_shengmingicon1", "Image_shengmingicon2", "Image_shengmingicon3",
        "Button_guanbi"}},
      {"UI_JiaoXue.csb", {"Image_kuang", "Button_anniu"}},
      {"UI_JiaoXue1.csb", {"Image_duihuabg", "Image_houzi", "Image_jiaoxuezi", "Image_renwuwancheng", "Image_yaoshi"}},
  };
  // Seven days with three names each, plus the two buttons, make 23 names. Day 1 gives
  // Image_icon_1, Image_duigou1 and Image_xuanzhong_1; the underscore is part of some prefixes and
  // missing from others, and the lookup needs the exact spelling.
  Case daily{"UI_MeiRiDengLu.csb", {"Button_lingqu", "Button_guanbi"}};
  for (int d = 1; d <= 7; ++d)
    for (const char* w : {"Image_icon_", "Image_duigou", "Image_xuanzhong_"}) daily.widgets.push_back(w + std::to_string(d));
  // push_back copies the case, so its names must be complete before this point.
  c.push_back(daily);
  Case stars{"UI_XXJL.csb", {"Button_guanbi"}};
  // Five rows of six names, with the close button: 31 names.
  for (int k = 1; k <= 5; ++k)
    for (const char* w : {"Button_jianglibg", "Button_lingqu", "Image_haichazi", "Image_xing", "AtlasLabel_xingshuzi", "Image_icon"})
      stars.widgets.push_back(w + std::to_string(k));
  c.push_back(stars);
  Case ach{"UI_newCJ.csb", {"Button_guanbi"}};
  for (int k = 1; k <= 6; ++k) ach.widgets.push_back("Button_fenxiang" + std::to_string(k));
  c.push_back(ach);
  Case bag{"UI_BB.csb", {"Button_guanbi"}};
  for (int k = 1; k <= 9; ++k) bag.widgets.push_back("Button_gezi" + std::to_string(k));
  c.push_back(bag);
  // 20 page names, 500 level names and 3 extra ones: 523 lookups in a single layout.
  Case map{"UI_WorldMap.csb", {}};
  for (int p = 1; p <= 10; ++p) {
    map.widgets.push_back("Image_map" + std::to_string(p));
    map.widgets.push_back("Image_qizi" + std::to_string(p));
  }
  for (int n = 1; n <= 100; ++n) {
    std::string s = std::to_string(n);
    for (const char* w : {"Button_LV_", "Image_xingxingbg_LV_", "Image_xing1_LV_", "Image_xing2_LV_", "Image_xing3_LV_"})
      map.widgets.push_back(w + s);
  }
  // This prefix is looked up for these three levels only, so the loop over all levels cannot cover
  // it.
  for (int n : {4, 9, 20}) map.widgets.push_back("Image_baoxiang_LV_" + std::to_string(n));
  c.push_back(map);
  return c;
}

TEST_F(LayoutFiles, EachLayoutLoadsWithEveryWidgetTheCodeFindsByName) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.layout);
    eng::Node* root = eng::ui::LayoutReader::createNode(c.layout);
    // A layout that fails to load ends the whole test, since the lookups need a root. A missing
    // widget is only an EXPECT, so one run lists every missing name of a layout.
    ASSERT_NE(root, nullptr);
    for (const auto& w : c.widgets) EXPECT_NE(eng::ui::seekWidgetByName(root, w), nullptr) << w;
  }
  // Only placeholder notes may be logged (the sheets are not loaded here), never a refusal.
  for (const auto& l : logs) EXPECT_EQ(l.find("layout ui/"), std::string::npos) << l;
}

TEST_F(LayoutFiles, AnimatedLayoutsCarryTheAnimationsTheCodePlays) {
  std::vector<std::pair<std::string, std::string>> anims = {{"CG.csb", "act"}};
  // Builds names such as UI_DH_bushu.csb. These ten share one animation name, unlike CG.csb above.
  for (const char* n : {"bushu", "dinggan", "gengan", "heiqiu", "qingchu", "shanqiu", "suogan", "tanqiu", "yidong", "yuanqiu"})
    anims.push_back({std::string("UI_DH_") + n + ".csb", "guide_act"});
  for (const auto& [layout, anim] : anims) {
    SCOPED_TRACE(layout);
    ASSERT_NE(eng::ui::LayoutReader::createNode(layout), nullptr);
    eng::ui::Timeline* t = eng::ui::LayoutReader::createTimeline(layout);
    // The timeline is dereferenced on the next line, so a null one has to stop the test here.
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isAnimationInfoExists(anim));
  }
}

TEST_F(LayoutFiles, MapLevelButtonsAreChildrenOfTheirPage) {
  eng::Node* root = eng::ui::LayoutReader::createNode("UI_WorldMap.csb");
  ASSERT_NE(root, nullptr);
  // Chosen around the page edges: 1 and 10 are the ends of page 1, 11 starts page 2, 55 lies
  // inside page 6 and 100 ends page 10.
  for (int n : {1, 10, 11, 55, 100}) {
    eng::Node* b = eng::ui::seekWidgetByName(root, "Button_LV_" + std::to_string(n));
    ASSERT_NE(b, nullptr);
    // Ten levels to a page, counted from 1. Level 10 gives 9 / 10 + 1 = 1 and level 11 gives 10 /
    // 10 + 1 = 2; without the - 1, level 10 would be expected on page 2.
    EXPECT_EQ(b->getParent(), eng::ui::seekWidgetByName(root, "Image_map" + std::to_string((n - 1) / 10 + 1))) << n;
  }
}

}  // namespace
