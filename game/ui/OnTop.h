#pragma once

namespace eng {
class Node;
}

namespace qv {

// The z of the cloud transition; what goes "on top" stays under it.
inline constexpr int kOnTopCeiling = 10000;

// Adds `child` to `parent` above every child it has now (one z above the highest one below the
// clouds, at most just under them; a later child of the same z draws above an earlier one). So
// a notice or a shop opened from a popup never lies behind the popup, whatever z the popup has.
// Returns the z used; nothing is added (and -1 returned) when either is null.
int addOnTop(eng::Node* parent, eng::Node* child);
// The same on the running scene.
int addOnTop(eng::Node* child);

}  // namespace qv
