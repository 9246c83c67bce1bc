#pragma once
#include <memory>
#include <string>

#include "engine/ui/Timeline.h"

namespace eng {
class Node;
}

namespace eng::ui {

// Builds screens from layout files (docs/layout-format.md): a widget tree and an optional
// timeline with named animations.
//
// The game names layouts by their editor names ("UI_Play.csb"); such a name is read from
// "ui/<base name>.json" through FileUtils. A name ending in ".json" is read as it is.
//
// A file that is missing or malformed (bad JSON, an unknown widget kind or field, a field of the
// wrong type, a keyframe for a node the tree does not have, ...) is refused as a whole: one log
// line names the file and the fault, and the call returns null.
class LayoutReader {
 public:
  // The file a layout name is read from.
  static std::string resolveFileName(const std::string& name);

  // The widget tree, autoreleased. Its root is sized to the director's visible size and every
  // percentage position and size below it is laid out.
  static Node* createNode(const std::string& name);
  // The file's timeline, autoreleased (a file without one gives a timeline with no animations).
  // Run it on the root made from the same file.
  static Timeline* createTimeline(const std::string& name);

  // The same from text already in memory; `source` names it in log lines.
  static Node* createNodeFromString(const std::string& text, const std::string& source);
  static Timeline* createTimelineFromString(const std::string& text, const std::string& source);
};

}  // namespace eng::ui
