#pragma once
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace eng {
class Sprite;
class ProgressTimer;
class Texture2D;
}  // namespace eng

namespace qv {

// The loading screen: a cover, a progress bar with a spinning flag, and one asynchronous
// sprite-sheet request per frame; when the last sheet has arrived the shared services start
// and the clouds close over the screen towards the story (first run) or the world map.
class LoadRes : public eng::Layer {
 public:
  static eng::Scene* createScene();
  static LoadRes* create();
  bool init() override;

  // Sheet base names ending in a dot ("png" and "plist" are appended), in request order.
  static const std::vector<std::string>& loadList();
  // Everything the loading screen loads, at once (for scripted starts straight into a level).
  // With sheetsOnDemand (runs that draw nothing) the sheets' frames are made when first looked
  // up instead: the same frames under the same names, and the skeletal animations are parsed
  // when first asked for.
  static void preloadAllNow(bool sheetsOnDemand = false);
  // The steps that follow the last sheet: clock, skeletal animations, single
  // pictures and particle templates.
  static void loadSharedResources(bool armaturesOnDemand = false);
  // Where the game goes after loading: the map (tag -1) or, on the very first run, the story.
  static void goToNextScene();

  int getCompleted() const { return _completed; }
  int getRequested() const { return _requested; }

 protected:
  void update(float dt) override;
  void onSheetLoaded(eng::Texture2D* texture, size_t index);
  void allLoaded();

  eng::ProgressTimer* _bar = nullptr;
  eng::Sprite* _flag = nullptr;
  float _barWidth = 0;
  int _requested = 0;
  int _completed = 0;
};

}  // namespace qv
