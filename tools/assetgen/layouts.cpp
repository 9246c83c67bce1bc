// Layout files (docs/layout-format.md) for the level loop: the world map (its level buttons stand
// on the stops drawn on each island), the HUD, the level entry, goal, win, defeat, revive and
// pause popups. Written as assets/ui/<name>.json.
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "registry.h"

namespace ag {

// worldMap reads entries 0 to 9 of the result and also its last one, so a page needs at least ten
// stops. Their y is subtracted from 560 there, because layout positions count upwards.
std::vector<std::pair<double, double>> mapStops(int page);
// Declared early because layouts() calls it, while its definition stands at the end of the file.
void layouts2();

namespace {

using J = nlohmann::ordered_json;

// A brace list made of pairs that start with a string becomes a JSON object, here {"frame": f}.
// Lists meant as arrays are therefore built with J::array. The name is copied as given, so a
// misspelt picture is not noticed here.
J frame(const std::string& f) { return J{{"frame", f}}; }

// Base of the other widget builders. An empty name or a null position leaves the key out
// altogether. Callers pass J() when they set the position or a margin themselves afterwards.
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
  // w and h only place the caption and are not written to the file, so they have to suit the
  // button picture. The default 220 × 84 puts the caption at (110, 44), two above the middle; the
  // small 150 × 64 buttons get (75, 34).
  b["children"] = J::array({image("", caption, J::array({w / 2, h / 2 + 2}))});
  return b;
}
// Number text drawn from a strip of equal cells. In ASCII "/" comes directly before "0", so a
// strip that starts there covers the slash and then the digits: "/" is cell 0 and "5" is cell 6.
// That is what lets texts such as "1/0" work.
J atlas(const std::string& name, const std::string& text, const std::string& map, int w, int h, J pos,
        const std::string& first = "/") {
  J a = widget("TextAtlas", name, pos);
  a["text"] = text;
  a["charMap"] = map;
  a["itemSize"] = J::array({w, h});
  a["startChar"] = first;
  return a;
}
// The cell sizes in these three helpers belong to their strips. If a strip is drawn with other
// cells, change the numbers here and in goldN, whiteN and smallN further down.
J gold(const std::string& name, const std::string& text, J pos) { return atlas(name, text, "res/number_gold.png", 23, 36, pos); }
J white(const std::string& name, const std::string& text, J pos) { return atlas(name, text, "res/number_white.png", 16, 24, pos); }
J small(const std::string& name, const std::string& text, J pos) { return atlas(name, text, "res/number_small.png", 13, 18, pos); }
// Cuts fractions off: 62.9 becomes "62%". Percentages are strings and plain coordinates from xy
// are numbers, so the two kinds can be mixed in one position.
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
  // The caller's widgets follow the ribbon and the close button, so their index in the finished
  // panel is shifted by two, or by one without the close button.
  for (auto& c : children) kids.push_back(c);
  p["children"] = kids;
  return p;
}

// Wraps a widget tree in the document form and hands the text to the registry under
// ui/<name>.json. ordered_json keeps keys in the order they were set, so the order of assignments
// in the builders shows in the file, and the same input gives the same text. The timeline key is
// left out when there is none.
void write(const std::string& name, J root, J timeline = J()) {
  J doc;
  doc["version"] = 1;
  doc["comment"] = "made by tools/assetgen (layouts.cpp); regenerate with make assets";
  doc["root"] = root;
  if (!timeline.is_null()) doc["timeline"] = timeline;
  reg().textFile("ui/" + name + ".json", doc.dump(1) + "\n", "layout", "layout of " + name + ".csb");
}

// Ten pages with ten levels each. A level's number is built into its widget names, so the stars,
// button, number and chest of one level can be found together. All pages have the same centred
// position; the file does not set them apart.
void worldMap() {
  J root = widget("Layout", "root", J());
  root["size"] = J::array({"100%", "100%"});
  J pages = J::array();
  for (int p = 1; p <= 10; ++p) {
    J page = image("Image_map" + std::to_string(p), "UI_WorldMap_map" + std::to_string(p) + ".png", pct(50, 50));
    J kids = J::array();
    auto stops = mapStops(p);
    for (int i = 0; i < 10; ++i) {
      // Numbers run on across pages: page 3, i = 4 gives level 25.
      int lv = (p - 1) * 10 + i + 1;
      // Flips y and lifts the button by 8: a stop at (100.4, 300) puts it at (100, 268). Rounding
      // keeps the coordinates whole.
      double x = std::round(stops[i].first), y = std::round(560 - stops[i].second) + 8;
      std::string n = std::to_string(lv);
      J sb = image("Image_xingxingbg_LV_" + n, "UI_WorldMap_xingbg.png", xy(x, y - 36));
      kids.push_back(sb);
      // The three stars stand 22 apart around the button's x, on the backing added just before:
      // for x = 100 they are at 78, 100 and 122.
      for (int s = 1; s <= 3; ++s)
        kids.push_back(image("Image_xing" + std::to_string(s) + "_LV_" + n, "UI_WorldMap_xing.png",
                             xy(x - 22 + (s - 1) * 22, y - 36)));
      J b = widget("Button", "Button_LV_" + n, xy(x, y));
      b["normal"] = frame("UI_WorldMap_GK_No.png");
      b["pressed"] = frame("UI_WorldMap_GK_An.png");
      b["disabled"] = frame("UI_WorldMap_GK_Suo.png");
      // Lets a touch that starts on a level button go on to the widgets beneath it.
      b["swallowTouches"] = false;
      b["children"] = J::array({atlas("AtlasLabel_GK_ShuZi_LV_" + n, n, "res/number_white.png", 16, 24, xy(36, 40))});
      kids.push_back(b);
      // Only these three levels get a chest widget, so a lookup of Image_baoxiang_LV_ with another
      // number finds nothing.
      if (lv == 4 || lv == 9 || lv == 20)
        kids.push_back(image("Image_baoxiang_LV_" + n, "UI_WorldMap_baoxiang.png", xy(x + 56, y + 10)));
    }
    auto top = stops.back();
    // The flag stands up and to the right of the page's last stop. It uses the raw stop, without
    // the 8 added for the buttons.
    kids.push_back(image("Image_qizi" + std::to_string(p), "UI_WorldMap_qizi.png",
                         xy(std::round(top.first) + 40, std::round(560 - top.second) + 60)));
    page["children"] = kids;
    pages.push_back(page);
  }
  root["children"] = pages;
  write("UI_WorldMap", root);
}

// Builds four parts in a full-screen root: the warning frame, the top bar, the combo panel and the
// prop bar. The two bars are anchored at the screen's edges, and their children use coordinates
// local to the bar, so moving a bar takes its contents along.
void hud() {
  J root = widget("Layout", "root", J());
  root["size"] = J::array({"100%", "100%"});
  J kids = J::array();
  // Warning frame over the whole screen (faded in by the game on the last shots).
  J warn = image("Image_siwang", "UI_Play_siwang.png", pct(50, 50));
  warn["scale9"] = true;
  // With scale9 the border keeps its thickness while the middle stretches, so the frame can cover
  // a screen of any shape.
  warn["capInsets"] = J::array({36, 36, 24, 24});
  warn["size"] = J::array({"100%", "100%"});
  warn["opacity"] = 0;
  kids.push_back(warn);
  // Top bar: level, score bar with stars, score, steps, target and pause.
  J top = image("Image_shangbg", "UI_Play_shangbg.png", J());
  // The anchor is the middle of the top edge, and the top margin of 0 ties that edge to the
  // screen. The 0 in the position is not what places the bar vertically.
  top["anchor"] = J::array({0.5, 1});
  top["position"] = J::array({"50%", 0});
  top["margin"] = J{{"top", 0}};
  J t = J::array();
  t.push_back(image("Image_guanka", "UI_zi_guanka.png", xy(48, 92)));
  t.push_back(gold("AtlasLabel_guanshuzi", "1", xy(104, 92)));
  t.push_back(image("Image_jindubg", "UI_Play_jindubg.png", xy(170, 54)));
  // Shares its centre with the backing pushed just before it; move both together.
  J bar = widget("LoadingBar", "LoadingBar_jindu", xy(170, 54));
  bar["image"] = frame("UI_Play_jindutiao.png");
  bar["percent"] = 0;
  t.push_back(bar);
  // The stars stand at x = 210, 250 and 290. Normal and pressed use the same picture and the
  // disabled state has the other one, so a star changes its look by being disabled.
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
  // The goal count hangs under the bar on the right; the target icon sits at its left end.
  J target = image("Image_shuzhi", "UI_Play_mubiaobg.png", xy(418, -22));
  target["children"] = J::array({white("AtlasLabel_mubiaoshuzi", "0", xy(72, 32))});
  t.push_back(target);
  J bubble = image("Image_mubiaoqipao", "UI_Play_mubiaobg.png", xy(392, -22));
  // Starts at one hundredth of its size: practically invisible, yet present under its name.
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
  // Slot n takes entry n - 1 from both arrays, so they must stay the same length and in the same
  // order. The order differs from the slots in entry(), where daoju1 shows the picture that is
  // daoju4 here.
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
    // The count is a sibling of the check box, not a child, so its position is in bar coordinates:
    // for the first slot (113, 76).
    b.push_back(small("AtlasLabel_daojushuzi_daoju" + n, "0", xy(xs[i] + 28, 76)));
  }
  bottom["children"] = b;
  kids.push_back(bottom);
  root["children"] = kids;
  write("UI_Play", root);
}

// Fills the large panel with the level number, the goal, three prop slots with a price under each,
// and the start button. Its number and goal widgets have the names a caller can look up; the texts
// given here are starting values.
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
  // Matched to icons by index. The prices are plain text in the layout, so a change of price
  // elsewhere does not reach them by itself.
  const char* prices[] = {"2000", "1000", "480"};
  for (int i = 0; i < 3; ++i) {
    std::string n = std::to_string(i + 1);
    // Slot centres at x = 110, 220 and 330, symmetric in the 440 wide panel.
    double x = 110 + i * 110;
    J slot = widget("Button", "Button_pao_daoju" + n, xy(x, 270));
    slot["normal"] = frame("UI_bg_gezi.png");
    slot["pressed"] = frame("UI_bg_gezi.png");
    // Both states share one picture, so the zoom is the visible answer to a press.
    slot["pressedZoom"] = true;
    slot["children"] = J::array({image("", icons[i], xy(50, 52))});
    kids.push_back(slot);
    kids.push_back(small("AtlasLabel_daojushuzi_daoju" + n, "0", xy(x + 30, 300)));
    // Lies almost on the count widget at (x + 30, 300), and the file hides neither of the two.
    kids.push_back(image("Image_jiahao_daoju" + n, "UI_WorldMap_jia.png", xy(x + 32, 302)));
    kids.push_back(image("Image_jinbiicon_daoju" + n, "UI_WorldMap_jinbi.png", xy(x - 26, 200)));
    kids.push_back(white("AtlasLabel_jinbishuzi_daoju" + n, prices[i], xy(x + 22, 200)));
  }
  kids.push_back(captionButton("Button_kaishianniu", "UI_anniu_green", "UI_zi_kaishi.png", xy(220, 90)));
  write("UI_SetOut", popupRoot(panelWith("UI_zi_zhunbei.png", true, kids)));
}

// Small panel without a close button, and without any other button either, so the layout itself
// offers no way to dismiss it.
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
    // Stars at x = 110, 220 and 330, the middle one 15 higher. The star picture is a child of its
    // backing, so it can be shown or animated while the backing stays in place.
    J bg = image("Image_xing" + n + "bg", "UI_WIN_xingbg.png", xy(220 + (s - 2) * 110, s == 2 ? 400 : 385));
    bg["children"] = J::array({image("Image_xing" + n, "UI_WIN_xing.png", xy(48, 48))});
    kids.push_back(bg);
  }
  J strip = image("Image_jianglibg", "UI_bg_tiao.png", xy(220, 250));
  strip["children"] = J::array(
      {image("Image_jingyuan", "UI_UP_jingyuan.png", xy(95, 50)), image("Image_shengming", "UI_WIN_xin.png", xy(195, 50)),
       image("Image_jinbi", "UI_WorldMap_jinbi.png", xy(295, 50))});
  // Indices 0 and 2 refer to the order in the list above: the first and the third icon get a
  // number, the second has none. Inserting or reordering icons there means changing these indices.
  strip["children"][0]["children"] = J::array({white("AtlasLabel_jingyuanshuzi", "0", xy(26, -14))});
  strip["children"][2]["children"] = J::array({white("AtlasLabel_jinbishuzi", "0", xy(26, -14))});
  kids.push_back(strip);
  kids.push_back(captionButton("Button_xiayiguan", "UI_anniu_green", "UI_zi_xiayiguan.png", xy(220, 100)));
  J p = panelWith("UI_zi_shengli.png", true, kids);
  write("UI_WIN", popupRoot(p));
}

// Uses the large panel with its close button, so there are two buttons to react to: Button_guanbi
// from panelWith and Button_chonglai.
void lose() {
  J kids = J::array();
  J icon = image("Image_icon", "tanqiu_body.png", xy(220, 340));
  kids.push_back(icon);
  kids.push_back(captionButton("Button_chonglai", "UI_anniu_orange", "UI_zi_chonglai.png", xy(220, 110)));
  write("UI_Lose", popupRoot(panelWith("UI_zi_shibai.png", true, kids)));
}

// The same caption picture serves as the ribbon title and on the button, so a change to it shows
// in both places.
void revive() {
  J kids = J::array();
  kids.push_back(image("Image_houzi", "houzi_head.png", xy(220, 350)));
  kids.push_back(image("Image_tishi", "UI_zi_fuhuo_tishi.png", xy(220, 220)));
  kids.push_back(captionButton("Button_fuhuoanniu", "UI_anniu_green", "UI_zi_fuhuo.png", xy(220, 110)));
  write("UI_FuHuo", popupRoot(panelWith("UI_zi_fuhuo.png", true, kids)));
}

// Two round buttons with their captions beneath, then two wide ones. The captions of the upper
// pair are separate, unnamed images on the panel, so they do not zoom with a press as the captions
// inside the lower buttons do.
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
  // The smaller button pictures need their own size here; with the default 220 × 84 the caption
  // would sit at (110, 44) and off centre.
  kids.push_back(captionButton("Button_chongxinanniu", "UI_anniu_orange_s", "UI_zi_chongxin.png", xy(120, 62), 150, 64));
  kids.push_back(captionButton("Button_tuichuanniu", "UI_anniu_blue_s", "UI_zi_tuichu.png", xy(300, 62), 150, 64));
  write("UI_Set", popupRoot(panelWith("UI_zi_zanting.png", false, kids)));
}

}  // namespace

// Each call builds one tree and registers it, with nothing carried from one to the next besides
// the registry, so a new layout needs its function and a call here or in layouts2().
void layouts() {
  worldMap();
  hud();
  entry();
  goal();
  win();
  lose();
  revive();
  pause();
  layouts2();
}

}  // namespace ag

namespace ag {

namespace {
using J = nlohmann::ordered_json;
// This block reopens the same unnamed namespace, so its helpers need names of their own; a second
// frame or xy with the same parameters would not compile. They write the same keys as the first
// set, so a change to the layout format has to be made in both.
J frame2(const std::string& f) { return J{{"frame", f}}; }
J xy2(double x, double y) { return J::array({x, y}); }
J w2(const std::string& kind, const std::string& name, J pos) {
  J w;
  w["kind"] = kind;
  if (!name.empty()) w["name"] = name;
  if (!pos.is_null()) w["position"] = pos;
  return w;
}
J img2(const std::string& name, const std::string& fr, J pos) {
  J w = w2("ImageView", name, pos);
  w["image"] = frame2(fr);
  return w;
}
// Unlike button(), takes three complete file names, which allows one picture for all states, and
// turns the press zoom on for everything built with it.
J btn2(const std::string& name, const std::string& n, const std::string& p, const std::string& d, J pos) {
  J w = w2("Button", name, pos);
  w["normal"] = frame2(n);
  w["pressed"] = frame2(p);
  w["disabled"] = frame2(d);
  w["pressedZoom"] = true;
  return w;
}
// Same caption placing as captionButton, but the size has no default: 220 × 84 for the wide
// buttons and 150 × 64 for the small ones and tabs.
J cap2(const std::string& name, const std::string& base, const std::string& caption, J pos, double w, double h) {
  J b = btn2(name, base + "_n.png", base + "_p.png", base + "_d.png", pos);
  b["children"] = J::array({img2("", caption, xy2(w / 2, h / 2 + 2))});
  return b;
}
J num2(const std::string& name, const std::string& text, const std::string& map, int w, int h, J pos) {
  J a = w2("TextAtlas", name, pos);
  a["text"] = text;
  a["charMap"] = map;
  a["itemSize"] = J::array({w, h});
  a["startChar"] = "/";
  return a;
}
J whiteN(const std::string& name, const std::string& text, J pos) { return num2(name, text, "res/number_white.png", 16, 24, pos); }
J goldN(const std::string& name, const std::string& text, J pos) { return num2(name, text, "res/number_gold.png", 23, 36, pos); }
J smallN(const std::string& name, const std::string& text, J pos) { return num2(name, text, "res/number_small.png", 13, 18, pos); }
// Expects an array of children, whereas popupRoot takes one panel and wraps it itself. Callers
// here wrap a single panel with J::array.
J fullRoot(J children) {
  J root = w2("Layout", "root", J());
  root["size"] = J::array({"100%", "100%"});
  root["children"] = children;
  return root;
}
// Like panelWith, except that an empty title leaves the ribbon out. Passing false for close
// removes the corner button, and the popup then needs another way out among its children.
J centredPanel(const std::string& title, bool large, J children, bool close = true) {
  double w = large ? 440 : 420, h = large ? 560 : 320;
  J p = img2("Image_bg", large ? "UI_bg_tanchuang.png" : "UI_bg_tanchuang_xiao.png", J::array({"50%", "50%"}));
  J kids = J::array();
  if (!title.empty()) {
    J ribbon = img2("Image_biaoti", "UI_bg_biaoti.png", xy2(w / 2, h - 14));
    ribbon["children"] = J::array({img2("", title, xy2(170, 45))});
    kids.push_back(ribbon);
  }
  if (close) kids.push_back(btn2("Button_guanbi", "UI_anniu_guanbi_n.png", "UI_anniu_guanbi_p.png", "UI_anniu_guanbi_d.png", xy2(w - 26, h - 30)));
  for (auto& c : children) kids.push_back(c);
  p["children"] = kids;
  return p;
}
void write2(const std::string& name, J root, J timeline = J()) {
  J doc;
  doc["version"] = 1;
  doc["comment"] = "made by tools/assetgen (layouts.cpp); regenerate with make assets";
  doc["root"] = root;
  if (!timeline.is_null()) doc["timeline"] = timeline;
  reg().textFile("ui/" + name + ".json", doc.dump(1) + "\n", "layout", "layout of " + name + ".csb");
}
// Pinned to a corner of the visible area: the margins keep it there at any aspect.
J pin(J w, const char* h, double hx, const char* v, double vy) {
  w["margin"] = J{{h, hx}, {v, vy}};
  return w;
}

// Counters, gift panel and buttons that lie over the world map. It is a file of its own, apart
// from the map pages, and its widgets are held by margins to the screen's sides and not to a page.
void mapMenu() {
  J k = J::array();
  // Lives (top-left) with the countdown under it.
  J lives = btn2("Button_shengming", "UI_WorldMap_countbg.png", "UI_WorldMap_countbg.png", "UI_WorldMap_countbg.png", J());
  lives["children"] = J::array({img2("", "UI_WIN_xin.png", xy2(22, 25)), whiteN("AtlasLabel_shengmingshuzi", "5", xy2(88, 24))});
  k.push_back(pin(lives, "left", 10, "top", 80));
  J cd = img2("Image_shengmingdaojibg", "UI_WorldMap_countbg.png", J());
  // Two numbers scale width and height separately; the label inside shrinks with its parent.
  cd["scale"] = J::array({0.8, 0.7});
  cd["children"] = J::array({whiteN("AtlasLabel_shenmingdaoji", "0/0", xy2(75, 24))});
  k.push_back(pin(cd, "left", 25, "top", 128));
  // Coins and souls (top-right), icons where the flying rewards land.
  J coins = btn2("Button_jinbibg", "UI_WorldMap_countbg.png", "UI_WorldMap_countbg.png", "UI_WorldMap_countbg.png", J());
  coins["children"] = J::array({whiteN("AtlasLabel_jinbishuzi", "0", xy2(62, 24)), img2("Image_jinbi", "UI_WorldMap_jinbi.png", xy2(128, 24))});
  k.push_back(pin(coins, "right", 10, "top", 40));
  J souls = btn2("Button_jingyuan", "UI_WorldMap_countbg.png", "UI_WorldMap_countbg.png", "UI_WorldMap_countbg.png", J());
  souls["children"] = J::array({whiteN("AtlasLabel_jingyuanshuzi", "0", xy2(62, 24)), img2("Image_jingyuan", "UI_UP_jingyuan.png", xy2(128, 24))});
  k.push_back(pin(souls, "right", 10, "top", 128));
  // Free gift panel under the lives: the gift bubble, what the next claim gives, claims left.
  J panel = img2("Image_newshengzi", "UI_bg_gezi.png", J());
  J claim = btn2("Button_lingqu", "UI_WorldMap_paopao.png", "UI_WorldMap_paopao.png", "UI_WorldMap_paopao.png", xy2(50, 58));
  claim["scale"] = 0.75;
  claim["children"] = J::array({img2("", "UI_anniu_lingqu_icon.png", xy2(44, 44))});
  J coin = img2("Image_icon", "UI_WorldMap_jinbi.png", xy2(24, 20));
  coin["scale"] = 0.6;
  J left = img2("", "UI_Skill_dot_yellow.png", xy2(86, 86));
  left["children"] = J::array({smallN("AtlasLabel_shengshuzi", "5", xy2(15, 15))});
  // The claim button, the amount, the dot with the claims left and the caption are all children,
  // so pinning the panel moves them as one. The caption's y of -12 puts it under the panel's lower
  // edge.
  panel["children"] = J::array({claim, coin, smallN("AtlasLabel_daojushuzi", "100", xy2(62, 20)), left,
                                img2("Image_lingquzi", "UI_zi_lingqu.png", xy2(50, -12))});
  k.push_back(pin(panel, "left", 14, "top", 170));
  // Star rewards on the right.
  J stars = btn2("Button_XXJL", "UI_WorldMap_paopao.png", "UI_WorldMap_paopao.png", "UI_WorldMap_paopao.png", J());
  stars["children"] = J::array({img2("", "UI_anniu_xxjl.png", xy2(44, 44))});
  k.push_back(pin(stars, "right", 10, "top", 180));
  // Bubble buttons along the bottom: settings, bag, achievements, shop.
  struct B {
    const char* name;
    const char* icon;
    const char* iconName;
    double x;
  };
  for (const B& b : {B{"Button_paopao1", "UI_anniu_shezhi.png", "", 55}, B{"Button_paopao2", "UI_anniu_beibao.png", "Image_icon2", 190},
                     B{"Button_paopao3", "UI_anniu_chengjiu.png", "", 305}, B{"Button_paopao4", "UI_anniu_shangdian.png", "", 425}}) {
    J bb = btn2(b.name, "UI_WorldMap_paopao.png", "UI_WorldMap_paopao.png", "UI_WorldMap_paopao.png", J());
    bb["children"] = J::array({img2(b.iconName, b.icon, xy2(44, 44))});
    // x is the wanted centre, but a left margin measures to the button's edge, so half the width
    // is taken off: 55 gives a margin of 11 and 190 gives 146. The icon's place at (44, 44) rests
    // on the same half width. An empty iconName leaves that icon without a name.
    k.push_back(pin(bb, "left", b.x - 44, "bottom", 12));
  }
  write2("UI_WorldMap_UI", fullRoot(k));
}

// A strip in the middle of the screen with an icon and a text picture. Both are named, so either
// can be exchanged for another message.
void tips() {
  J panel = img2("Image_Tips", "UI_bg_tiao.png", J::array({"50%", "50%"}));
  panel["children"] = J::array({img2("Image_icon", "UI_WorldMap_jinbi.png", xy2(60, 50)),
                                img2("Image_zi", "UI_jinbibuzuzi.png", xy2(220, 50))});
  write2("UI_Tips", fullRoot(J::array({panel})));
}

void dialogue() {
  J box = img2("Image_bg", "UI_bg_duihua.png", J());
  // Anchored at the middle of its lower edge, so the bottom margin of 120 measures to that edge
  // whatever the height of the picture.
  box["anchor"] = J::array({0.5, 0});
  box["position"] = J::array({"50%", 0});
  box["margin"] = J{{"bottom", 120}};
  J monkey = img2("Image_houzi", "houzi_head.png", xy2(330, 140));
  monkey["scale"] = 0.8;
  box["children"] = J::array({monkey});
  write2("UI_DuiHua", fullRoot(J::array({box})));
}

void newSkill() {
  J root = img2("Image_root", "UI_bg_tanchuang_xiao.png", J::array({"50%", "50%"}));
  J glow = img2("Image_guang", "UI_bg_guang.png", xy2(210, 170));
  // The three ball icons lie on the same point in front of the glow, and the file hides none of
  // them, so choosing one is left to whoever shows the popup. Keep their positions equal.
  root["children"] = J::array({glow, img2("Image_icon_huang", "UI_huangqiu.png", xy2(210, 170)),
                               img2("Image_icon_lan", "UI_lanqiu.png", xy2(210, 170)),
                               img2("Image_icon_zi", "UI_ziqiu.png", xy2(210, 170)),
                               img2("Image_biaoti", "UI_zi_xinjineng.png", xy2(210, 40))});
  write2("UI_NEWSKILL", fullRoot(J::array({root})));
}

void daily() {
  J k = J::array();
  // icons and amounts belong together by index, one entry for each of the seven days; the loop
  // reads both at d - 1.
  const char* icons[] = {"UI_WorldMap_jinbi.png", "UI_UP_jingyuan.png", "UI_WorldMap_jinbi.png", "UI_daoju_xingxing.png",
                         "UI_UP_jingyuan.png", "UI_daoju_jiabushu.png", "UI_UP_jingyuan.png"};
  const char* amounts[] = {"100", "5", "300", "1", "10", "1", "25"};
  for (int d = 1; d <= 7; ++d) {
    // Two centred rows: days 1 to 4 at x = 70, 170, 270 and 370 with y = 400, days 5 to 7 at x =
    // 120, 220 and 320 with y = 250.
    double x = d <= 4 ? 70 + (d - 1) * 100 : 120 + (d - 5) * 100, y = d <= 4 ? 400 : 250;
    std::string n = std::to_string(d);
    J cell = img2("", "UI_bg_gezi.png", xy2(x, y));
    cell["children"] = J::array({img2("Image_icon_" + n, icons[d - 1], xy2(50, 56)),
                                 smallN("", amounts[d - 1], xy2(50, 22)),
                                 img2("", "UI_zi_tian.png", xy2(38, 122)), smallN("", n, xy2(74, 122)),
                                 img2("Image_duigou" + n, "UI_duigou.png", xy2(72, 30)),
                                 img2("Image_xuanzhong_" + n, "UI_xuanzhong.png", xy2(50, 54))});
    // Index 5 is the last entry of the list above, the Image_xuanzhong_ picture. Adding a child
    // before it moves the scale to the wrong widget.
    cell["children"][5]["scale"] = 0.85;
    k.push_back(cell);
  }
  k.push_back(cap2("Button_lingqu", "UI_anniu_green", "UI_zi_lingqu.png", xy2(220, 100), 220, 84));
  write2("UI_MeiRiDengLu", fullRoot(J::array({centredPanel("UI_zi_meiri.png", true, k)})));
}

// Built without the corner button, which leaves Button_lingqu as the only button of the popup. Two
// rewards stand side by side, each with its number 50 below the icon.
void mission() {
  J k = J::array();
  k.push_back(img2("Image_renwuwanchengzi", "UI_zi_renwu.png", xy2(220, 460)));
  k.push_back(goldN("AtlasLabel_wanchengshuzi", "1", xy2(220, 400)));
  k.push_back(img2("Image_jinbidaoju", "UI_WorldMap_jinbi.png", xy2(140, 300)));
  k.push_back(whiteN("AtlasLabel_daoju1_shuzi", "300", xy2(140, 250)));
  k.push_back(img2("Image_jingyuandaoju", "UI_UP_jingyuan.png", xy2(300, 300)));
  k.push_back(whiteN("AtlasLabel_daoju2_shuzi", "10", xy2(300, 250)));
  k.push_back(cap2("Button_lingqu", "UI_anniu_green", "UI_zi_lingqu.png", xy2(220, 110), 220, 84));
  write2("UI_RWJL", fullRoot(J::array({centredPanel("UI_zi_renwu.png", true, k, false)})));
}

void starRewards() {
  J k = J::array();
  for (int r = 1; r <= 5; ++r) {
    std::string n = std::to_string(r);
    // Five rows, 92 apart: y = 470, 378, 286, 194 and 102.
    double y = 470 - (r - 1) * 92;
    J row = btn2("Button_jianglibg" + n, "UI_bg_tiao.png", "UI_bg_tiao.png", "UI_bg_tiao.png", xy2(220, y));
    // Undoes the zoom that btn2 turned on. Otherwise a press on the row would swell the whole
    // strip, with the claim button inside it.
    row["pressedZoom"] = false;
    row["scale"] = J::array({1.0, 0.9});
    row["children"] = J::array({img2("Image_haichazi" + n, "UI_zi_haicha.png", xy2(90, 50)),
                                img2("Image_xing" + n, "UI_WorldMap_xing.png", xy2(176, 50)),
                                smallN("AtlasLabel_xingshuzi" + n, "60", xy2(206, 50)),
                                img2("Image_icon" + n, r == 1 ? "UI_WorldMap_jinbi.png" : "UI_UP_jingyuan.png", xy2(262, 50)),
                                cap2("Button_lingqu" + n, "UI_anniu_green_s", "UI_zi_lingqu.png", xy2(330, 50), 150, 64)});
    // Index 4 is the claim button, last in the list above. It is a full 150 × 64 button scaled
    // down to fit the strip, so its caption shrinks with it.
    row["children"][4]["scale"] = 0.6;
    k.push_back(row);
  }
  write2("UI_XXJL", fullRoot(J::array({centredPanel("UI_zi_xingxing.png", true, k)})));
}

void achievements() {
  J k = J::array();
  // The two arrays run in parallel, and the index also numbers the share buttons, i + 1. A new
  // entry goes to the same place in both, and the loop count of 6 must follow.
  const char* icons[] = {"UI_FX_sanxingdaren.png", "UI_FX_yibudengtian.png", "UI_FX_zuihouyibu.png", "UI_FX_lianjiwang.png",
                         "UI_FX_tiaoshuiwangzi.png", "UI_FX_qianliqiu.png"};
  const char* titles[] = {"UI_FX_sanxingdarenzi.png", "UI_FX_yibudengtianzi.png", "UI_FX_zuihouyibuzi.png",
                          "UI_FX_lianjiwangzi.png", "UI_FX_tiaoshuiwangzizi.png", "UI_FX_qianliqiuzi.png"};
  for (int i = 0; i < 6; ++i) {
    double y = 478 - i * 78;
    J row = img2("", "UI_bg_tiao.png", xy2(220, y));
    // Flattens the strip to 0.8 of its height, and its children inherit that. Their vertical scale
    // is raised to make up for it: the icon's 0.75 * 0.8 = 0.6 equals its horizontal 0.6, and the
    // title's 0.725 * 0.8 = 0.58 likewise. A change to 0.8 means new vertical scales for all three
    // children.
    row["scale"] = J::array({1.0, 0.8});
    J icon = img2("", icons[i], xy2(50, 50));
    icon["scale"] = J::array({0.6, 0.75});
    J title = img2("", titles[i], xy2(180, 50));
    title["scale"] = J::array({0.58, 0.725});
    J share = cap2("Button_fenxiang" + std::to_string(i + 1), "UI_anniu_orange_s", "UI_zi_fenxiang.png", xy2(320, 50), 150, 64);
    share["scale"] = J::array({0.6, 0.75});
    row["children"] = J::array({icon, title, share});
    k.push_back(row);
  }
  write2("UI_newCJ", fullRoot(J::array({centredPanel("UI_zi_chengjiu.png", true, k)})));
}

void shop() {
  J k = J::array();
  // The tabs are Button_jinbianniu and Button_shengming. The buy buttons of the rows below differ
  // from the first by a final digit only, so names have to be compared in full.
  k.push_back(cap2("Button_jinbianniu", "UI_anniu_tab", "UI_zi_jinbi.png", xy2(140, 476), 150, 64));
  k.push_back(cap2("Button_shengming", "UI_anniu_tab", "UI_zi_shengming.png", xy2(300, 476), 150, 64));
  k.push_back(img2("Image_jiantou", "guide_arrow.png", xy2(140, 436)));
  // Index 2 is the arrow pushed just before, after the two tabs; turning it by 180 degrees makes
  // one picture serve the other direction. It starts under the first tab, at x = 140.
  k[2]["rotation"] = 180;
  J counters = img2("", "UI_WorldMap_countbg.png", xy2(130, 60));
  counters["children"] = J::array({whiteN("AtlasLabel_jinbishuzi", "0", xy2(62, 24)), img2("Image_jinbi", "UI_WorldMap_jinbi.png", xy2(128, 24))});
  J counters2 = img2("", "UI_WorldMap_countbg.png", xy2(310, 60));
  counters2["children"] = J::array({whiteN("AtlasLabel_jingyuanshuzi", "0", xy2(62, 24)), img2("", "UI_UP_jingyuan.png", xy2(128, 24))});
  k.push_back(counters);
  k.push_back(counters2);
  // Three pages side by side: a welcome page, coins, lives (the shop scrolls to 50 % and 100 %).
  J sv = w2("ScrollView", "ScrollView_huadong", xy2(20, 100));
  sv["size"] = J::array({400, 320});
  // Three pages of 400 in a window of 400 leave 800 to scroll, so 50 percent brings the page from
  // 400 to 800 into view and 100 percent the last one. A further page would change these
  // percentages.
  sv["innerSize"] = J::array({1200, 320});
  sv["direction"] = "horizontal";
  J pages = J::array();
  pages.push_back(img2("", "UI_bg_guang.png", xy2(200, 160)));
  const char* coinAmt[] = {"1000", "2200", "5000"};
  const char* lifeAmt[] = {"5", "15", "40"};
  // One price list for both pages: row i costs the same for coins and for lives.
  const char* price[] = {"50", "100", "300"};
  for (int i = 0; i < 3; ++i) {
    std::string n = std::to_string(i + 1);
    for (int pg = 0; pg < 2; ++pg) {
      // pg 0 is the coin page with its centre at 600, pg 1 the lives page with its centre at 1000;
      // the first 400 belong to the welcome page. The rows lie at y = 270, 170 and 70.
      double x = 400 + pg * 400 + 200, y = 270 - i * 100;
      J row = img2("", "UI_bg_tiao.png", xy2(x, y));
      row["scale"] = J::array({1.0, 0.9});
      J icon = img2(pg ? "Image_shengmingicon" + n : "Image_jinbi_icon" + n, pg ? "UI_WIN_xin.png" : "UI_WorldMap_jinbi.png", xy2(50, 50));
      J amount = whiteN("", pg ? lifeAmt[i] : coinAmt[i], xy2(130, 50));
      J buy = btn2(pg ? "Button_shengminganniu" + n : "Button_jinbianniu" + n, "UI_anniu_green_s_n.png", "UI_anniu_green_s_p.png",
                   "UI_anniu_green_s_d.png", xy2(300, 50));
      buy["scale"] = 0.8;
      buy["children"] = J::array({img2("", "UI_UP_jingyuan.png", xy2(36, 34)), whiteN("", price[i], xy2(96, 34))});
      row["children"] = J::array({icon, amount, buy});
      pages.push_back(row);
    }
  }
  sv["children"] = pages;
  k.push_back(sv);
  write2("UI_Shop", fullRoot(J::array({centredPanel("UI_zi_shangdian.png", true, k)})));
}

void bag() {
  J k = J::array();
  for (int i = 0; i < 9; ++i) {
    std::string n = std::to_string(i + 1);
    // Fills three columns row by row; i / 3 is a whole-number division. Slot 6 has i = 5, so
    // column 2 and row 1, which gives (340, 310).
    J slot = btn2("Button_gezi" + n, "UI_bg_gezi.png", "UI_bg_gezi.png", "UI_bg_gezi.png", xy2(100 + (i % 3) * 120, 440 - (i / 3) * 130));
    // Slots start disabled, so an empty one does not react; a slot has to be enabled when
    // something is put in it.
    slot["enabled"] = false;
    k.push_back(slot);
  }
  write2("UI_BB", fullRoot(J::array({centredPanel("UI_zi_beibao.png", true, k)})));
}

// Registers two files: the large panel with an inner frame and a confirm button, and the speech
// bubble with the monkey, which has no panel around it.
void tutorialPanels() {
  // The panel that holds the animated explanations, and the talking monkey.
  J kuang = img2("Image_kuang", "UI_bg_tanchuang_xiao.png", xy2(210, 200));
  J p = centredPanel("UI_zi_jiaoxue.png", true, J::array({kuang, cap2("Button_anniu", "UI_anniu_green", "UI_zi_queding.png", xy2(220, 90), 220, 84)}));
  write2("UI_JiaoXue", fullRoot(J::array({p})));
  J bubble = img2("Image_duihuabg", "UI_bg_duihua.png", J());
  bubble["anchor"] = J::array({0.5, 0});
  bubble["position"] = J::array({"50%", 0});
  bubble["margin"] = J{{"bottom", 160}};
  // Three text pictures on the same point, all visible in the file; the choice between them is
  // made by name.
  bubble["children"] = J::array({img2("Image_jiaoxuezi", "UI_zi_jiaoxue_1.png", xy2(186, 66)),
                                 img2("Image_renwuwancheng", "UI_zi_jiaoxue_2.png", xy2(186, 66)),
                                 img2("Image_yaoshi", "UI_zi_jiaoxue_3.png", xy2(186, 66))});
  J monkey = img2("Image_houzi", "houzi_head.png", J());
  monkey["margin"] = J{{"left", 20}, {"bottom", 250}};
  write2("UI_JiaoXue1", fullRoot(J::array({bubble, monkey})));
}

// A looping demonstration for the tutorial panels ("guide_act", 2 s): a picture bobs while a
// second one moves across, and a caption stays under them.
void demo(const std::string& name, const std::string& a, const std::string& b, const std::string& caption) {
  J root = w2("Layout", "root", J());
  // The same 420 × 320 that centredPanel uses for the small background, which is the picture
  // inside Image_kuang, so a demonstration fits that frame.
  root["size"] = J::array({420, 320});
  J ia = img2("Image_a", a, xy2(140, 190));
  J ib = img2("Image_b", b, xy2(290, 190));
  root["children"] = J::array({ia, ib, img2("", caption, xy2(210, 60))});
  J tl;
  tl["fps"] = 60;
  // 120 frames at 60 per second make the 2 s. The first picture ends on the value it started with,
  // so the loop has no visible jump there.
  tl["animations"] = J::array({J{{"name", "guide_act"}, {"start", 0}, {"end", 120}}});
  tl["tracks"] = J::array(
      {J{{"target", "Image_a"},
         {"position", J::array({J{{"frame", 0}, {"value", xy2(140, 190)}, {"ease", "sineInOut"}},
                                J{{"frame", 60}, {"value", xy2(140, 210)}, {"ease", "sineInOut"}},
                                J{{"frame", 120}, {"value", xy2(140, 190)}}})}},
       J{{"target", "Image_b"},
         {"position", J::array({J{{"frame", 0}, {"value", xy2(250, 190)}, {"ease", "backOut"}},
                                J{{"frame", 50}, {"value", xy2(320, 190)}, {"ease", "hold"}},
                                J{{"frame", 120}, {"value", xy2(320, 190)}}})},
         {"opacity", J::array({J{{"frame", 0}, {"value", 255}}, J{{"frame", 90}, {"value", 255}},
                               J{{"frame", 120}, {"value", 0}}})}}});
  write2(name, root, tl);
}

// Places the pictures at their state for frame 0 and lets the tracks move them. Positions in
// percent keep the scene together on any screen; values such as 150% or -20% wait outside the
// picture until their entrance.
void story() {
  // The opening story, timeline "act" (10 s): a sunny island, the black ball takes the stars
  // under a storm cloud, the red ball sets off.
  J k = J::array();
  J bg = img2("Image_bg", "CG_bg_1.png", J::array({"50%", "60%"}));
  k.push_back(bg);
  k.push_back(img2("Image_green1", "CG_ball_green_1.png", J::array({"30%", "52%"})));
  k.push_back(img2("Image_green2", "CG_ball_green_2.png", J::array({"70%", "52%"})));
  k.push_back(img2("Image_star", "CG_star.png", J::array({"50%", "70%"})));
  k.push_back(img2("Image_cloud", "CG_cloud_dark.png", J::array({"150%", "80%"})));
  k.push_back(img2("Image_black", "CG_ball_black.png", J::array({"150%", "68%"})));
  k.push_back(img2("Image_red", "CG_ball_red.png", J::array({"50%", "-20%"})));
  J box = img2("Image_kuang", "CG_kuang.png", J::array({"50%", "22%"}));
  box["children"] = J::array({img2("Image_text1", "CG_text_1.png", xy2(220, 72)), img2("Image_text2", "CG_text_2.png", xy2(220, 72)),
                              img2("Image_text3", "CG_text_3.png", xy2(220, 72))});
  // Matches the first keys of the text tracks, so the right text already stands there before the
  // timeline runs. The indices follow the order of the list above.
  box["children"][1]["visible"] = false;
  box["children"][2]["visible"] = false;
  k.push_back(box);
  J tl;
  tl["fps"] = 60;
  tl["animations"] = J::array({J{{"name", "act"}, {"start", 0}, {"end", 600}}});
  // Each key carries the easing for the way to the next one, so the last key's value does not
  // matter. "hold" keeps a picture still until its next key, where the movement starts.
  auto key = [](int f, J v, const char* ease = "linear") { return J{{"frame", f}, {"value", v}, {"ease", ease}}; };
  // Times are frames at 60 per second. The cloud arrives between 120 and 180 and the black ball
  // between 130 and 180. The star leaves from 180 and the ball from 190, both until 260, so these
  // keys must shift together. The red ball comes up from 330, just before the third text at 340.
  // One text goes off in the same frame as the next comes on, 170 and 340. Image_green2 has no
  // track and stays still.
  tl["tracks"] = J::array(
      {J{{"target", "Image_green1"},
         {"position", J::array({key(0, J::array({"30%", "52%"}), "sineInOut"), key(30, J::array({"30%", "55%"}), "sineInOut"),
                                key(60, J::array({"30%", "52%"}), "sineInOut"), key(90, J::array({"30%", "55%"}), "sineInOut"),
                                key(120, J::array({"30%", "52%"}))})}},
       J{{"target", "Image_star"},
         {"position", J::array({key(0, J::array({"50%", "70%"}), "hold"), key(180, J::array({"50%", "70%"}), "sineIn"),
                                key(260, J::array({"130%", "90%"}))})},
         {"rotation", J::array({key(180, 0), key(260, 360)})}},
       J{{"target", "Image_cloud"},
         {"position", J::array({key(0, J::array({"150%", "80%"}), "hold"), key(120, J::array({"150%", "80%"}), "sineOut"),
                                key(180, J::array({"60%", "80%"}), "hold"), key(300, J::array({"60%", "80%"}), "sineIn"),
                                key(360, J::array({"-60%", "80%"}))})}},
       J{{"target", "Image_black"},
         {"position", J::array({key(0, J::array({"150%", "68%"}), "hold"), key(130, J::array({"150%", "68%"}), "backOut"),
                                key(180, J::array({"62%", "68%"}), "hold"), key(190, J::array({"62%", "68%"}), "sineIn"),
                                key(260, J::array({"140%", "88%"}))})}},
       J{{"target", "Image_red"},
         {"position", J::array({key(0, J::array({"50%", "-20%"}), "hold"), key(330, J::array({"50%", "-20%"}), "backOut"),
                                key(390, J::array({"50%", "50%"}), "sineInOut"), key(450, J::array({"50%", "53%"}), "sineInOut"),
                                key(510, J::array({"50%", "50%"}))})}},
       J{{"target", "Image_text1"}, {"visible", J::array({key(0, true), key(170, false)})}},
       J{{"target", "Image_text2"}, {"visible", J::array({key(0, false), key(170, true), key(340, false)})}},
       J{{"target", "Image_text3"}, {"visible", J::array({key(0, false), key(340, true)})}}});
  J root = fullRoot(k);
  // The same colour as pal::sky, 0x8fd8ff, written as bytes: 143, 216, 255. It fills what the
  // pictures leave free; change both together.
  root["backgroundColor"] = J::array({143, 216, 255});
  write2("CG", root, tl);
}
}  // namespace

// Registers the second set of layouts. The arguments of demo are the layout's name, the picture
// that bobs, the picture that moves across and the caption, so a further demonstration needs only
// another line here, plus its pictures.
void layouts2() {
  mapMenu();
  tips();
  dialogue();
  newSkill();
  daily();
  mission();
  starRewards();
  achievements();
  shop();
  bag();
  tutorialPanels();
  demo("UI_DH_tanqiu", "UI_WorldMap_juese.png", "guide_arrow.png", "UI_zi_dh_tanqiu.png");
  demo("UI_DH_gengan", "UI_WorldMap_juese1.png", "yellow_wave.png", "UI_zi_dh_gengan.png");
  demo("UI_DH_suogan", "UI_WorldMap_juese2.png", "hit_light.png", "UI_zi_dh_suogan.png");
  demo("UI_DH_dinggan", "UI_WorldMap_juese3.png", "hammer_efct_act_0.png", "UI_zi_dh_dinggan.png");
  demo("UI_DH_bushu", "UI_daoju_jiabushu.png", "UI_zi_shengyu.png", "UI_zi_dh_bushu.png");
  demo("UI_DH_qingchu", "UI_daoju_xingxing.png", "ball_green_crush_2.png", "UI_zi_dh_qingchu.png");
  demo("UI_DH_heiqiu", "UI_WorldMap_juese.png", "ball_black.png", "UI_zi_dh_heiqiu.png");
  demo("UI_DH_yidong", "UI_daoju_shouqiu.png", "UI_WorldMap_juese.png", "UI_zi_dh_yidong.png");
  demo("UI_DH_yuanqiu", "ball_brown.png", "scanrange_2.png", "UI_zi_dh_yuanqiu.png");
  demo("UI_DH_shanqiu", "ball_pink.png", "scanrange_1.png", "UI_zi_dh_shanqiu.png");
  story();
}

}  // namespace ag
