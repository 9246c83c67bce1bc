#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/ui/Easing.h"
#include "engine/ui/Widget.h"

namespace eng {

// A bone's local transform: position in its parent bone's space, scale, rotation in degrees
// (clockwise), opacity.
struct BoneTransform {
  Vec2 position;
  Vec2 scale{1, 1};
  float rotation = 0;
  float opacity = 255;
};

// One picture a bone can show.
struct DisplayData {
  std::string name;
  ui::TextureResType type = ui::TextureResType::PLIST;
  Vec2 anchor{0.5f, 0.5f};
  Vec2 offset;  // where the picture's anchor sits in the bone's space
};

struct BoneData {
  std::string name;
  int parent = -1;  // index into the armature's bones, -1 for a root bone
  int z = 0;        // drawing order among the bones of one parent
  BoneTransform rest;
  std::vector<DisplayData> displays;
  int display = 0;  // shown at rest; -1 for none
};

// A keyframe of one bone; fields the file leaves out take the bone's rest values.
struct BoneKeyframe {
  int frame = 0;
  BoneTransform transform;
  int display = 0;
  ui::Easing ease;  // from this key to the next
};

struct MovementData {
  std::string name;
  int duration = 0;  // frames
  bool loop = false;
  // Per bone (same index as the armature's bones); empty for bones the movement does not key.
  std::vector<std::vector<BoneKeyframe>> tracks;
};

struct ArmatureData {
  std::string name;
  float fps = 60;
  std::vector<BoneData> bones;
  std::vector<MovementData> movements;

  int boneIndex(const std::string& name) const;
  int movementIndex(const std::string& name) const;
  // The pose of a bone `frame` frames into a movement (fractional frames interpolate).
  BoneTransform poseAt(const MovementData& movement, size_t bone, double frame, int* display = nullptr) const;
};

// What an armature file holds.
struct ArmatureFileData {
  std::vector<std::string> atlases;  // resolved atlas names
  std::vector<std::shared_ptr<ArmatureData>> armatures;
};

// Reads an armature file's text (docs/armature-format.md). False with a one-line message in
// `error` saying where and what is wrong. `folder` is the file's folder (for its atlases).
bool parseArmatureFile(const std::string& text, const std::string& folder, ArmatureFileData& out, std::string& error);

}  // namespace eng
