// Text pictures (sheet res/UI_zi) and the character maps of the number labels.
#include "art.h"

namespace ag {

namespace {
// Sheet key that the captions below are registered under. Four of them are handed to another sheet
// at the end of artText(), so this key does not settle where a caption ends up.
const char* kSheet = "res/UI_zi";
}

// Captions are registered first, then the number maps, and the moveLate() loop comes last. That
// loop names frames by file name alone, so UI_zi_guanka.png, UI_zi_shengyu.png, UI_zi_bu.png and
// UI_zi_fenshu.png are spelled both in the caption table and in the loop. Rename them in both
// places, or the move refers to a name that is no longer registered here.
void artText() {
  Registry& r = reg();
  r.frame(kSheet, "zi_kuanghuan.png", caption("Bonus Time!", goldStyle(50)), "settlement caption over the veil");
  r.frame(kSheet, "combo_wow.png", caption("Wow!", colourStyle(58, pal::yellow)), "combo notice for 2 balls");
  r.frame(kSheet, "combo_oyeah.png", caption("Oh yeah!", colourStyle(54, hex(0x7fe05a))), "combo notice for 3 balls");
  r.frame(kSheet, "combo_haolihai.png", caption("Awesome!", colourStyle(54, hex(0xff8ad0))), "combo notice for 4+ balls");
  struct A {
    const char* name;
    const char* text;
  };
  for (const A& a : {A{"UI_FX_yibudengtianzi.png", "One-Shot Wonder"}, A{"UI_FX_zuihouyibuzi.png", "Last-Shot Hero"},
                     A{"UI_FX_lianjiwangzi.png", "Combo King"}, A{"UI_FX_tiaoshuiwangzizi.png", "Splash Prince"},
                     A{"UI_FX_qianliqiuzi.png", "Long Roller"}, A{"UI_FX_sanxingdarenzi.png", "Star Master"}}) {
    TextStyle st = goldStyle(30);
    // The text is used twice, as the drawn caption and in the description. The std::string is
    // needed because two char pointers cannot be added.
    r.frame(kSheet, a.name, caption(a.text, st), std::string("achievement title: ") + a.text);
  }
  r.frame(kSheet, "UI_jingyuanbuzuzi.png", caption("Not enough souls!", titleStyle(30)), "notice: not enough souls");
  r.frame(kSheet, "UI_shengmingbuzuzi.png", caption("Not enough lives!", titleStyle(30)), "notice: not enough lives");
  r.frame(kSheet, "UI_jinbibuzuzi.png", caption("Not enough coins!", titleStyle(30)), "notice: not enough coins (layout)");
  r.frame(kSheet, "UI_SetOut_mianfeizi.png", caption("FREE", colourStyle(28, pal::green)), "free prop in the entry popup");

  // Captions the layouts put on buttons and panels.
  struct C {
    const char* name;
    const char* text;
    // Passed straight to the style function. Longer texts take smaller values: "Play!" uses 40,
    // "Brown balls charge when you come near!" uses 20. A longer text at the same size makes a
    // wider picture.
    double size;
    int style;  // 0 white, 1 gold
  };
  // Rows are filled by position (name, text, size, style), so a new field belongs at the end of
  // the struct unless each row is edited.
  for (const C& c : {C{"UI_zi_kaishi.png", "Play!", 40, 0},      C{"UI_zi_lingqu.png", "Claim", 34, 0},
                     C{"UI_zi_chonglai.png", "Retry", 34, 0},    C{"UI_zi_xiayiguan.png", "Next", 34, 0},
                     C{"UI_zi_fuhuo.png", "Revive", 34, 0},      C{"UI_zi_queding.png", "OK", 34, 0},
                     C{"UI_zi_fenxiang.png", "Share", 30, 0},    C{"UI_zi_goumai.png", "Buy", 30, 0},
                     C{"UI_zi_tuichu.png", "Map", 32, 0},        C{"UI_zi_chongxin.png", "Restart", 32, 0},
                     C{"UI_zi_jixu.png", "Continue", 32, 0},     C{"UI_zi_yinyue.png", "Music", 26, 0},
                     C{"UI_zi_yinxiao.png", "Sound", 26, 0},     C{"UI_zi_shangdian.png", "Shop", 40, 1},
                     C{"UI_zi_beibao.png", "Bag", 40, 1},        C{"UI_zi_chengjiu.png", "Achievements", 36, 1},
                     C{"UI_zi_meiri.png", "Daily Rewards", 36, 1}, C{"UI_zi_xingxing.png", "Star Rewards", 36, 1},
                     C{"UI_zi_renwu.png", "Page Cleared!", 38, 1}, C{"UI_zi_shengli.png", "You Win!", 46, 1},
                     C{"UI_zi_shibai.png", "Oh no!", 44, 1},     C{"UI_zi_zanting.png", "Paused", 40, 1},
                     C{"UI_zi_mubiao.png", "Goal", 40, 1},       C{"UI_zi_jiaoxue.png", "How to Play", 36, 1},
                     C{"UI_zi_xinjineng.png", "New Ball!", 44, 1}, C{"UI_zi_shengyu.png", "Shots", 24, 0},
                     C{"UI_zi_bu.png", "left", 24, 0},           C{"UI_zi_fenshu.png", "Score", 22, 0},
                     C{"UI_zi_guanka.png", "Level", 28, 0},      C{"UI_zi_haicha.png", "Stars to go:", 22, 0},
                     C{"UI_zi_jinbi.png", "Coins", 28, 0},       C{"UI_zi_shengming.png", "Lives", 28, 0},
                     C{"UI_zi_fuhuo_tishi.png", "Keep going with 3 more shots?", 22, 0},
                     C{"UI_zi_jiaoxue_1.png", "Tap to knock it into the sea!", 22, 0},
                     C{"UI_zi_jiaoxue_2.png", "Knock the green balls into the sea!", 22, 0},
                     C{"UI_zi_jiaoxue_3.png", "Roll a ball into the key cloud!", 22, 0},
                     C{"UI_zi_tian.png", "Day", 22, 0},
                     C{"UI_zi_dh_tanqiu.png", "Pull back and let go to shoot!", 22, 0},
                     C{"UI_zi_dh_gengan.png", "Yellow ball: pushes on after a hit!", 21, 0},
                     C{"UI_zi_dh_suogan.png", "Blue ball: bounces back after a hit!", 21, 0},
                     C{"UI_zi_dh_dinggan.png", "Purple ball: shakes the ground!", 21, 0},
                     C{"UI_zi_dh_bushu.png", "Out of shots? Add two more!", 22, 0},
                     C{"UI_zi_dh_qingchu.png", "The hammer crushes a ball!", 22, 0},
                     C{"UI_zi_dh_heiqiu.png", "Never lose the black ball!", 22, 0},
                     C{"UI_zi_dh_yidong.png", "The hand moves your ball anywhere!", 21, 0},
                     C{"UI_zi_dh_yuanqiu.png", "Brown balls charge when you come near!", 20, 0},
                     C{"UI_zi_dh_shanqiu.png", "Pink balls catch what they can see!", 21, 0},          C{"UI_zi_zhunbei.png", "Get Ready!", 36, 1}}) {
    // Any nonzero style selects goldStyle and 0 selects titleStyle, so a third style number would
    // come out gold until this test is extended.
    r.frame(kSheet, c.name, caption(c.text, c.style ? goldStyle(c.size) : titleStyle(c.size)),
            std::string("caption \"") + c.text + "\" for the layouts");
  }

  // Character maps (cells left to right from the first character), each also a whole frame of the
  // sheet whose sprites it is drawn among, named by its file, so that it does not break their batch.
  const std::string digits = "0123456789";
  // This style serves two maps, limi.png here and the counter numbers further down. A change to
  // its outline or shadow alters both.
  TextStyle w = titleStyle(16);
  w.outlineWidth = 2;
  w.shadow = 1;
  // The digits lie in ascending order, so a digit's value is also its cell index: '7' is cell 7,
  // which starts at x = 7 * 14 = 98. Reordering the string would make labels show wrong digits.
  r.charmap("images/ball", "limi.png", charMap(digits, 14, 18, w), "distance numbers (14 x 18, from '0'); task numbers (14 x 17)");
  TextStyle g = goldStyle(18);
  // The outline is set by hand to suit the type size: 1.4 at size 12, 2 at 16, 2.2 at 18 and 3 at
  // 30. A change of size does not carry the outline with it.
  g.outlineWidth = 2.2;
  g.shadow = 1;
  r.charmap("res/UI_zhuangshi", "number_0.png", charMap(digits, 19, 18, g), "star threshold numbers (19 x 18, from '0')");
  TextStyle g2 = goldStyle(21);
  g2.outlineWidth = 2.4;
  g2.shadow = 1;
  r.charmap("images/ball", "lv_map_number_gold.png", charMap(digits, 16, 21, g2), "can scores (16 x 21, from '0')");
  TextStyle red = colourStyle(18, hex(0xff4a4a));
  red.outlineWidth = 2.2;
  red.shadow = 1;
  r.charmap("res/UI_zhuangshi2", "UI_meiyoushuzi.png", charMap(digits, 15, 19, red), "lives counter when low (15 x 19, from '0')");
  TextStyle s9 = titleStyle(12);
  s9.outlineWidth = 1.4;
  // These are the smallest cells of the set, 9 x 12, and this is the one map drawn without a
  // shadow.
  s9.shadow = 0;
  r.charmap("res/UI_zhuangshi", "res/skill_number.png", charMap(digits, 9, 12, s9), "skill badge numbers (9 x 12, from '0')");
  // Reuses the style of limi.png in a cell one pixel lower, 17 instead of 18, so the two pictures
  // are not interchangeable for a label that cuts by cell height.
  r.charmap("res/UI_zhuangshi2", "res/UI_WorldMap_jinbishuzi.png", charMap(digits, 14, 17, w), "counter numbers (14 x 17, from '0')");
  TextStyle b = colourStyle(17, hex(0x7fd0ff));
  b.outlineWidth = 2.2;
  b.shadow = 1;
  r.charmap("res/UI_zhuangshi", "res/UI_MR_jingyuanshuzi.png", charMap(digits, 14, 18, b), "daily reward amounts (14 x 18, from '0')");
  // For the layouts: maps that start at '/' so that "1/2" and "4/59" can be written.
  // The white map numbers the map's level buttons: its glyphs keep clear of their cells' sides
  // so that the two digits of "10" do not run into each other.
  TextStyle ws = titleStyle(20);
  ws.outlineWidth = 2.5;
  ws.shadow = 1;
  // '/' comes directly before '0' in ASCII, so a cell index is still the character code minus the
  // code of the first cell. Digit d moves to cell d + 1: '4' is cell 5 and starts at x = 5 * 16 =
  // 80. A label that reads this map with '0' as its first character would be one glyph off.
  r.charmap("Levels/levels", "res/number_white.png", charMap("/" + digits, 16, 24, ws, 3), "layout numbers, white (16 x 24, from '/')");
  TextStyle gs = goldStyle(30);
  gs.outlineWidth = 3;
  gs.shadow = 2;
  // Eleven cells of 23 give a strip 253 wide; '/' occupies x 0 to 22 and '0' starts at 23.
  r.charmap("res/UI_zhuangshi", "res/number_gold.png", charMap("/" + digits, 23, 36, gs), "layout numbers, gold (23 x 36, from '/')");
  TextStyle ss = titleStyle(15);
  ss.outlineWidth = 2;
  ss.shadow = 1;
  r.charmap("res/UI_zhuangshi", "res/number_small.png", charMap("/" + digits, 13, 18, ss), "layout numbers, small (13 x 18, from '/')");

  // The level's top bar draws its captions and pause button among its own pictures and numbers
  // (res/UI_zhuangshi): there they join one batch instead of breaking it six times.
  for (const char* n : {"UI_zi_guanka.png", "UI_zi_shengyu.png", "UI_zi_bu.png", "UI_zi_fenshu.png",
                        "UI_anniu_zanting_n.png", "UI_anniu_zanting_p.png", "UI_anniu_zanting_d.png"})
    r.moveLate(n, "res/UI_zhuangshi");
}

}  // namespace ag
