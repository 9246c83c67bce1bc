/*
 * Chooses the z for a new child from its siblings' z at the moment of adding; later reordering is
 * not followed.
 */
#include "game/ui/OnTop.h"

#include <algorithm>

#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace qv {

int addOnTop(eng::Node* parent, eng::Node* child) {
  if (!parent || !child) return -1;
  int z = 0;
  for (const eng::Node* n : parent->getChildren()) {
    // Siblings at the ceiling or above are skipped: z values 0, 5 and 10000 give 6. Negative ones
    // never pull the result below 0.
    if (n->getLocalZOrder() < kOnTopCeiling) z = std::max(z, n->getLocalZOrder() + 1);
  }
  z = std::min(z, kOnTopCeiling - 1);
  parent->addChild(child, z);
  return z;
}

int addOnTop(eng::Node* child) { return addOnTop(eng::Director::getInstance()->getRunningScene(), child); }

}  // namespace qv
