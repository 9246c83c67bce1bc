// assetgen: draws every picture of the game, packs the sprite sheets of the load list and writes
// particles, tilesets, the manifest and the contact sheets.
//   assetgen --root DIR [--fonts DIR]
// writes DIR/assets/…, DIR/docs/art/… and DIR/tools/assetgen/manifest.json. Fonts are read from
// --fonts (default DIR/assets/fonts).
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "registry.h"

int main(int argc, char** argv) {
  std::string root, fonts;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--root") && i + 1 < argc)
      root = argv[++i];
    else if (!std::strcmp(argv[i], "--fonts") && i + 1 < argc)
      fonts = argv[++i];
    else {
      std::fprintf(stderr, "usage: assetgen --root DIR [--fonts DIR]\n");
      return 2;
    }
  }
  if (root.empty()) {
    std::fprintf(stderr, "usage: assetgen --root DIR [--fonts DIR]\n");
    return 2;
  }
  if (fonts.empty()) fonts = root + "/assets/fonts";
  try {
    ag::setFontDir(fonts);
    auto& r = ag::reg();
    // The sheets of the start-up load list, in request order.
    r.sheets = {"res/UI_zhuangshi", "res/UI_zi", "maps/MapRes", "res/UI_bg5", "res/UI_bg1", "res/UI_zhuangshi2",
                "images/ball", "res/UI_bg3", "res/UI_bg2", "Levels/levels", "maps/mapres2",
                "animation/tianmishiguang/tianmishiguang0", "res/UI_bg", "res/UI_bg4", "res/UI_anniu",
                "animation/tanqiu0", "animation/houzi_fuhuo0", "res/CG", "res/UI_bg6", "res/UI_bg7", "res/UI_bg8",
                "res/UI_bg9"};
    ag::artBalls();
    ag::artField();
    ag::artEffects();
    ag::artUi();
    ag::artText();
    ag::artMap();
    ag::artStory();
    ag::artArmatures();
    ag::artPictures();
    ag::artTiles();
    ag::artParticles();
    ag::listOtherNames();
    ag::previewBalls();
    ag::previewMap();
    ag::previewField();
    ag::writeSheets(root + "/assets", root + "/docs/art");
    ag::writeFiles(root + "/assets");
    ag::writeManifest(root + "/tools/assetgen/manifest.json");
    ag::writeContactSheets(root + "/docs/art");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
