// The generated layouts are accepted by the layout reader and hold the widgets the code looks up
// by name (a missing widget is a crash or a dead button in the game, not a load error).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "tests/ui/UiFixture.h"

namespace {

class LayoutFiles : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    saved_ = eng::FileUtils::getInstance().getSearchPaths();
    eng::FileUtils::getInstance().setSearchPaths({std::string(QV_SOURCE_DIR) + "/assets"});
  }
  void TearDown() override {
    eng::FileUtils::getInstance().setSearchPaths(saved_);
    UiFixture::TearDown();
  }
  std::vector<std::string> saved_;
};

struct Case {
  const char* layout;
  std::vector<std::string> widgets;
};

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
  };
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
  for (int n : {4, 9, 20}) map.widgets.push_back("Image_baoxiang_LV_" + std::to_string(n));
  c.push_back(map);
  return c;
}

TEST_F(LayoutFiles, EachLayoutLoadsWithEveryWidgetTheCodeFindsByName) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.layout);
    eng::Node* root = eng::ui::LayoutReader::createNode(c.layout);
    ASSERT_NE(root, nullptr);
    for (const auto& w : c.widgets) EXPECT_NE(eng::ui::seekWidgetByName(root, w), nullptr) << w;
  }
  // Only placeholder notes may be logged (the sheets are not loaded here), never a refusal.
  for (const auto& l : logs) EXPECT_EQ(l.find("layout ui/"), std::string::npos) << l;
}

TEST_F(LayoutFiles, MapLevelButtonsAreChildrenOfTheirPage) {
  eng::Node* root = eng::ui::LayoutReader::createNode("UI_WorldMap.csb");
  ASSERT_NE(root, nullptr);
  for (int n : {1, 10, 11, 55, 100}) {
    eng::Node* b = eng::ui::seekWidgetByName(root, "Button_LV_" + std::to_string(n));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getParent(), eng::ui::seekWidgetByName(root, "Image_map" + std::to_string((n - 1) / 10 + 1))) << n;
  }
}

}  // namespace
