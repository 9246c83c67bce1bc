// Everything the generator makes is registered here first, then written in one go: sprite
// frames (packed into the sheets of the load list), single pictures, text files, and names that
// other tools make (sounds, texts, shaders, fonts) so that the manifest lists every resource.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "gfx.h"

namespace ag {

struct FrameEntry {
  std::string sheet;  // load-list base name without the dot, e.g. "res/UI_anniu"
  std::string name;   // frame name, e.g. "UI_Skill_bg.png"
  std::string use;    // where the game uses it
  Surf img;
  // Packed as it is: neither trimmed nor turned, its edge pixels repeated one pixel outwards so
  // that filtering at the rectangle's border reads what it reads at a lone picture's clamped
  // edge (character maps, whose labels read cells at offsets inside the rectangle).
  bool whole = false;
  // Packed after the sheet's other frames (trimmed as usual), so that moving a picture into a
  // sheet moves none of the pictures already there.
  bool late = false;
};

struct FileEntry {
  std::string path;  // relative to assets/
  std::string use;
  Surf img;          // pictures
  std::string text;  // text files (particles, tilesets)
  bool jpeg = false;
  std::string kind;  // "picture", "charmap", "particle", "tileset"
};

// A name the manifest lists but another program makes or that is committed by hand.
struct NameEntry {
  std::string kind;  // "sound", "shader", "font", "text_key", "animation", "layout"
  std::string name;
  std::string use;
};

struct Registry {
  std::vector<std::string> sheets;  // in load-list order
  std::vector<FrameEntry> frames;
  std::vector<FileEntry> files;
  std::vector<NameEntry> names;
  // Frame animations: base name → frame count (frames "%s_%d.png" 0..n-1).
  std::map<std::string, int> animations;
  std::map<std::string, std::string> animationUse;

  void frame(const std::string& sheet, const std::string& name, const Surf& img, const std::string& use);
  // Frames base_0.png … base_{n-1}.png.
  void anim(const std::string& sheet, const std::string& base, const std::vector<Surf>& imgs, const std::string& use);
  void picture(const std::string& path, const Surf& img, const std::string& use, bool jpeg = false);
  void charmap(const std::string& path, const Surf& img, const std::string& use);
  // A character map both as a file and as a whole frame of `sheet` named by that path, so that
  // labels draw from the sheet of the sprites around them and only fall back to the file.
  void charmap(const std::string& sheet, const std::string& path, const Surf& img, const std::string& use);
  void textFile(const std::string& path, const std::string& text, const std::string& kind, const std::string& use);
  void name(const std::string& kind, const std::string& n, const std::string& use);
  bool hasFrame(const std::string& name) const;
  // Moves a registered frame into `sheet`, packed there after the others.
  void moveLate(const std::string& name, const std::string& sheet);
};

Registry& reg();

// Art, one function per group (art_*.cpp).
void artBalls();
void artField();
void artEffects();
void artUi();
void artText();
void artMap();
void artStory();
void artArmatures();
void artPictures();
void artTiles();
void artParticles();
void listOtherNames();
void previewBalls();
void previewMap();
void previewField();

// Output (pack.cpp).
void writeSheets(const std::string& assetsDir, const std::string& docsDir);
void writeFiles(const std::string& assetsDir);
void writeManifest(const std::string& path);
void writeContactSheets(const std::string& docsDir);

}  // namespace ag
