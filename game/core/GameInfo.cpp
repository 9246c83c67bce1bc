/*
 * Gives the game's name and version as fixed string literals.
 */
#include "game/core/GameInfo.h"

namespace qv {
const char* gameName() { return "Quorvelle"; }
const char* gameVersion() { return "0.1.0"; }
}  // namespace qv
