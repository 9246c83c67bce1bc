/*
 * Checks that a TMX map, read from a file or from a string, becomes the expected layers, tilesets,
 * objects and properties, and that bad input is refused with one log line. One set of expectations
 * runs over fixtures that hold the same map in different encodings. The table of refusals swaps a
 * piece of a fixture's text, parses the result and looks for a phrase in the captured log. The
 * last tests read inline XML and query the node built from a map file. Log capture replaces a
 * process-wide sink, so it is scoped to a test or block.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/tmx/TMXTiledMap.h"
#include "engine/tmx/TmxMapInfo.h"

using namespace eng;

namespace {

const std::string kDir = std::string(QV_FIXTURES) + "/tmx";

// Objects handed to the release pool are let go at the end of the run, as a frame would.
struct DrainPool : ::testing::Environment {
  // Runs once, after the last test of the program, so objects autoreleased by one test may still
  // be waiting while later ones run.
  void TearDown() override { AutoreleasePool::getInstance().clear(); }
};
// The variable exists only so that its initialiser registers the environment before main starts
// the tests. GoogleTest takes ownership of the pointer, so nothing here may delete it.
const auto* const kDrainPool = ::testing::AddGlobalTestEnvironment(new DrainPool);

// Collects log lines for the duration of a test.
class LogCapture {
 public:
  LogCapture() {
    // The sink holds this object's address, so the capture must stay where it was built until its
    // destructor has put the old sink back. Nested captures have to end in reverse order, which
    // block scope gives.
    _old = setLogSink([this](const std::string& l) { lines.push_back(l); });
  }
  ~LogCapture() { setLogSink(_old); }
  std::vector<std::string> lines;

 private:
  LogSink _old;
};

std::string readFixture(const std::string& name) {
  std::string s;
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value. After a failed read the caller goes on with whatever is in the string.
  EXPECT_TRUE(FileUtils::getInstance().getStringFromFile(kDir + "/" + name, s)) << name;
  return s;
}

// The flip flags sit in the high bits of a tile's gid, so a stored value is the plain gid OR'ed
// with them. With all three set, gid 1 is the 3758096385 seen in the csv cases below.
const uint32_t H = kTmxFlippedHorizontally, V = kTmxFlippedVertically, D = kTmxFlippedDiagonally;
// Rows run from the top, four cells each, so cell (x, y) is entry y * 4 + x: cell (1, 2) is entry
// 9, gid 1 with all three flags. A 0 is an empty cell.
const std::vector<uint32_t> kGround = {1, 2, 3, 4, 2 | H, 3 | V, 4 | D, 0, 1, 1 | H | V | D, 2, 0};

// Finds the first object of that name. The reference points into the group's own list, so the map
// that owns the group must outlive it.
const ValueMap& objectNamed(const TmxObjectGroupInfo& g, const std::string& name) {
  for (const Value& v : g.objects) {
    if (valueAt(v.asValueMap(), "name").asString() == name) return v.asValueMap();
  }
  // A miss is recorded as a failure but still needs something to refer to; being static, the empty
  // map outlives the call and the caller's later lookups find no keys instead of a dangling
  // reference.
  static const ValueMap kNone;
  ADD_FAILURE() << "no object " << name;
  return kNone;
}

// The parameter is a fixture's file name. The expectations are shared, so a change to the map has
// to be made in every fixture of the list below.
class TmxEncodings : public ::testing::TestWithParam<const char*> {};

TEST_P(TmxEncodings, GivesTheSameMap) {
  LogCapture log;
  RefPtr<TmxMapInfo> map = TmxMapInfo::createFromFile(kDir + "/" + GetParam());
  ASSERT_TRUE(map) << (log.lines.empty() ? "" : log.lines[0]);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(map->getMapSize(), Size(4, 3));
  EXPECT_EQ(map->getTileSize(), Size(40, 40));
  EXPECT_EQ(map->getPixelSize(), Size(160, 120));

  ASSERT_EQ(map->getTilesets().size(), 1u);
  const TmxTileset& ts = map->getTilesets()[0];
  EXPECT_EQ(ts.firstGid, 1u);
  EXPECT_EQ(ts.columns, 2);
  EXPECT_EQ(ts.tileCount, 4u);
  EXPECT_EQ(ts.image, kDir + "/tiles.png");
  EXPECT_EQ(ts.imageSize, Size(80, 80));

  const TmxLayerInfo* ground = map->getLayer("ground");
  ASSERT_TRUE(ground);
  EXPECT_EQ(ground->tiles, kGround);
  EXPECT_TRUE(ground->visible);
  const TmxLayerInfo* sea = map->getLayer("sea");
  ASSERT_TRUE(sea);
  EXPECT_EQ(sea->tiles, std::vector<uint32_t>(12, 4));
  EXPECT_FALSE(sea->visible);
  EXPECT_FLOAT_EQ(sea->opacity, 0.5f);
  EXPECT_EQ(sea->offset, Vec2(4, 8));
  EXPECT_EQ(valueAt(sea->properties, "depth").asInt(), 3);

  // Typed map properties; a missing one reads as 0.
  const ValueMap& mp = map->getProperties();
  EXPECT_EQ(valueAt(mp, "level").getType(), Value::Type::INTEGER);
  EXPECT_EQ(valueAt(mp, "level").asInt(), 7);
  EXPECT_DOUBLE_EQ(valueAt(mp, "scale").asDouble(), 1.5);
  EXPECT_EQ(valueAt(mp, "hard").getType(), Value::Type::BOOLEAN);
  EXPECT_TRUE(valueAt(mp, "hard").asBool());
  EXPECT_EQ(valueAt(mp, "title").asString(), "Bay");
  EXPECT_EQ(valueAt(mp, "tint").asString(), "#ff3366cc");
  // This path stays relative, unlike the tileset picture above, which comes back with the map's
  // folder in front.
  EXPECT_EQ(valueAt(mp, "music").asString(), "../audio/sea.ogg");
  EXPECT_EQ(valueAt(mp, "absent").asInt(), 0);

  const TmxObjectGroupInfo* obs = map->getObjectGroup("obs");
  ASSERT_TRUE(obs);
  ASSERT_EQ(obs->objects.size(), 3u);
  EXPECT_EQ(valueAt(obs->properties, "kind").asString(), "field");

  // Positions move to the bottom-left origin: y' = 120 - y - height.
  const ValueMap& cue = objectNamed(*obs, "muqiu");
  // The cue has no height and y = 20 in the file, so its y becomes 120 - 20 - 0 = 100.
  EXPECT_FLOAT_EQ(valueAt(cue, "x").asFloat(), 40);
  EXPECT_FLOAT_EQ(valueAt(cue, "y").asFloat(), 100);
  EXPECT_EQ(valueAt(cue, "id").asInt(), 1);
  EXPECT_EQ(valueAt(cue, "type").asString(), "ball");
  EXPECT_TRUE(valueAt(cue, "point").asBool());
  EXPECT_EQ(valueAt(cue, "dropID").asInt(), -1);
  EXPECT_DOUBLE_EQ(valueAt(cue, "speed").asDouble(), 2.5);
  EXPECT_TRUE(valueAt(cue, "lit").asBool());
  EXPECT_EQ(valueAt(cue, "label").asString(), "cue");
  EXPECT_EQ(valueAt(cue, "glow").asString(), "#80ff0000");
  EXPECT_EQ(valueAt(cue, "icon").asString(), "ball.png");
  EXPECT_EQ(valueAt(cue, "dropchance").asInt(), 0);
  EXPECT_TRUE(valueAt(cue, "gid").isNull());

  const ValueMap& wall = objectNamed(*obs, "qiang");
  EXPECT_FLOAT_EQ(valueAt(wall, "x").asFloat(), 10);
  EXPECT_FLOAT_EQ(valueAt(wall, "y").asFloat(), 10);
  const ValueVector& pts = valueAt(wall, "points").asValueVector();
  ASSERT_EQ(pts.size(), 4u);
  // Only the object's position is moved to the bottom-left origin; its points remain offsets from
  // it with y down. To place one, subtract its y: the wall is at (10, 10), so point (30, -20) lies
  // at (40, 30).
  const float expected[4][2] = {{0, 0}, {30, 0}, {30, -20}, {0, -20}};  // y down, as in the file
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(valueAt(pts[i].asValueMap(), "x").asFloat(), expected[i][0]) << i;
    EXPECT_FLOAT_EQ(valueAt(pts[i].asValueMap(), "y").asFloat(), expected[i][1]) << i;
  }
  // Polygons and polylines both keep their corners under "points"; this flag tells an open line
  // from a closed shape.
  EXPECT_FALSE(valueAt(wall, "polyline").asBool());

  const ValueMap& hole = objectNamed(*obs, "hole");
  // The height counts here: 80 is 120 - 30 - 10, the bottom edge of the hole.
  EXPECT_FLOAT_EQ(valueAt(hole, "y").asFloat(), 80);
  EXPECT_FLOAT_EQ(valueAt(hole, "width").asFloat(), 20);
  EXPECT_FLOAT_EQ(valueAt(hole, "height").asFloat(), 10);
  EXPECT_FLOAT_EQ(valueAt(hole, "rotation").asFloat(), 45);
  EXPECT_TRUE(valueAt(hole, "ellipse").asBool());

  const TmxObjectGroupInfo* lead = map->getObjectGroup("lead");
  ASSERT_TRUE(lead);
  const ValueMap& arrow = objectNamed(*lead, "yindao");
  EXPECT_EQ(valueAt(arrow, "gid").asInt(), 2);
  EXPECT_FLOAT_EQ(valueAt(arrow, "y").asFloat(), 20);

  // Drawing data for a gid: the tileset picture and the tile's rectangle in it.
  TmxTileImage img;
  // The flip flag must be ignored when the picture is looked up. Gid 4 is the fourth tile of a
  // two-column sheet: index 3, column 1, row 1, hence the corner (40, 40).
  ASSERT_TRUE(map->getTileImage(4 | D, &img));
  EXPECT_EQ(img.image, kDir + "/tiles.png");
  EXPECT_EQ(img.rect, Rect(40, 40, 40, 40));
  EXPECT_FALSE(map->getTileImage(0, &img));
  // The tileset starts at gid 1 and has four tiles, so 5 is the first gid past its end.
  EXPECT_FALSE(map->getTileImage(5, &img));
  EXPECT_TRUE(valueAt(map->getPropertiesForGid(4), "solid").asBool());
  EXPECT_TRUE(map->getPropertiesForGid(3).empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TmxEncodings,
                         ::testing::Values("map_csv.tmx", "map_base64.tmx", "map_zlib.tmx",
                                           "map_gzip.tmx", "map_tsx.tmx"));

// Changes the first match only, so the text to find must be long enough to pick out the right
// place. Text that isn't found is a failure; otherwise an edited fixture would be parsed undamaged
// and the case would test nothing.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

struct BadCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* label;
  const char* fixture;
  const char* from;
  const char* to;
  const char* expect;  // part of the log line
};

class TmxBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(TmxBadInput, IsRefusedWithOneLogLine) {
  const BadCase& c = GetParam();
  std::string xml = replaced(readFixture(c.fixture), c.from, c.to);
  // Capturing starts after the fixture is read and edited, so the count below covers the parser's
  // lines alone.
  LogCapture log;
  RefPtr<TmxMapInfo> map = TmxMapInfo::createFromString(xml, kDir);
  EXPECT_FALSE(map);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(c.expect), std::string::npos) << log.lines[0];
}

// The zlib fixture's ground data, damaged in the middle of the stream.
std::string damagedZlib() {
  std::string xml = readFixture("map_zlib.tmx");
  // 19 is the length of the text searched for, so the data starts right after the '>'.
  size_t at = xml.find("compression=\"zlib\">") + 19;
  std::string data = xml.substr(at, xml.find('<', at) - at);
  std::string bad = data;
  bad[6] = bad[6] == 'A' ? 'B' : 'A';
  bad[7] = bad[7] == 'A' ? 'B' : 'A';
  return data + "|" + bad;
}

// Some rows sit on an exact limit. "csv_overflow" uses 4294967296, one more than 32 bits can hold,
// and "huge_map" multiplies out to that same number, which would wrap to 0 in 32 bits.
// "base64_size" drops four characters, so the text still decodes but gives 45 bytes where 12 tiles
// need 48. "no_map" replaces text with itself: a tileset file is already the wrong kind of
// document.
const BadCase kBad[] = {
    {"malformed_xml", "map_csv.tmx", "</objectgroup>\n</map>", "</map>", "malformed XML"},
    {"no_map", "tiles.tsx", "<tileset", "<tileset", "no <map>"},
    {"isometric", "map_csv.tmx", "orientation=\"orthogonal\"", "orientation=\"isometric\"",
     "orientation 'isometric'"},
    {"infinite", "map_csv.tmx", "infinite=\"0\"", "infinite=\"1\"", "infinite"},
    {"missing_width", "map_csv.tmx", " width=\"4\" height=\"3\" tilewidth", " height=\"3\" tilewidth",
     "missing width"},
    {"huge_map", "map_csv.tmx", " width=\"4\" height=\"3\" tilewidth",
     " width=\"65536\" height=\"65536\" tilewidth", "too many tiles"},
    {"csv_short", "map_csv.tmx", "1,3758096385,2,0", "1,3758096385,2", "11 values in the csv data, expected 12"},
    {"csv_long", "map_csv.tmx", "1,3758096385,2,0", "1,3758096385,2,0,5", "more than 12 values"},
    {"csv_value", "map_csv.tmx", "1,3758096385,2,0", "1,x,2,0", "bad csv value 'x'"},
    {"csv_overflow", "map_csv.tmx", "1,3758096385,2,0", "1,4294967296,2,0", "bad csv value"},
    {"base64_char", "map_base64.tmx", "AQAAAAIAAAAD", "AQAAAAIA*AAD", "bad base64"},
    {"base64_size", "map_base64.tmx", "AQAAAAIAAAADAAAA", "AQAAAAIAAAAD", "size mismatch"},
    {"unknown_encoding", "map_csv.tmx", "encoding=\"csv\"", "encoding=\"hex\"", "unknown encoding 'hex'"},
    {"zstd", "map_zlib.tmx", "compression=\"zlib\"", "compression=\"zstd\"", "zstd"},
    {"unknown_compression", "map_zlib.tmx", "compression=\"zlib\"", "compression=\"lzma\"",
     "unknown compression"},
    {"gzip_as_zlib", "map_gzip.tmx", "compression=\"gzip\"", "compression=\"zlib\"", "zlib error"},
    {"missing_tileset_file", "map_tsx.tmx", "tiles.tsx", "gone.tsx", "tileset 'gone.tsx': cannot read"},
    {"bad_polygon", "map_csv.tmx", "0,0 30,0 30,-20 0,-20", "0,0 30 30,-20", "bad point '30'"},
    {"bad_int_property", "map_csv.tmx", "\"level\" type=\"int\" value=\"7\"",
     "\"level\" type=\"int\" value=\"seven\"", "property 'level': bad int 'seven'"},
    {"nan_position", "map_csv.tmx", "x=\"40\" y=\"20\"", "x=\"nan\" y=\"20\"", "bad x 'nan'"},
    {"zero_tile_size", "map_csv.tmx", "tilewidth=\"40\" tileheight=\"40\" infinite",
     "tilewidth=\"0\" tileheight=\"40\" infinite", "bad tilewidth"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TmxBadInput, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(TmxBadInputMore, DamagedZlibStreamIsRefused) {
  std::string pair = damagedZlib();
  std::string good = pair.substr(0, pair.find('|')), bad = pair.substr(pair.find('|') + 1);
  std::string xml = replaced(readFixture("map_zlib.tmx"), good, bad);
  LogCapture log;
  EXPECT_FALSE(RefPtr<TmxMapInfo>(TmxMapInfo::createFromString(xml, kDir)));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("layer 'ground'"), std::string::npos) << log.lines[0];
}

TEST(TmxBadInputMore, MissingFilesNameTheFile) {
  {
    LogCapture log;
    EXPECT_FALSE(TmxMapInfo::createFromFile(kDir + "/no_such_map.tmx"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no_such_map.tmx: cannot read file"), std::string::npos);
  }
  {
    LogCapture log;
    // The node's factory is refused in the same way as the parser: a tileset that can't be read
    // costs the whole map, and the single line names both files.
    EXPECT_FALSE(TMXTiledMap::create(kDir + "/missing_tsx.tmx"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("missing_tsx.tmx: tileset 'nowhere.tsx': cannot read file"),
              std::string::npos)
        << log.lines[0];
  }
}

TEST(TmxData, PlainXmlTilesAndGroupsAreRead) {
  // Old-style <tile gid> data, a group layer whose offset and opacity pass to its children,
  // and a polyline.
  const char* xml = R"(<map orientation="orthogonal" width="2" height="1" tilewidth="8" tileheight="8">
    <group name="g" offsetx="1" offsety="2" opacity="0.5">
      <layer name="l" width="2" height="1" offsetx="10"><data><tile gid="3"/><tile/></data></layer>
      <objectgroup name="o"><object id="9" x="1" y="2" class="c"><polyline points="0,0 5,5"/></object></objectgroup>
    </group></map>)";
  LogCapture log;
  RefPtr<TmxMapInfo> map = TmxMapInfo::createFromString(xml, "");
  ASSERT_TRUE(map) << log.lines.at(0);
  const TmxLayerInfo* l = map->getLayer("l");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->tiles, (std::vector<uint32_t>{3, 0}));
  // Offsets add up through the group: 1 + 10 across, and 2 + 0 down since the layer gives no y of
  // its own.
  EXPECT_EQ(l->offset, Vec2(11, 2));
  EXPECT_FLOAT_EQ(l->opacity, 0.5f);
  const ValueMap& obj = map->getObjectGroup("o")->objects.at(0).asValueMap();
  EXPECT_TRUE(valueAt(obj, "polyline").asBool());
  EXPECT_EQ(valueAt(obj, "points").asValueVector().size(), 2u);
  EXPECT_EQ(valueAt(obj, "type").asString(), "c");
  // This map is one tile of 8 px high, so y = 2 from the top becomes 8 - 2 - 0 = 6.
  EXPECT_FLOAT_EQ(valueAt(obj, "y").asFloat(), 6);
}

TEST(TMXTiledMapNode, ExposesLayersGroupsAndProperties) {
  RefPtr<TMXTiledMap> map = TMXTiledMap::create(kDir + "/map_tsx.tmx");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->getContentSize(), Size(160, 120));
  EXPECT_EQ(map->getMapSize(), Size(4, 3));
  EXPECT_EQ(map->getTileSize(), Size(40, 40));
  EXPECT_EQ(map->getProperty("level").asInt(), 7);
  EXPECT_EQ(map->getProperty("absent").asInt(), 0);

  TMXLayer* ground = map->getLayer("ground");
  TMXLayer* sea = map->getLayer("sea");
  ASSERT_TRUE(ground && sea);
  EXPECT_EQ(map->getLayer("nothing"), nullptr);
  EXPECT_EQ(ground->getParent(), map.get());
  EXPECT_EQ(ground->getLocalZOrder(), 0);
  EXPECT_EQ(sea->getLocalZOrder(), 1);
  EXPECT_TRUE(ground->isVisible());
  EXPECT_FALSE(sea->isVisible());
  // Opacity 0.5 of 255 is 127.5, rounded up.
  EXPECT_EQ(sea->getOpacity(), 128);
  // The layer's offset in the file is (4, 8) with y down; the node's y points up, so its sign
  // changes.
  EXPECT_EQ(sea->getPosition(), Vec2(4, -8));
  EXPECT_EQ(sea->getProperty("depth").asInt(), 3);

  // Starts as a value that is no valid answer, so the zero expected below shows that the call
  // wrote it.
  uint32_t flags = 1;
  EXPECT_EQ(ground->getTileGIDAt(Vec2(1, 0), &flags), 2u);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(ground->getTileGIDAt(Vec2(0, 1), &flags), 2u);
  EXPECT_EQ(flags, H);
  EXPECT_EQ(ground->getTileGIDAt(Vec2(1, 2), &flags), 1u);
  EXPECT_EQ(flags, H | V | D);
  // Columns are 0 to 3; a cell outside the map reads as empty on either side.
  EXPECT_EQ(ground->getTileGIDAt(Vec2(4, 0), &flags), 0u);
  EXPECT_EQ(ground->getTileGIDAt(Vec2(-1, 0)), 0u);
  // The result is the cell's bottom-left corner with y up. Row 0 of three has two rows beneath it,
  // so y is 2 * 40 = 80.
  EXPECT_EQ(ground->getPositionAt(Vec2(1, 0)), Vec2(40, 80));
  TmxTileImage img;
  ASSERT_TRUE(ground->getTileImage(ground->getTiles()[2], &img));
  // Entry 2 is gid 3, index 2 in the two-column sheet: column 0, row 1.
  EXPECT_EQ(img.rect, Rect(0, 40, 40, 40));

  TMXObjectGroup* obs = map->getObjectGroup("obs");
  ASSERT_TRUE(obs);
  EXPECT_EQ(map->getObjectGroup("nothing"), nullptr);
  EXPECT_EQ(obs->getObjects().size(), 3u);
  EXPECT_EQ(obs->getProperty("kind").asString(), "field");
  EXPECT_FLOAT_EQ(valueAt(obs->getObject("hole"), "x").asFloat(), 120);
  EXPECT_TRUE(obs->getObject("nobody").empty());
}

}  // namespace
