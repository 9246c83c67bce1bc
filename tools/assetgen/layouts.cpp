// Layout files (docs/layout-format.md) for the level loop: the world map (its level buttons stand
// on the stops drawn on each island), the HUD, the level entry, goal, win, defeat, revive and
// pause popups. Written as assets/ui/<name>.json.
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "registry.h"

namespace ag {

std::vector<std::pair<double, double>> mapStops(int page);

namespace {

using J = nlohmann::ordered_json;

J frame(const std::string& f) { return J{{"frame", f}}; }

J widget(const std::string& kind, const std::string& name, J pos) {
  J w;
  w["kind"] = kind;
  if (!name.empty()) w["name"] = name;
  if (!pos.is_null()) w["position"] = pos;
  return w;
}
J image(const std::string& name, const std::string& fr, J pos) {
  J w = widget("ImageView", name, pos);
  w["image"] = frame(fr);
  return w;
}
J button(const std::string& name, const std::string& base, J pos) {
  J w = widget("Button", name, pos);
  w["normal"] = frame(base + "_n.png");
  w["pressed"] = frame(base + "_p.png");
  w["disabled"] = frame(base + "_d.png");
  return w;
}
// A button with a caption picture on it.
J captionButton(const std::string& name, const std::string& base, const std::string& caption, J pos,
                double w = 220, double h = 84) {
  J b = button(name, base, pos);
  b["pressedZoom"] = true;
  b["children"] = J::array({image("", caption, J::array({w / 2, h / 2 + 2}))});
  return b;
}
J atlas(const std::string& name, const std::string& text, const std::string& map, int w, int h, J pos,
        const std::string& first = "/") {
  J a = widget("TextAtlas", name, pos);
  a["text"] = text;
  a["charMap"] = map;
  a["itemSize"] = J::array({w, h});
  a["startChar"] = first;
  return a;
}
J gold(const std::string& name, const std::string& text, J pos) { return atlas(name, text, "res/number_gold.png", 26, 36, pos); }
J white(const std::string& name, const std::string& text, J pos) { return atlas(name, text, "res/number_white.png", 18, 24, pos); }
J small(const std::string& name, const std::string& text, J pos) { return atlas(name, text, "res/number_small.png", 13, 18, pos); }
J pct(double x, double y) { return J::array({std::to_string(int(x)) + "%", std::to_string(int(y)) + "%"}); }
J xy(double x, double y) { return J::array({x, y}); }

// The full-screen root of a popup: the popup code moves this root for its enter and exit.
J popupRoot(J panel) {
  J root = widget("Layout", "root", J());
  root["size"] = J::array({"100%", "100%"});
  root["children"] = J::array({panel});
  return root;
}
// A centred panel with a title ribbon and the close button.
J panelWith(const std::string& title, bool large, J children, bool close = true) {
  std::string fr = large ? "UI_bg_tanchuang.png" : "UI_bg_tanchuang_xiao.png";
  double w = large ? 440 : 420, h = large ? 560 : 320;
  J p = image("Image_bg", fr, pct(50, 50));
  J kids = J::array();
  J ribbon = image("Image_biaoti", "UI_bg_biaoti.png", xy(w / 2, h - 14));
  ribbon["children"] = J::array({image("", title, xy(170, 45))});
  kids.push_back(ribbon);
  if (close) kids.push_back(button("Button_guanbi", "UI_anniu_guanbi", xy(w - 26, h - 30)));
  for (auto& c : children) kids.push_back(c);
  p["children"] = kids;
  return p;
}

void write(const std::string& name, J root, J timeline = J()) {
  J doc;
  doc["version"] = 1;
  doc["comment"] = "made by tools/assetgen (layouts.cpp); regenerate with make assets";
  doc["root"] = root;
  if (!timeline.is_null()) doc["timeline"] = timeline;
  reg().textFile("ui/" + name + ".json", doc.dump(1) + "\n", "layout", "layout of " + name + ".csb");
}

void worldMap() {
  J root = widget("Layout", "root", J());
  root["size"] = J::array({"100%", "100%"});
  J pages = J::array();
  for (int p = 1; p <= 10; ++p) {
    J page = image("Image_map" + std::to_string(p), "UI_WorldMap_map" + std::to_string(p) + ".png", pct(50, 50));
    J kids = J::array();
    auto stops = mapStops(p);
    for (int i = 0; i < 10; ++i) {
      int lv = (p - 1) * 10 + i + 1;
      double x = std::round(stops[i].first), y = std::round(560 - stops[i].second) + 8;
      std::string n = std::to_string(lv);
      J sb = image("Image_xingxingbg_LV_" + n, "UI_WorldMap_xingbg.png", xy(x, y - 36));
      kids.push_back(sb);
      for (int s = 1; s <= 3; ++s)
        kids.push_back(image("Image_xing" + std::to_string(s) + "_LV_" + n, "UI_WorldMap_xing.png",
                             xy(x - 22 + (s - 1) * 22, y - 36)));
      J b = widget("Button", "Button_LV_" + n, xy(x, y));
      b["normal"] = frame("UI_WorldMap_GK_No.png");
      b["pressed"] = frame("UI_WorldMap_GK_An.png");
      b["disabled"] = frame("UI_WorldMap_GK_Suo.png");
      b["swallowTouches"] = false;
      b["children"] = J::array({atlas("AtlasLabel_GK_ShuZi_LV_" + n, n, "res/number_white.png", 18, 24, xy(36, 40))});
      kids.push_back(b);
      if (lv == 4 || lv == 9 || lv == 20)
        kids.push_back(image("Image_baoxiang_LV_" + n, "UI_WorldMap_baoxiang.png", xy(x + 56, y + 10)));
    }
    auto top = stops.back();
    kids.push_back(image("Image_qizi" + std::to_string(p), "UI_WorldMap_qizi.png",
                         xy(std::round(top.first) + 40, std::round(560 - top.second) + 60)));
    page["children"] = kids;
    pages.push_back(page);
  }
  root["children"] = pages;
  write("UI_WorldMap", root);
}

void hud() {
  J root = widget("Layout", "root", J());
  root["size"] = J::array({"100%", "100%"});
  J kids = J::array();
  // Warning frame over the whole screen (faded in by the game on the last shots).
  J warn = image("Image_siwang", "UI_Play_siwang.png", pct(50, 50));
  warn["scale9"] = true;
  warn["capInsets"] = J::array({36, 36, 24, 24});
  warn["size"] = J::array({"100%", "100%"});
  warn["opacity"] = 0;
  kids.push_back(warn);
  // Top bar: level, score bar with stars, score, steps, target and pause.
  J top = image("Image_shangbg", "UI_Play_shangbg.png", J());
  top["anchor"] = J::array({0.5, 1});
  top["position"] = J::array({"50%", 0});
  top["margin"] = J{{"top", 0}};
  J t = J::array();
  t.push_back(image("Image_guanka", "UI_zi_guanka.png", xy(48, 92)));
  t.push_back(gold("AtlasLabel_guanshuzi", "1", xy(104, 92)));
  t.push_back(image("Image_jindubg", "UI_Play_jindubg.png", xy(170, 54)));
  J bar = widget("LoadingBar", "LoadingBar_jindu", xy(170, 54));
  bar["image"] = frame("UI_Play_jindutiao.png");
  bar["percent"] = 0;
  t.push_back(bar);
  for (int s = 1; s <= 3; ++s) {
    J b = widget("Button", "Button_xing" + std::to_string(s), xy(170 + 40 * s, 54));
    b["normal"] = frame("UI_Play_xing_an.png");
    b["pressed"] = frame("UI_Play_xing_an.png");
    b["disabled"] = frame("UI_Play_xing_liang.png");
    t.push_back(b);
  }
  t.push_back(image("Image_fenshu", "UI_zi_fenshu.png", xy(74, 24)));
  t.push_back(white("AtlasLabel_fenshushuzi", "0", xy(170, 24)));
  t.push_back(image("Image_shengyuzi", "UI_zi_shengyu.png", xy(350, 98)));
  t.push_back(gold("AtlasLabel_bushu", "10", xy(350, 66)));
  t.push_back(image("Image_buzi", "UI_zi_bu.png", xy(350, 36)));
  t.push_back(button("Button_set", "UI_anniu_zanting", xy(440, 78)));
  J target = image("Image_shuzhi", "UI_Play_mubiaobg.png", xy(420, 26));
  target["children"] = J::array({white("AtlasLabel_mubiaoshuzi", "0", xy(74, 32))});
  t.push_back(target);
  J bubble = image("Image_mubiaoqipao", "UI_Play_mubiaobg.png", xy(392, 26));
  bubble["scale"] = 0.01;
  t.push_back(bubble);
  top["children"] = t;
  kids.push_back(top);
  // Combo panel, slid in from the left edge.
  J combo = image("Image_X", "UI_Play_X.png", J::array({75, "62%"}));
  combo["children"] = J::array({white("AtlasLabel_beishushuzi", "1/0", xy(86, 32))});
  kids.push_back(combo);
  // Bottom prop bar.
  J bottom = image("Image_xiabg", "UI_Play_xiabg.png", J());
  bottom["anchor"] = J::array({0.5, 0});
  bottom["position"] = J::array({"50%", 0});
  bottom["margin"] = J{{"bottom", 0}};
  J b = J::array();
  const char* icons[] = {"UI_daoju_mogu.png", "UI_daoju_xingxing.png", "UI_daoju_shouqiu.png", "UI_daoju_jiabushu.png"};
  const double xs[] = {85, 185, 295, 395};
  for (int i = 0; i < 4; ++i) {
    std::string n = std::to_string(i + 1);
    J cb = widget("CheckBox", "CheckBox_daoju" + n, xy(xs[i], 46));
    cb["background"] = frame("UI_Play_daojukuang.png");
    cb["backgroundSelected"] = frame("UI_Play_daojukuang_xuan.png");
    cb["cross"] = frame("UI_Play_daojukuang_xuan.png");
    J icon = image("", icons[i], xy(44, 45));
    icon["scale"] = 0.8;
    cb["children"] = J::array({icon});
    b.push_back(cb);
    b.push_back(small("AtlasLabel_daojushuzi_daoju" + n, "0", xy(xs[i] + 28, 76)));
  }
  bottom["children"] = b;
  kids.push_back(bottom);
  root["children"] = kids;
  write("UI_Play", root);
}

void entry() {
  J kids = J::array();
  kids.push_back(image("Image_guanka", "UI_zi_guanka.png", xy(180, 470)));
  kids.push_back(gold("AtlasLabel_daguankaihao", "1", xy(270, 470)));
  kids.push_back(image("Image_mubiao", "UI_zi_mubiao.png", xy(150, 400)));
  kids.push_back(image("Image_qiuicon", "UI_ball_green.png", xy(270, 400)));
  J monkey = image("Image_houzi", "houzi_head.png", xy(70, 520));
  monkey["scale"] = 0.7;
  kids.push_back(monkey);
  const char* icons[] = {"UI_daoju_jiabushu.png", "UI_daoju_xingxing.png", "UI_daoju_shouqiu.png"};
  const char* prices[] = {"2000", "1000", "480"};
  for (int i = 0; i < 3; ++i) {
    std::string n = std::to_string(i + 1);
    double x = 110 + i * 110;
    J slot = widget("Button", "Button_pao_daoju" + n, xy(x, 270));
    slot["normal"] = frame("UI_bg_gezi.png");
    slot["pressed"] = frame("UI_bg_gezi.png");
    slot["pressedZoom"] = true;
    slot["children"] = J::array({image("", icons[i], xy(50, 52))});
    kids.push_back(slot);
    kids.push_back(small("AtlasLabel_daojushuzi_daoju" + n, "0", xy(x + 30, 300)));
    kids.push_back(image("Image_jiahao_daoju" + n, "UI_WorldMap_jia.png", xy(x + 32, 302)));
    kids.push_back(image("Image_jinbiicon_daoju" + n, "UI_WorldMap_jinbi.png", xy(x - 26, 200)));
    kids.push_back(white("AtlasLabel_jinbishuzi_daoju" + n, prices[i], xy(x + 14, 200)));
  }
  kids.push_back(captionButton("Button_kaishianniu", "UI_anniu_green", "UI_zi_kaishi.png", xy(220, 90)));
  write("UI_SetOut", popupRoot(panelWith("UI_zi_guanka.png", true, kids)));
}

void goal() {
  J kids = J::array();
  kids.push_back(image("Image_icon", "UI_ball_green.png", xy(160, 150)));
  kids.push_back(gold("AtlasLabel_1", "0", xy(270, 150)));
  write("UI_MuBiao", popupRoot(panelWith("UI_zi_mubiao.png", false, kids, false)));
}

void win() {
  J kids = J::array();
  kids.push_back(image("Image_guanka", "UI_zi_guanka.png", xy(180, 490)));
  kids.push_back(gold("AtlasLabel_daguankaihao", "1", xy(270, 490)));
  for (int s = 1; s <= 3; ++s) {
    std::string n = std::to_string(s);
    J bg = image("Image_xing" + n + "bg", "UI_WIN_xingbg.png", xy(220 + (s - 2) * 110, s == 2 ? 400 : 385));
    bg["children"] = J::array({image("Image_xing" + n, "UI_WIN_xing.png", xy(48, 48))});
    kids.push_back(bg);
  }
  J strip = image("Image_jianglibg", "UI_bg_tiao.png", xy(220, 250));
  strip["children"] = J::array(
      {image("Image_jingyuan", "UI_UP_jingyuan.png", xy(95, 50)), image("Image_shengming", "UI_WIN_xin.png", xy(195, 50)),
       image("Image_jinbi", "UI_WorldMap_jinbi.png", xy(295, 50))});
  strip["children"][0]["children"] = J::array({white("AtlasLabel_jingyuanshuzi", "0", xy(26, -14))});
  strip["children"][2]["children"] = J::array({white("AtlasLabel_jinbishuzi", "0", xy(26, -14))});
  kids.push_back(strip);
  kids.push_back(captionButton("Button_xiayiguan", "UI_anniu_green", "UI_zi_xiayiguan.png", xy(220, 100)));
  J p = panelWith("UI_zi_shengli.png", true, kids);
  write("UI_WIN", popupRoot(p));
}

void lose() {
  J kids = J::array();
  J icon = image("Image_icon", "tanqiu_body.png", xy(220, 340));
  kids.push_back(icon);
  kids.push_back(captionButton("Button_chonglai", "UI_anniu_orange", "UI_zi_chonglai.png", xy(220, 110)));
  write("UI_Lose", popupRoot(panelWith("UI_zi_shibai.png", true, kids)));
}

void revive() {
  J kids = J::array();
  kids.push_back(image("Image_houzi", "houzi_head.png", xy(220, 350)));
  kids.push_back(image("Image_tishi", "UI_zi_fuhuo_tishi.png", xy(220, 220)));
  kids.push_back(captionButton("Button_fuhuoanniu", "UI_anniu_green", "UI_zi_fuhuo.png", xy(220, 110)));
  write("UI_FuHuo", popupRoot(panelWith("UI_zi_fuhuo.png", true, kids)));
}

void pause() {
  J kids = J::array();
  J music = button("Button_yinyue", "UI_anniu_yinyue", xy(140, 200));
  music["pressedZoom"] = true;
  J sound = button("Button_yinxiao", "UI_anniu_yinxiao", xy(280, 200));
  sound["pressedZoom"] = true;
  kids.push_back(music);
  kids.push_back(sound);
  kids.push_back(image("", "UI_zi_yinyue.png", xy(140, 142)));
  kids.push_back(image("", "UI_zi_yinxiao.png", xy(280, 142)));
  kids.push_back(captionButton("Button_chongxinanniu", "UI_anniu_orange_s", "UI_zi_chongxin.png", xy(120, 62), 150, 64));
  kids.push_back(captionButton("Button_tuichuanniu", "UI_anniu_blue_s", "UI_zi_tuichu.png", xy(300, 62), 150, 64));
  write("UI_Set", popupRoot(panelWith("UI_zi_zanting.png", false, kids)));
}

}  // namespace

void layouts() {
  worldMap();
  hud();
  entry();
  goal();
  win();
  lose();
  revive();
  pause();
}

}  // namespace ag
