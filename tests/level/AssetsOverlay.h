#pragma once
// The runner reads one assets folder. For a run on a fixture this makes one in a temporary
// folder: the fixture's files over the game's own assets, as symbolic links, so that the level
// maps are the fixture's and the layouts, pictures and sounds the game's.
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/platform/FileUtils.h"

namespace qvtest {

namespace detail {

inline void overlayInto(const std::filesystem::path& under, const std::filesystem::path& over,
                        const std::filesystem::path& out, std::error_code& ec) {
  namespace fs = std::filesystem;
  fs::create_directories(out, ec);
  for (const fs::directory_entry& e : fs::directory_iterator(over, ec)) {
    const fs::path name = e.path().filename();
    if (e.is_directory() && fs::is_directory(under / name)) {
      overlayInto(under / name, e.path(), out / name, ec);
    } else {
      fs::create_symlink(fs::absolute(e.path()), out / name, ec);
    }
  }
  for (const fs::directory_entry& e : fs::directory_iterator(under, ec)) {
    const fs::path name = e.path().filename();
    if (!fs::exists(fs::symlink_status(out / name))) fs::create_symlink(fs::absolute(e.path()), out / name, ec);
  }
}

}  // namespace detail

// Builds `dir`/assets from `fixture` over the game's assets and returns its path ("" when it
// could not be made).
inline std::string overlayAssets(const std::filesystem::path& dir, const std::string& fixture) {
  std::error_code ec;
  const std::filesystem::path out = dir / "assets";
  std::filesystem::remove_all(out, ec);
  ec.clear();
  detail::overlayInto(eng::FileUtils::findAssetsDir(), fixture, out, ec);
  return ec ? std::string() : out.string();
}

}  // namespace qvtest
