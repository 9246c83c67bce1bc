#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Value.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

// Sprite frames by name: read from sprite-sheet atlases (XML property lists in the formats 0 to
// 3 that sheet packers write: frame rectangle, offset, rotation, trimmed source rectangle and
// source size, aliases) or added one by one. A missing or malformed atlas is reported in one
// log line and adds nothing; frames are looked up silently (null when absent), so callers can
// probe for optional frames.
class SpriteFrameCache {
 public:
  // What an atlas says, before any texture is involved.
  struct AtlasFrame {
    std::string name;
    Rect rect;              // in the sheet, upright size, origin top-left
    bool rotated = false;   // stored 90° clockwise
    Vec2 offset;            // trimmed centre minus untrimmed centre, y up
    Size sourceSize;        // untrimmed size
    Rect sourceColorRect;   // where the trimmed rectangle sits in the untrimmed one (y down)
    std::vector<std::string> aliases;
  };
  struct AtlasInfo {
    int format = 0;
    std::string textureFileName;  // as written in the atlas ("" when it names none)
    Size textureSize;
    std::vector<AtlasFrame> frames;
    std::vector<std::string> skipped;  // frames left out because their entries were malformed
  };
  // Parses a loaded property list. False with a message when it is not an atlas.
  static bool parseAtlas(const ValueMap& plist, AtlasInfo& out, std::string& error);
  // One entry of "frames" in an atlas of the given format; false when it is malformed.
  static bool readAtlasFrame(const std::string& name, const Value& entry, int format, AtlasFrame& out);
  // "{1,2}" → (1, 2); "{{1,2},{3,4}}" → rect. False if malformed.
  static bool parseVec2(const std::string& text, Vec2& out);
  static bool parseRect(const std::string& text, Rect& out);

  static SpriteFrameCache& getInstance();

  // The texture is the file the atlas names (relative to the atlas's folder), else the atlas's
  // name with ".png". False (and one log line) when the atlas cannot be read.
  bool addSpriteFramesWithFile(const std::string& plist);
  bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
  bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
  // Registers an atlas whose frames are made when first looked up, for runs that draw nothing
  // and use a few frames of many sheets. The names an atlas defines, and which atlas a name
  // comes from when several define it, are the same as for addSpriteFramesWithFile(plist,
  // addImage(textureFile)); the texture is measured and each frame's entry read only on that
  // first lookup. An atlas that is not there, cannot be read, or holds what the quick reading
  // does not follow (comments, entities, aliases) is added at once instead, with the same
  // messages. textureFile is the picture tried first (when it exists), as with
  // addSpriteFramesWithFile(plist, texture).
  bool addSpriteFramesWithFileOnDemand(const std::string& plist, const std::string& textureFile);
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  // Adds a whole picture as one frame; the name defaults to the file name without folders.
  SpriteFrame* addSpriteFrameFromFile(const std::string& file, const std::string& name = "");
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFramesFromFile(const std::string& plist);
  void removeSpriteFrames();
  void removeUnusedSpriteFrames();
  size_t getSpriteFrameCount() const { return _frames.size() + _onDemand.size(); }

 private:
  // An atlas registered on demand: its text, its format (what it says outside "frames" was
  // checked when it was registered), and its texture once a frame of it has been made.
  struct OnDemandSheet {
    std::string plist;
    std::string textureFile;
    std::string text;
    int format = 0;
    RefPtr<Texture2D> texture;
  };
  // A frame not made yet: its atlas and where its <dict> lies in the atlas's text.
  struct OnDemandFrame {
    size_t sheet = 0;
    size_t begin = 0;
    size_t end = 0;
  };

  SpriteFrameCache() = default;
  bool addFrames(const std::string& plist, const ValueMap& dict, Texture2D* texture, const std::string& textureFile);
  bool loadPlist(const std::string& plist, ValueMap& dict);
  void setFrame(const std::string& name, SpriteFrame* frame);
  SpriteFrame* makeOnDemandFrame(const std::string& name, const OnDemandFrame& where) const;

  mutable std::unordered_map<std::string, RefPtr<SpriteFrame>> _frames;
  mutable std::unordered_map<std::string, OnDemandFrame> _onDemand;
  mutable std::vector<std::unique_ptr<OnDemandSheet>> _onDemandSheets;
  std::unordered_map<std::string, std::vector<std::string>> _framesOfFile;
  std::unordered_set<std::string> _loadedFiles;
};

}  // namespace eng
