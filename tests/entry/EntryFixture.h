#pragma once
// The level entry popup and the map guides on a running scene (see tests/popups/PopupFixture.h),
// with the real layouts from the assets.
#include <vector>

#include "engine/scene/Node.h"
#include "game/map/EnterLayer.h"
#include "game/ui/LevelGuide.h"
#include "tests/popups/PopupFixture.h"

namespace qv::test {

class EntryTest : public PopupTest {
 public:
  // The map puts its popups high; so must everything opened from them go higher.
  static constexpr int kPopupZ = 500;

  // The popup for `level` on the running scene, after its drop (0.3 s) has settled.
  EnterLayer* openEntry(int level) {
    EnterLayer* layer = EnterLayer::createWithLv(level);
    if (!layer) return nullptr;
    scene->addChild(layer, kPopupZ);
    frames(framesFor(0.35f));
    return layer;
  }

  // Whether `upper` is drawn after `lower`: at their first different ancestors below a common
  // one, a higher z, or the same z added later.
  static bool drawnAbove(const eng::Node* upper, const eng::Node* lower) {
    std::vector<const eng::Node*> a, b;
    for (const eng::Node* n = upper; n; n = n->getParent()) a.insert(a.begin(), n);
    for (const eng::Node* n = lower; n; n = n->getParent()) b.insert(b.begin(), n);
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == 0 || i == a.size() || i == b.size()) return false;  // unrelated, or one holds the other
    if (a[i]->getLocalZOrder() != b[i]->getLocalZOrder()) return a[i]->getLocalZOrder() > b[i]->getLocalZOrder();
    return a[i]->getOrderOfArrival() > b[i]->getOrderOfArrival();
  }

  // The first node of type T anywhere below `root`.
  template <class T>
  static T* findBelow(eng::Node* root) {
    for (eng::Node* child : root->getChildren()) {
      if (auto* t = dynamic_cast<T*>(child)) return t;
      if (T* t = findBelow<T>(child)) return t;
    }
    return nullptr;
  }
};

}  // namespace qv::test
