// Particle files (Particle-Designer property lists), each tuned to look like its name.
#include <map>
#include <sstream>

#include "art.h"

namespace ag {

namespace {
// Turns sets of emitter numbers into property-list text and hands them to the shared registry,
// along with the names of assets that are not drawn here. An emitter starts as a P holding a full
// table of defaults; chained setters overwrite the entries that matter, then plist() turns the
// table and the texture name into text. Registration takes that text at once, so an emitter must
// be finished before it is added, and a later change to it is not seen. The name list at the end
// passes only a kind, a name and a description for an entry, with no content.
struct P {
  // Keyed by the property names exactly as they appear in the output, so a misspelt key becomes an
  // extra entry instead of raising an error.
  std::map<std::string, double> v;
  // Bare file name without a folder. Each emitter below names a picture that artPictures registers
  // in the same folder as the plist, such as maps/can_star.png for maps/can_star.plist.
  std::string texture;
  // A key that no setter touches still reaches the file with its value from here. 770 and 771 are
  // OpenGL's source alpha and one minus source alpha, which is ordinary transparency; a duration
  // of -1 means emission without an end. Alpha runs from 1 to 0 and size from 16 to 8, so an
  // untouched emitter fades and shrinks.
  P() {
    // Defaults of a gravity emitter.
    v = {{"angle", 90},
         {"angleVariance", 0},
         {"blendFuncDestination", 771},
         {"blendFuncSource", 770},
         {"duration", -1},
         {"emitterType", 0},
         {"finishColorAlpha", 0},
         {"finishColorBlue", 1},
         {"finishColorGreen", 1},
         {"finishColorRed", 1},
         {"finishColorVarianceAlpha", 0},
         {"finishColorVarianceBlue", 0},
         {"finishColorVarianceGreen", 0},
         {"finishColorVarianceRed", 0},
         {"finishParticleSize", 8},
         {"finishParticleSizeVariance", 0},
         {"gravityx", 0},
         {"gravityy", 0},
         {"maxParticles", 50},
         {"maxRadius", 0},
         {"maxRadiusVariance", 0},
         {"minRadius", 0},
         {"minRadiusVariance", 0},
         {"particleLifespan", 1},
         {"particleLifespanVariance", 0},
         {"radialAccelVariance", 0},
         {"radialAcceleration", 0},
         {"rotatePerSecond", 0},
         {"rotatePerSecondVariance", 0},
         {"rotationEnd", 0},
         {"rotationEndVariance", 0},
         {"rotationStart", 0},
         {"rotationStartVariance", 0},
         {"sourcePositionVariancex", 0},
         {"sourcePositionVariancey", 0},
         {"sourcePositionx", 0},
         {"sourcePositiony", 0},
         {"speed", 100},
         {"speedVariance", 0},
         {"startColorAlpha", 1},
         {"startColorBlue", 1},
         {"startColorGreen", 1},
         {"startColorRed", 1},
         {"startColorVarianceAlpha", 0},
         {"startColorVarianceBlue", 0},
         {"startColorVarianceGreen", 0},
         {"startColorVarianceRed", 0},
         {"startParticleSize", 16},
         {"startParticleSizeVariance", 0},
         {"tangentialAccelVariance", 0},
         {"tangentialAcceleration", 0}};
  }
  // Overwrites a default or inserts a new key; with repeated calls the last value wins. Returning
  // the object itself is what allows the long chains below.
  P& set(const std::string& k, double x) {
    v[k] = x;
    return *this;
  }
  // Channels run from 0 to 1. The matching variance keys are left alone, so a random tint has to
  // be set separately, as the fireworks do.
  P& start(double r, double g, double b, double a) {
    v["startColorRed"] = r;
    v["startColorGreen"] = g;
    v["startColorBlue"] = b;
    v["startColorAlpha"] = a;
    return *this;
  }
  P& finish(double r, double g, double b, double a) {
    v["finishColorRed"] = r;
    v["finishColorGreen"] = g;
    v["finishColorBlue"] = b;
    v["finishColorAlpha"] = a;
    return *this;
  }
  // Works in two passes: first it formats each value into a line keyed by property name, then it
  // writes the sorted result. The same settings therefore give the same text whatever order the
  // setters ran in.
  std::string plist() const {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n";
    // A second sorted map lets textureFileName, which is text and not in the number table, fall
    // into its alphabetical place among the numeric keys.
    std::map<std::string, std::string> all;
    for (auto& [k, x] : v) {
      char b[64];
      // Counts, the emitter type and the two blend factors are whole numbers and get an integer
      // tag. The prefix test matches both blendFuncSource and blendFuncDestination. int() drops
      // any fraction, so 36.9 particles would be written as 36.
      bool integer = k == "maxParticles" || k == "emitterType" || k.rfind("blendFunc", 0) == 0;
      if (integer)
        std::snprintf(b, sizeof b, "    <integer>%d</integer>", int(x));
      else
        std::snprintf(b, sizeof b, "    <real>%g</real>", x);
      // The 64-byte buffer is reused for each key, so its text is copied into the map here. The
      // longest %g result is 13 characters, which with indent and tags takes about 30.
      all[k] = b;
    }
    // The name goes in without XML escaping, so it must not contain characters such as an
    // ampersand or a less-than sign.
    all["textureFileName"] = "    <string>" + texture + "</string>";
    for (auto& [k, line] : all) o << "    <key>" << k << "</key>\n" << line << "\n";
    o << "</dict>\n</plist>\n";
    return o.str();
  }
};
}  // namespace

// Each block fills a fresh P, so no setting leaks from one effect into the next. A destination
// blend factor of 1 adds light to what is behind, which suits glows and sparks; the leaves and
// bubbles keep the default because adding would wash out their own colours.
void artParticles() {
  Registry& r = reg();
  auto add = [&](const std::string& path, const P& p, const std::string& use) { r.textFile(path, p.plist(), "particle", use); };

  P wind;  // puffs of air carried along the wind box; the blower sets gravity per direction
  wind.texture = "blowe_wind.png";
  // Speed and gravity both point left here. Over the mean life of 1.1 a puff covers 30 * 1.1 + 0.5
  // * 100 * 1.1 * 1.1, about 94 units.
  wind.set("maxParticles", 36).set("angle", 180).set("angleVariance", 10).set("speed", 30).set("speedVariance", 10)
      .set("gravityx", -100).set("particleLifespan", 1.1).set("particleLifespanVariance", 0.3)
      .set("sourcePositionVariancex", 30).set("sourcePositionVariancey", 20).set("startParticleSize", 22)
      .set("startParticleSizeVariance", 6).set("finishParticleSize", 10).set("blendFuncDestination", 1);
  wind.start(1, 1, 1, 0.75).finish(0.85, 0.95, 1, 0);
  add("maps/blowe_wind.plist", wind, "wind of a blower (gravity set by the blower's direction)");

  P drop;  // golden trail behind a drop flying to the HUD
  drop.texture = "drop_streak.png";
  // emissionRate is not among the defaults, so only emitters that set it carry the key. At 90 a
  // second and a longest life of 0.6, about 54 particles would be alive, under the cap of 80.
  drop.set("maxParticles", 80).set("emissionRate", 90).set("angleVariance", 360).set("speed", 12)
      .set("speedVariance", 6).set("particleLifespan", 0.45).set("particleLifespanVariance", 0.15)
      .set("startParticleSize", 26).set("startParticleSizeVariance", 6).set("finishParticleSize", 4)
      .set("blendFuncDestination", 1);
  drop.start(1, 0.92, 0.55, 1).finish(1, 0.7, 0.2, 0);
  add("maps/drop_streak.plist", drop, "trail of a drop flying into its button");

  P blue;  // blue sparkles
  blue.texture = "blue_ptc.png";
  // No duration is set, so the default of -1 stays and the sparkles keep coming. The angle
  // variance of 360 spreads them in all directions.
  blue.set("maxParticles", 40).set("angleVariance", 360).set("speed", 60).set("speedVariance", 30)
      .set("particleLifespan", 0.6).set("particleLifespanVariance", 0.2).set("startParticleSize", 20)
      .set("startParticleSizeVariance", 6).set("finishParticleSize", 2).set("blendFuncDestination", 1);
  blue.start(0.55, 0.85, 1, 1).finish(0.3, 0.5, 1, 0);
  add("maps/blue_ptc.plist", blue, "blue sparkles (particle template)");

  P task;  // star trail of a counted target ball
  task.texture = "can_star.png";
  // At 80 a second and a longest life of 0.5, about 40 stars are alive, under the cap of 60. Each
  // one turns from 0 to somewhere between 90 and 270 degrees.
  task.set("maxParticles", 60).set("emissionRate", 80).set("angleVariance", 360).set("speed", 25)
      .set("speedVariance", 10).set("particleLifespan", 0.4).set("particleLifespanVariance", 0.1)
      .set("startParticleSize", 20).set("startParticleSizeVariance", 4).set("finishParticleSize", 6)
      .set("rotationEnd", 180).set("rotationEndVariance", 90).set("blendFuncDestination", 1);
  task.start(1, 0.95, 0.5, 1).finish(1, 0.8, 0.3, 0);
  add("maps/lvqiu.plist", task, "task particle flying to the goal icon");

  P can;  // stars jumping out of a can
  can.texture = "can_star.png";
  // A short burst upwards. At mean speed a star shot straight up peaks after 240 / 520, about 0.46
  // seconds, some 55 units high, and is already falling when its life of 0.7 ends.
  can.set("maxParticles", 30).set("duration", 0.2).set("angle", 90).set("angleVariance", 45).set("speed", 240)
      .set("speedVariance", 60).set("gravityy", -520).set("particleLifespan", 0.7).set("particleLifespanVariance", 0.2)
      .set("sourcePositionVariancex", 20).set("startParticleSize", 22).set("startParticleSizeVariance", 6)
      .set("finishParticleSize", 10).set("rotationEnd", 360).set("rotationEndVariance", 180)
      .set("blendFuncDestination", 1);
  can.start(1, 0.95, 0.45, 1).finish(1, 0.85, 0.3, 0);
  add("maps/can_star.plist", can, "stars from a settlement can when a ball lands");

  P win;  // sparkle where a win star lands
  win.texture = "shenglijiamian_xingji_01_1.png";
  // A burst of 0.15 seconds in all directions without gravity, so the sparkles fly straight out
  // while shrinking from 22 to 2.
  win.set("maxParticles", 40).set("duration", 0.15).set("angleVariance", 360).set("speed", 160)
      .set("speedVariance", 50).set("particleLifespan", 0.5).set("particleLifespanVariance", 0.15)
      .set("startParticleSize", 22).set("startParticleSizeVariance", 6).set("finishParticleSize", 2)
      .set("rotationEnd", 270).set("rotationEndVariance", 90).set("blendFuncDestination", 1);
  win.start(1, 0.98, 0.7, 1).finish(1, 0.8, 0.3, 0);
  add("maps/shenglijiamian_xingji_01_1.plist", win, "sparkle of a win star landing");

  P fire;  // fireworks over a page's flag
  fire.texture = "lihua.png";
  // A variance of 180 around the default angle of 90 already covers the full circle. The colour
  // variance of 0.5 gives each spark its own tint: around the start colour, green spans 0.25 to
  // 1.25 and blue 0 to 1 before any clamping.
  fire.set("maxParticles", 140).set("duration", 0.3).set("angleVariance", 180).set("speed", 230)
      .set("speedVariance", 70).set("gravityy", -180).set("particleLifespan", 1.1).set("particleLifespanVariance", 0.3)
      .set("startParticleSize", 16).set("startParticleSizeVariance", 6).set("finishParticleSize", 4)
      .set("startColorVarianceRed", 0.5).set("startColorVarianceGreen", 0.5).set("startColorVarianceBlue", 0.5)
      .set("blendFuncDestination", 1);
  fire.start(1, 0.75, 0.5, 1).finish(1, 1, 0.6, 0);
  add("Levels/lihua.plist", fire, "fireworks of a finished page");

  P leaf;  // leaves shaken down by the monkey
  leaf.texture = "leaf.png";
  // Angle 270 and negative gravity both point down. A leaf falls about 60 * 1.5 + 0.5 * 120 * 1.5
  // * 1.5 = 225 units in its mean life. The start rotation varies by 180 so the leaves do not all
  // begin at the same tilt.
  leaf.set("maxParticles", 14).set("duration", 0.6).set("angle", 270).set("angleVariance", 40).set("speed", 60)
      .set("speedVariance", 30).set("gravityy", -120).set("particleLifespan", 1.5).set("particleLifespanVariance", 0.3)
      .set("sourcePositionVariancex", 40).set("startParticleSize", 22).set("startParticleSizeVariance", 6)
      .set("finishParticleSize", 18).set("rotationStartVariance", 180).set("rotationEnd", 360)
      .set("rotationEndVariance", 180);
  leaf.start(1, 1, 1, 1).finish(1, 1, 1, 0);
  add("Levels/leaf.plist", leaf, "leaves falling in the level entry popup");

  P bubbles;  // bubbles rising behind a popup as it enters
  bubbles.texture = "beibaoqipao.png";
  // The source variance of 220 to either side makes a band 440 wide. Unlike the other emitters,
  // this one grows its particles, from 30 to 40.
  bubbles.set("maxParticles", 40).set("duration", 1.0).set("angle", 90).set("angleVariance", 15).set("speed", 280)
      .set("speedVariance", 80).set("particleLifespan", 1.8).set("particleLifespanVariance", 0.4)
      .set("sourcePositionVariancex", 220).set("startParticleSize", 30).set("startParticleSizeVariance", 14)
      .set("finishParticleSize", 40).set("finishParticleSizeVariance", 10);
  bubbles.start(1, 1, 1, 0.9).finish(1, 1, 1, 0);
  add("star/beibaoqipao.plist", bubbles, "bubbles behind a popup's timeline entry");
}

void listOtherNames() {
  Registry& r = reg();
  // Sounds (tools/sfx).
  r.name("sound", "audio/main_bg.ogg", "background track (looping)");
  // The position in this list appears in the description, so inserting a name shifts the numbers
  // of those after it: hammer_hit is sound effect 13.
  const char* fx[] = {"can_score_500", "can_score_1000", "can_score_2000", "collision_0", "collision_1", "collision_2",
                      "collision_3", "defeat", "fall_water", "game_pull", "get_coins", "get_gift", "get_star",
                      "hammer_hit", "haolihai", "hole", "ice", "oyeah", "pull_done", "ready_to_pull", "red_black_out",
                      "score_1000", "select_skill", "task_done", "task_one", "upgrade_success", "wao", "win",
                      "win_star_fall"};
  // The bound repeats the length of the list above, so both must change together when a sound is
  // added or removed.
  for (int i = 0; i < 29; ++i) r.name("sound", std::string("audio/") + fx[i] + ".ogg", "sound effect " + std::to_string(i));
  // Shaders (committed by hand).
  r.name("shader", "shaders/arrow_fade.fsh", "aim arrow: brightens and fades with the uniform power");
  r.name("shader", "shaders/ball_light.fsh", "cue ball highlight");
  r.name("shader", "shaders/map_blue_mask.fsh", "blue tint over distant map pages");
  // Fonts (copied from Debian packages).
  r.name("font", "fontsMarker_Felt.ttf", "story dialogue and bag tooltip labels");
  r.name("font", "fonts/Marker Felt.ttf", "claim countdown label of the map menu");
  r.name("font", "fonts/Comfortaa-Bold.ttf", "display font of the generated pictures");
  r.name("font", "fonts/wqy-microhei.ttc", "font for the Chinese texts (Chinese and Latin)");
  // Text keys.
  r.name("text_key", "new_player_gift_title", "claim countdown (format with minutes and seconds)");
  for (const char* k : {"bag_coin", "bag_soul", "bag_prop_line", "bag_prop_hammer", "bag_prop_hand", "bag_prop_add",
                        "bag_potion_yellow", "bag_potion_blue", "bag_potion_purple"})
    r.name("text_key", k, "bag item description");
  // The upper bound is included, giving eleven keys, from 0 to 10.
  for (int i = 0; i <= 10; ++i)
    r.name("text_key", "dialogue_let_me_denfence_" + std::to_string(i), "story dialogue after a finished page");
  // Made later by other tools.
  for (const char* a : {"animation/houzi_fuhuo.ExportJson", "animation/tanqiu.ExportJson",
                        "animation/tianmishiguang/tianmishiguang.ExportJson", "animation/xuanguantishi.ExportJson",
                        "animation/kaishiyouxi_texiao/kaishiyouxi_texiao.csb"})
    r.name("later", a, "skeletal animation");
  for (const char* l : {"CG.csb", "UI_BB.csb", "UI_DH_bushu.csb", "UI_DH_dinggan.csb", "UI_DH_gengan.csb",
                        "UI_DH_heiqiu.csb", "UI_DH_qingchu.csb", "UI_DH_shanqiu.csb", "UI_DH_suogan.csb",
                        "UI_DH_tanqiu.csb", "UI_DH_yidong.csb", "UI_DH_yuanqiu.csb", "UI_DuiHua.csb", "UI_FuHuo.csb",
                        "UI_JiaoXue.csb", "UI_JiaoXue1.csb", "UI_Lose.csb", "UI_MeiRiDengLu.csb", "UI_MuBiao.csb",
                        "UI_NEWSKILL.csb", "UI_Play.csb", "UI_RWJL.csb", "UI_Set.csb", "UI_SetOut.csb", "UI_Shop.csb",
                        "UI_Tips.csb", "UI_WIN.csb", "UI_WorldMap.csb", "UI_WorldMap_UI.csb", "UI_XXJL.csb",
                        "UI_newCJ.csb"})
    r.name("later", l, "layout file");
  // The %d stays in the name as it is, so this single entry stands for the whole numbered series.
  r.name("later", "maps/Game6_newmaps1_%d.tmx", "level maps 1 to 100");
}

}  // namespace ag
