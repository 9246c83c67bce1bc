// Every resource the game names is there and readable: sprite sheets and their frames, frame
// animations, single pictures, character maps, particles, tilesets, shaders, sounds, texts and
// fonts. The generator's manifest (tools/assetgen/manifest.json) lists what it made; the tables
// below list what the game's code asks for, so that a name dropped from the generator is caught.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <SDL_ttf.h>

#include "engine/base/Value.h"
#include "engine/render/Plist.h"
#include "engine/scene/SpriteFrameCache.h"

namespace fs = std::filesystem;

namespace {

// Set by the build, so the tests find the files whatever directory they are started in.
const std::string kRoot = QV_SOURCE_DIR;
// Built from kRoot, which must stay above it: within one source file globals are initialised in
// the order of their definition.
const std::string kAssets = kRoot + "/assets/";

// Reads in binary so that no byte is altered. A file that can't be opened gives an empty string,
// which callers catch through their size or content checks.
std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Reads four bytes, highest first: 00 00 01 40 gives 320. Each goes through uint8_t because char
// may be signed and a byte of 0x80 or more would otherwise spread its sign over the upper bits.
// The caller must make sure that at + 3 is inside the string.
uint32_t be32(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) | (uint32_t(uint8_t(s[at + 2])) << 8) |
         uint32_t(uint8_t(s[at + 3]));
}

// Width and height of a PNG, or false when the file is not a sane PNG.
bool pngSize(const std::string& path, uint32_t& w, uint32_t& h) {
  std::string s = readAll(path);
  // The array has a closing zero byte as well, which is why the comparison takes its first 8 bytes
  // only.
  static const char sig[] = "\x89PNG\r\n\x1a\n";
  // 33 bytes are the 8 of the signature plus a whole IHDR chunk: length 4, type 4, data 13,
  // checksum 4. The check also makes the two reads below, at 16 and 20, stay inside the file.
  if (s.size() < 33 || s.compare(0, 8, std::string(sig, 8)) != 0 || s.compare(12, 4, "IHDR") != 0) return false;
  w = be32(s, 16);
  h = be32(s, 20);
  // IEND is the closing chunk, so its absence shows a file that was cut short. The sizes have been
  // written to w and h by now even if this returns false, so they count only after true.
  return w > 0 && h > 0 && w <= 4096 && h <= 4096 && s.find("IEND") != std::string::npos;
}

bool isJpeg(const std::string& path) {
  std::string s = readAll(path);
  // Compares the start marker FF D8 and the end marker FF D9. The size check comes first because
  // the last two bytes are counted back from the end.
  return s.size() > 4 && uint8_t(s[0]) == 0xFF && uint8_t(s[1]) == 0xD8 && uint8_t(s[s.size() - 2]) == 0xFF &&
         uint8_t(s[s.size() - 1]) == 0xD9;
}

// Describes a sound file. The other fields can be partly filled when ok is false, so ok has to be
// checked first.
struct OggInfo {
  bool ok = false;
  int channels = 0;
  uint32_t rate = 0;
  double seconds = 0;
};
// Reads the Vorbis identification header and the last page's granule position.
OggInfo oggInfo(const std::string& path) {
  OggInfo info;
  std::string s = readAll(path);
  if (s.size() < 64 || s.compare(0, 4, "OggS") != 0) return info;
  // The header packet starts with its type byte 1 and the word vorbis, 7 bytes in all. A 4-byte
  // version follows, which puts the channel count at offset 11 and the sample rate at 12 to 15,
  // lowest byte first.
  size_t id = s.find("\x01vorbis");
  // The last byte read below is id + 15, so the string must hold at least id + 16 bytes.
  if (id == std::string::npos || id + 16 > s.size()) return info;
  info.channels = uint8_t(s[id + 11]);
  info.rate = uint32_t(uint8_t(s[id + 12])) | uint32_t(uint8_t(s[id + 13])) << 8 | uint32_t(uint8_t(s[id + 14])) << 16 |
              uint32_t(uint8_t(s[id + 15])) << 24;
  // The file starts with this mark, so the search from the end finds at least the first page.
  size_t last = s.rfind("OggS");
  uint64_t granule = 0;
  // The granule position is 8 bytes, lowest first, at offset 6 of the page. Going from the highest
  // byte down lets each step shift the value and add the next byte.
  for (int i = 7; i >= 0; --i) granule = (granule << 8) | uint8_t(s[last + 6 + i]);
  // Guards the division below; ok is still false here, so the caller sees a failure.
  if (info.rate == 0) return info;
  // In Vorbis the last granule position counts the samples per channel up to the end: 88200 at
  // 44100 a second is 2 s.
  info.seconds = double(granule) / info.rate;
  info.ok = true;
  return info;
}

// Holds the manifest and an index of the atlas frames, read once for the suite because the tests
// share them and only look things up.
class Assets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream f(kRoot + "/tools/assetgen/manifest.json");
    ASSERT_TRUE(f) << "tools/assetgen/manifest.json missing: run `make assets`";
    manifest = new nlohmann::json(nlohmann::json::parse(f));
    // Every frame of every sheet, as the atlases say.
    for (const auto& sheet : (*manifest)["sheets"]) {
      std::string base = sheet.get<std::string>();
      eng::ValueMap plist;
      std::string err;
      if (!eng::readPlistFile(kAssets + base + ".plist", plist, err)) continue;
      eng::SpriteFrameCache::AtlasInfo info;
      if (!eng::SpriteFrameCache::parseAtlas(plist, info, err)) continue;
      // Keyed by frame name with the sheet as value; should a name occur in two sheets, the later
      // one in the manifest stays.
      for (const auto& fr : info.frames) (*atlasFrames)[fr.name] = base;
    }
  }
  static void TearDownTestSuite() {
    delete manifest;
    manifest = nullptr;
  }
  static nlohmann::json* manifest;
  static std::map<std::string, std::string>* atlasFrames;
};
nlohmann::json* Assets::manifest = nullptr;
// Created with the definition, so set-up can fill it straight away; the manifest stays null until
// its file has been parsed.
std::map<std::string, std::string>* Assets::atlasFrames = new std::map<std::string, std::string>();

TEST_F(Assets, EverySheetOfTheLoadListIsAReadableAtlasOfItsPicture) {
  const std::vector<std::string> loadList = {
      "res/UI_zhuangshi", "res/UI_zi", "maps/MapRes", "res/UI_bg5", "res/UI_bg1", "res/UI_zhuangshi2", "images/ball",
      "res/UI_bg3", "res/UI_bg2", "Levels/levels", "maps/mapres2", "animation/tianmishiguang/tianmishiguang0",
      "res/UI_bg", "res/UI_bg4", "res/UI_anniu", "animation/tanqiu0", "animation/houzi_fuhuo0", "res/CG",
      "res/UI_bg6", "res/UI_bg7", "res/UI_bg8", "res/UI_bg9"};
  std::vector<std::string> sheets = (*manifest)["sheets"].get<std::vector<std::string>>();
  // Compares the order as well as the names, so a sheet moved within the manifest's list fails
  // too.
  EXPECT_EQ(sheets, loadList);
  for (const auto& base : loadList) {
    SCOPED_TRACE(base);
    uint32_t w = 0, h = 0;
    // Stops the test on failure, because the size read here is what the atlas and its frames are
    // measured against.
    ASSERT_TRUE(pngSize(kAssets + base + ".png", w, h));
    eng::ValueMap plist;
    std::string err;
    ASSERT_TRUE(eng::readPlistFile(kAssets + base + ".plist", plist, err)) << err;
    eng::SpriteFrameCache::AtlasInfo info;
    ASSERT_TRUE(eng::SpriteFrameCache::parseAtlas(plist, info, err)) << err;
    // Frames the parser had to leave out would otherwise go unnoticed, since the loop below sees
    // only those it accepted.
    EXPECT_TRUE(info.skipped.empty());
    EXPECT_EQ(info.textureFileName, fs::path(base).filename().string() + ".png");
    EXPECT_EQ(info.textureSize.width, float(w));
    EXPECT_EQ(info.textureSize.height, float(h));
    ASSERT_FALSE(info.frames.empty());
    for (const auto& fr : info.frames) {
      SCOPED_TRACE(fr.name);
      // The rectangle keeps the picture's upright size, while a rotated frame lies on its side in
      // the sheet. A frame of 40 by 60 therefore takes up 60 across and 40 down.
      float rw = fr.rotated ? fr.rect.size.height : fr.rect.size.width;
      float rh = fr.rotated ? fr.rect.size.width : fr.rect.size.height;
      EXPECT_GE(fr.rect.origin.x, 0);
      EXPECT_GE(fr.rect.origin.y, 0);
      EXPECT_LE(fr.rect.origin.x + rw, float(w));
      EXPECT_LE(fr.rect.origin.y + rh, float(h));
      // The trimmed rectangle lies inside the untrimmed picture.
      EXPECT_LE(fr.sourceColorRect.origin.x + fr.sourceColorRect.size.width, fr.sourceSize.width);
      EXPECT_LE(fr.sourceColorRect.origin.y + fr.sourceColorRect.size.height, fr.sourceSize.height);
    }
  }
}

TEST_F(Assets, EveryManifestFrameIsInItsSheetAndAnimationsRunFromZeroWithoutGaps) {
  for (const auto& f : (*manifest)["frames"]) {
    std::string name = f["name"], sheet = f["sheet"];
    auto it = atlasFrames->find(name);
    // An assertion and not an expectation, because the next line reads through the iterator.
    ASSERT_NE(it, atlasFrames->end()) << name;
    EXPECT_EQ(it->second, sheet) << name;
  }
  for (const auto& a : (*manifest)["animations"]) {
    std::string base = a["name"];
    int n = a["frames"];
    // A single frame would be no animation, so two is the least the manifest may claim.
    EXPECT_GE(n, 2) << base;
    for (int i = 0; i < n; ++i) EXPECT_TRUE(atlasFrames->count(base + "_" + std::to_string(i) + ".png")) << base << " " << i;
    // The game collects frames up to the first missing index: nothing may follow a gap.
    EXPECT_FALSE(atlasFrames->count(base + "_" + std::to_string(n) + ".png")) << base;
  }
}

TEST_F(Assets, TheFramesAndAnimationsTheCodeAsksForExist) {
  // Written out by hand and not taken from the manifest, because a name dropped there would vanish
  // from the check together with the picture.
  const std::vector<std::string> frames = {
      // balls (names derived from the kinds)
      "ball_red.png", "ball_green.png", "ball_green_small.png", "ball_green_big.png", "ball_purple.png",
      "ball_black.png", "ball_yellow.png", "ball_blue.png", "ball_brown.png", "ball_pink.png", "ball_red_face.png",
      "ball_green_face.png", "ball_purple_face.png", "ball_black_face.png", "ball_yellow_face.png",
      "ball_blue_face.png", "ball_brown_face.png", "ball_pink_face.png", "ball_shadow_35.png", "ball_shadow_50.png",
      "ball_shadow_65.png", "ball_light_35.png", "ball_light_50.png", "ball_light_65.png", "dis_bg.png",
      "dis_1000.png", "dis_2000.png", "dis_3000.png", "touch_light.png", "yellow_wave.png", "scanrange.png",
      "scanrange_1.png", "scanrange_2.png", "ball_green_fragment_0.png", "ball_green_fragment_1.png",
      "ball_green_fragment_2.png", "ball_green_fragment_3.png", "red_skill.png",
      // field
      "stone_small.png", "stone_big.png", "shell.png", "Game6_map_muban.png", "Game6_map_mubanyingzi.png",
      "nail.png", "Game6_map_haixing.png", "Game6_map_haixingyinying.png", "Game6_map_pingzi.png",
      "Game6_map_pingziyingzi.png", "Game6_map_dong.png", "hole_light.png", "obs_ice.png", "obs_box.png",
      "obs_box_shadow.png", "blower.png", "cannon.png", "cannon_shadow.png", "key_cloud.png", "key_hole.png",
      "key_cloud_face.png", "trap.png", "trap_light_0.png", "trap_light_1.png", "shadow_tree_0.png",
      "shadow_tree_1.png", "shadow_tree_2.png", "hit_light.png", "hammer_efct_act_0.png", "hammer_efct_act_1.png",
      "backball_cant.png", "guide_arrow.png", "particle.png", "prop_hand_yes.png", "prop_hand_no.png",
      "can_purple_0.png", "can_purple_1.png", "can_green_0.png", "can_green_1.png", "can_yellow_0.png",
      "can_yellow_1.png",
      // HUD, skills, props, currencies, achievements
      "UI_daoju_xingxing.png", "UI_daoju_mogu.png", "UI_daoju_jiabushu.png", "UI_daoju_shouqiu.png",
      "UI_Skill_yellow.png", "UI_Skill_blue.png", "UI_Skill_purple.png", "UI_Skill_red.png", "UI_Skill_bg.png",
      "UI_Skill_dot_yellow.png", "UI_Skill_dot_blue.png", "UI_Skill_dot_purple.png", "UI_WorldMap_juese.png",
      "UI_WorldMap_juese1.png", "UI_WorldMap_juese2.png", "UI_WorldMap_juese3.png", "UI_UP_jingyuan.png",
      "UI_WorldMap_jinbi.png", "UI_WIN_xin.png", "UI_jian1.png", "UI_jian2.png", "ui_score_star_b.png",
      "ui_score_star_light.png", "UI_CJ_midbg.png", "UI_FX_yibudengtian.png", "UI_FX_yibudengtianzi.png",
      "UI_FX_zuihouyibu.png", "UI_FX_zuihouyibuzi.png", "UI_FX_lianjiwang.png", "UI_FX_lianjiwangzi.png",
      "UI_FX_tiaoshuiwangzi.png", "UI_FX_tiaoshuiwangzizi.png", "UI_FX_qianliqiu.png", "UI_FX_qianliqiuzi.png",
      "UI_FX_sanxingdaren.png", "UI_FX_sanxingdarenzi.png", "zi_kuanghuan.png", "combo_wow.png", "combo_oyeah.png",
      "combo_haolihai.png", "UI_finger.png", "CG2_huangqiu.png", "UI_ball_green.png",
      // map and popups
      "UI_WorldMap_GK_Yse.png", "UI_hongqi.png", "UI_WorldMap_baoxiangkai.png", "lv_map_icon.png",
      "lv_map_jiangluosan.png", "m_level_islandcloud.png", "lv_cloud1.png", "UI_WorldMap_paopao.png",
      "enter_exit_btn.png", "enter_sound_on.png", "enter_sound_off.png", "enter_help.png", "enter_about.png",
      "UI_JRTH_bg.png", "UI_huangqiu.png", "UI_lanqiu.png", "UI_ziqiu.png", "UI_jingyuanbuzuzi.png",
      "UI_shengmingbuzuzi.png", "UI_SetOut_mianfeizi.png", "load_clould_0.png", "load_clould_1.png",
      "story_pass.png"};
  for (const auto& f : frames) EXPECT_TRUE(atlasFrames->count(f)) << f;
  for (int p = 1; p <= 10; ++p) EXPECT_TRUE(atlasFrames->count("UI_WorldMap_dao" + std::to_string(p) + ".png")) << p;
  // Frame animations by base name ("%s_%d.png" from 0).
  const std::vector<std::string> anims = {
      "ball_red_face_pull", "ball_yellow_face_pull", "ball_blue_face_pull", "ball_green_face_sleep",
      "ball_green_face_open", "ball_green_face_faint", "ball_black_face_afraid", "ball_black_face_faint",
      "ball_black_face_wait", "ball_brown_face", "ball_pink_face", "sleep_bubble", "ball_green_crush", "dis_act_0",
      "dis_act_1", "obs_ice", "obs_box_qi", "trap", "cannon_boom", "cloud_act", "wave", "lv_map_qipao",
      "surplus_act", "lv_map_pangxie", "lv_map_jjxie", "box_act", "box_lv_act"};
  // Looks for the first two frames of each animation, enough to show that it exists and moves. The
  // full run without gaps is checked against the frame counts in the manifest.
  for (const auto& a : anims) {
    EXPECT_TRUE(atlasFrames->count(a + "_0.png")) << a;
    EXPECT_TRUE(atlasFrames->count(a + "_1.png")) << a;
  }
}

TEST_F(Assets, SinglePicturesCharacterMapsParticlesAndTilesetsAreReadable) {
  // Gathers the manifest's paths during the loop; the list at the end of the test is checked
  // against it. Being listed is enough there, as the loop has already made sure that listed files
  // exist.
  std::set<std::string> listed;
  for (const auto& f : (*manifest)["files"]) {
    std::string path = f["path"], kind = f["kind"];
    listed.insert(path);
    SCOPED_TRACE(path);
    std::string full = kAssets + path;
    ASSERT_TRUE(fs::exists(full));
    if (kind == "picture" || kind == "charmap" || kind == "doc") {
      uint32_t w = 0, h = 0;
      // The ending decides which format is expected. The size is checked first because a path
      // shorter than four characters would make the start position of substr wrap round.
      if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg")
        EXPECT_TRUE(isJpeg(full));
      else
        EXPECT_TRUE(pngSize(full, w, h));
    } else if (kind == "particle") {
      eng::ValueMap m;
      std::string err;
      ASSERT_TRUE(eng::readPlistFile(full, m, err)) << err;
      // A missing key is checked for by name because reading an absent value would not say which
      // parameter the file lacks.
      for (const char* key : {"maxParticles", "duration", "emitterType", "angle", "angleVariance", "speed",
                              "gravityx", "gravityy", "particleLifespan", "startParticleSize", "finishParticleSize",
                              "startColorRed", "startColorAlpha", "finishColorAlpha", "sourcePositionVariancex",
                              "blendFuncSource", "blendFuncDestination", "textureFileName"})
        EXPECT_TRUE(m.count(key)) << key;
      EXPECT_GT(m["maxParticles"].asInt(), 0);
      EXPECT_GT(m["particleLifespan"].asFloat(), 0);
      // The texture is named relative to the particle file, so it is looked for in that file's own
      // folder and not in the assets root.
      std::string tex = m["textureFileName"].asString();
      EXPECT_TRUE(fs::exists(fs::path(full).parent_path() / tex)) << tex;
    } else if (kind == "tileset") {
      std::string t = readAll(full);
      std::smatch mt;
      // Matches the attributes as text, in exactly this order and with tiles of 40 by 40; a
      // tileset written with another order fails even if its values are right.
      ASSERT_TRUE(std::regex_search(t, mt, std::regex("tilewidth=\"40\" tileheight=\"40\" tilecount=\"(\\d+)\" columns=\"(\\d+)\"")));
      // Must be read before the next search, which writes its own groups into the same match
      // object.
      int count = std::stoi(mt[1]), cols = std::stoi(mt[2]);
      ASSERT_TRUE(std::regex_search(t, mt, std::regex("<image source=\"([^\"]+)\" width=\"(\\d+)\" height=\"(\\d+)\"")));
      uint32_t w = 0, h = 0;
      ASSERT_TRUE(pngSize((fs::path(full).parent_path() / mt[1].str()).string(), w, h));
      EXPECT_EQ(int(w), std::stoi(mt[2]));
      EXPECT_EQ(int(h), std::stoi(mt[3]));
      EXPECT_EQ(int(w), cols * 40);
      // Whole rows times columns give the cells the picture can hold. With 8 columns and a height
      // of 120 there are 3 rows and 24 cells, so the file may declare at most 24 tiles.
      EXPECT_GE(int(h / 40) * cols, count);
    }
  }
  // The files the code loads by name.
  for (const char* p : {"images/cover_page_bg.png", "images/logo.png", "images/light_0.png", "images/light_1.png",
                        "images/logo1.png", "images/load_jidubg.png", "images/load_jindutiao.png",
                        "images/loading_flag.png", "images/circle.png", "images/skill_yellow_icon.png",
                        "images/skill_blue_icon.png", "images/skill_purple_icon.png", "images/CG_KC_hbg.png",
                        "images/CG_KC_qiubg.png", "images/CG_KC_huangzhang.png", "images/CG_NewSkill_xiaomeita.png",
                        "images/CG_NewSkill_ni_0.png", "images/CG_NewSkill_ni_1.png", "images/CG_NewSkill_shankai.png",
                        "images/gantanhao.png", "images/CG_NewSkill_huangqiu.png", "images/CG_NewSkill_face_1.png",
                        "images/CG_NewSkill_jiangluosan.png", "maps/arrow_0.png", "maps/arrow_1.png",
                        "maps/arrow_2.png", "maps/arrow_3.png", "maps/title_move_enable.png", "maps/guide_lv_1.png",
                        "maps/task_streak.png", "maps/can_star.png", "maps/tuowei.png", "maps/blowe_wind.png",
                        "maps/drop_streak.png", "maps/blue_ptc.png", "maps/Game6_map_dimian.png",
                        "maps/Game6_map_gaomian.png", "Levels/leaf.png", "Levels/lv_sky.jpg", "Levels/lv_sea.png",
                        "maps/blowe_wind.plist", "maps/drop_streak.plist", "maps/blue_ptc.plist", "maps/lvqiu.plist",
                        "maps/can_star.plist", "maps/shenglijiamian_xingji_01_1.plist", "Levels/lihua.plist",
                        "Levels/leaf.plist", "star/beibaoqipao.plist", "limi.png", "number_0.png",
                        "lv_map_number_gold.png", "UI_meiyoushuzi.png", "res/skill_number.png",
                        "res/UI_WorldMap_jinbishuzi.png", "res/UI_MR_jingyuanshuzi.png"})
    EXPECT_TRUE(listed.count(p)) << p;
}

TEST_F(Assets, CharacterMapsHoldWholeCellsOfTheSizesTheCodeUses) {
  // One strip of glyphs: the size of a single cell and the number of cells side by side.
  struct Map {
    const char* file;
    int w, h, cells;
  };
  for (const Map& m : {Map{"limi.png", 14, 18, 10}, Map{"number_0.png", 19, 18, 10},
                       Map{"lv_map_number_gold.png", 16, 21, 10}, Map{"UI_meiyoushuzi.png", 15, 19, 10},
                       Map{"res/skill_number.png", 9, 12, 10}, Map{"res/UI_WorldMap_jinbishuzi.png", 14, 17, 10},
                       Map{"res/UI_MR_jingyuanshuzi.png", 14, 18, 10}}) {
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(pngSize(kAssets + m.file, w, h)) << m.file;
    // The strip has one row and no spare pixels: limi.png with 10 cells of 14 must be exactly 140
    // wide. An extra pixel would show that the cells differ from the size the code cuts by.
    EXPECT_EQ(int(w), m.w * m.cells) << m.file;
    EXPECT_EQ(int(h), m.h) << m.file;
  }
}

TEST_F(Assets, SoundsAreVorbisOfTheRightLength) {
  // Counts the sounds other than the background music, so that the loop can't pass merely because
  // the manifest lists too few.
  int effects = 0;
  for (const auto& n : (*manifest)["names"]) {
    if (n["kind"] != "sound") continue;
    std::string path = n["name"];
    SCOPED_TRACE(path);
    OggInfo info = oggInfo(kAssets + path);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.rate, 44100u);
    // The music is stereo and at least half a minute long; the effects are mono and short. The
    // lower limit for effects catches files that decode but hold next to nothing.
    if (path == "audio/main_bg.ogg") {
      EXPECT_EQ(info.channels, 2);
      EXPECT_GE(info.seconds, 30.0);
    } else {
      ++effects;
      EXPECT_EQ(info.channels, 1);
      EXPECT_GT(info.seconds, 0.1);
      EXPECT_LT(info.seconds, 4.0);
    }
  }
  EXPECT_EQ(effects, 29);
}

TEST_F(Assets, ShadersUseTheRendererNamesAndTheirUniforms) {
  // Pairs a shader with a uniform it must have. For two of them that is the texture itself, which
  // the common checks below look for in any case.
  struct S {
    const char* file;
    const char* uniform;
  };
  for (const S& s : {S{"shaders/arrow_fade.fsh", "uniform float power;"}, S{"shaders/ball_light.fsh", "u_texture"},
                     S{"shaders/map_blue_mask.fsh", "u_texture"}}) {
    // A missing file reads as an empty text, so the assertion after this covers both.
    std::string t = readAll(kAssets + s.file);
    ASSERT_FALSE(t.empty()) << s.file;
    EXPECT_NE(t.find("varying vec2 v_texCoord;"), std::string::npos) << s.file;
    EXPECT_NE(t.find("uniform sampler2D u_texture;"), std::string::npos) << s.file;
    EXPECT_NE(t.find(s.uniform), std::string::npos) << s.file;
    EXPECT_NE(t.find("gl_FragColor"), std::string::npos) << s.file;
    // GLSL ES 1.00 has no "#version 300", "in"/"out" varyings or texture().
    EXPECT_EQ(t.find("#version"), std::string::npos) << s.file;
    // The opening bracket matters: texture2D( is the right call in GLSL ES 1.00 and doesn't
    // contain this text.
    EXPECT_EQ(t.find("texture("), std::string::npos) << s.file;
  }
}

TEST_F(Assets, TextsHaveTheSameKeysInBothLanguagesAndEveryKeyTheCodeUses) {
  nlohmann::json en = nlohmann::json::parse(readAll(kAssets + "strings.json"));
  nlohmann::json zh = nlohmann::json::parse(readAll(kAssets + "strings_zh.json"));
  ASSERT_TRUE(en.is_object());
  ASSERT_TRUE(zh.is_object());
  std::set<std::string> ke, kz;
  for (auto& [k, v] : en.items()) {
    ke.insert(k);
    // An empty text counts as missing, since the player would see nothing; the short-circuit keeps
    // get from being called on a value that is no string.
    EXPECT_TRUE(v.is_string() && !v.get<std::string>().empty()) << k;
  }
  for (auto& [k, v] : zh.items()) {
    kz.insert(k);
    EXPECT_TRUE(v.is_string() && !v.get<std::string>().empty()) << k;
  }
  // Comparing the sets finds a key missing on either side. It also lets the manifest's keys be
  // checked against the English texts alone.
  EXPECT_EQ(ke, kz);
  for (const auto& n : (*manifest)["names"])
    if (n["kind"] == "text_key") {
      EXPECT_TRUE(ke.count(n["name"].get<std::string>())) << n["name"];
    }
  // The claim countdown is formatted with minutes and seconds: exactly two integer conversions.
  for (const nlohmann::json* j : {&en, &zh}) {
    std::string f = (*j)["new_player_gift_title"];
    std::smatch m;
    int conversions = 0;
    std::string rest = f;
    // Finds one conversion at a time and goes on with what follows it. The pattern allows a width,
    // so both %d and %02d count.
    while (std::regex_search(rest, m, std::regex("%[0-9]*d"))) {
      ++conversions;
      rest = m.suffix();
    }
    EXPECT_EQ(conversions, 2) << f;
    // The percent signs are counted separately, because a %s beside the two numbers would slip
    // past the pattern above and make the formatting read an argument that isn't there.
    EXPECT_EQ(std::count(f.begin(), f.end(), '%'), 2) << f;
  }
}

// Turns UTF-8 into code points. It doesn't check continuation bytes, which is enough here because
// the texts come out of the JSON parser, and that refuses invalid UTF-8.
std::vector<uint32_t> codepoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = uint8_t(s[i]);
    // The lead byte tells the length: below 0x80 is one byte, 110xxxxx two, 1110xxxx three, and
    // the rest are taken as four.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    // Keeps the payload bits of the lead byte; each further byte adds six. E4 B8 AD gives 4, then
    // 38 and 2D in hex, which together make U+4E2D.
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
    // The second condition stops at the end of the string, so a character cut short can't be read
    // past it.
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3f);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// A text whose font lacks a character shows an empty box to the player.
TEST_F(Assets, EveryCharacterOfTheTextsHasAGlyphInTheFontThatShowsIt) {
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  struct F {
    const char* texts;
    const char* font;
  };
  // Pairs each language with the one font that shows it; a glyph present only in the other font
  // would not help the player.
  for (const F& f : {F{"strings.json", "fontsMarker_Felt.ttf"}, F{"strings_zh.json", "fonts/wqy-microhei.ttc"}}) {
    // Opening a font needs a point size, but whether a glyph exists doesn't depend on it.
    TTF_Font* font = TTF_OpenFont((kAssets + f.font).c_str(), 20);
    ASSERT_NE(font, nullptr) << f.font << ": " << TTF_GetError();
    nlohmann::json j = nlohmann::json::parse(readAll(kAssets + f.texts));
    // A space is let through without a glyph because it has nothing to draw. Other characters must
    // be provided by the font, and a failure prints the key and the code point in hex.
    for (auto& [k, v] : j.items())
      for (uint32_t cp : codepoints(v.get<std::string>()))
        EXPECT_TRUE(cp == ' ' || TTF_GlyphIsProvided32(font, cp)) << f.texts << " " << k << ": U+" << std::hex << cp;
    // Fonts have to be closed before TTF_Quit, which shuts down the library they belong to.
    TTF_CloseFont(font);
  }
  TTF_Quit();
}

TEST_F(Assets, FontsStandUnderTheNamesTheCodeUsesWithTheirLicences) {
  for (const auto& n : (*manifest)["names"]) {
    if (n["kind"] != "font") continue;
    std::string t = readAll(kAssets + n["name"].get<std::string>());
    // A missing file reads as an empty string, so the size check catches it along with stubs too
    // small to be a font, before the leading bytes are compared.
    ASSERT_GT(t.size(), 1000u) << n["name"];
    // TrueType files start with 0x00010000 or "true", collections with "ttcf".
    EXPECT_TRUE(t.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 || t.compare(0, 4, "true") == 0 ||
                t.compare(0, 4, "ttcf") == 0)
        << n["name"];
  }
  // The licences are plain files beside the fonts and are looked for by name here, so removing one
  // fails the test even though no code loads it.
  for (const char* l : {"fonts/Comfortaa-LICENSE.txt", "fontsMarker_Felt-LICENSE.txt", "fonts/wqy-microhei-LICENSE.txt"})
    EXPECT_TRUE(fs::exists(kAssets + l)) << l;
}

}  // namespace
