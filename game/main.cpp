// Quorvelle's executable: the game window, or a scripted run without one.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/mixer/MixerAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Sanitizers.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/headless/HeadlessRunner.h"
#include "engine/platform/sdl/SdlFrontend.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/LayoutViewer.h"
#include "game/app/CommandLine.h"
#include "game/app/AppEntry.h"
#include "game/app/LoadRes.h"
#include "game/core/GameInfo.h"
#include "game/level/GameScene.h"
#include "game/map/LevelScene.h"
#include "game/platform/HostBridge.h"
#include "game/validate/LevelValidator.h"


namespace {

namespace fs = std::filesystem;

std::string defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/quorvelle";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/quorvelle";
}

// Opens the saved progress in dir. False (after one line naming the file or folder and the
// reason) when the game should stop: the store is there but cannot be read, or another copy of
// the game is running on it. A folder that cannot be written is no reason to stop: the store
// then plays on with what it could read, or in memory, and has said so.
bool openStore(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  eng::SettingsStore& store = eng::SettingsStore::getInstance();
  if (!store.open(dir + "/settings.db") && store.mustStop()) return false;
  std::string error;
  if (store.isOpen() && !eng::SettingsStore::lockAgainstOtherCopies(dir, error)) {
    eng::log("quorvelle: the saved progress in %s cannot be used: %s", dir.c_str(), error.c_str());
    store.close();
    return false;
  }
  return true;
}

// A scripted run's temporary store lives in "quorvelle-run-<pid>-XXXXXX"; one whose run is gone
// (killed before it could clean up) is removed by the next run. Older names without a process
// id are removed once they are an hour old.
void removeStaleRunStores(const std::string& base) {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string prefix = "quorvelle-run-";
    if (name.rfind(prefix, 0) != 0 || !entry.is_directory(ec)) continue;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    bool gone = false;
    if (dash != std::string::npos && dash > 0 && rest.find_first_not_of("0123456789") == dash) {
      const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
      gone = pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    } else {
      const auto age = now - fs::last_write_time(entry.path(), ec);
      gone = !ec && age > std::chrono::hours(1);
    }
    if (gone) fs::remove_all(entry.path(), ec);
  }
}

// Points the file search at the assets folder. A folder that is not there, or holds none of the
// game's asset folders, is said in one line (instead of a line for every file it lacks).
bool setUpAssets() {
  const std::string dir = eng::FileUtils::findAssetsDir();
  std::error_code ec;
  bool found = false;
  for (const char* sub : {"maps", "ui", "res", "images", "particles", "fonts", "audio", "animation"}) {
    found = found || fs::is_directory(fs::path(dir) / sub, ec);
  }
  if (!found) {
    std::fprintf(stderr, "quorvelle: assets not found at %s (set QV_ASSETS to the game's assets folder)\n",
                 fs::absolute(dir, ec).string().c_str());
    return false;
  }
  eng::FileUtils::getInstance().setSearchPaths({dir});
  return true;
}

int runScripted(const qv::CommandLine& cl) {
  // Keep stdout for the summary alone: libraries that print (the physics library's banner)
  // go to stderr with everything else.
#ifdef __EMSCRIPTEN__
  // Under node the standard streams cannot be duplicated; nothing else prints on stdout there.
  std::FILE* summary = stdout;
#else
  int summaryFd = dup(STDOUT_FILENO);
  std::FILE* summary = summaryFd >= 0 ? fdopen(summaryFd, "w") : nullptr;
  if (!summary) {
    std::fprintf(stderr, "quorvelle: cannot duplicate stdout\n");
    return 2;
  }
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
#endif

  if (!setUpAssets()) return 2;
  // Without --data-dir the store is thrown away at the end: it stays the store's own in-memory
  // database (the same tables and statements as a file's), so no file, log or lock is made and
  // no write waits for a flush. Folders left by killed runs of earlier builds, which kept such a
  // store in "quorvelle-run-<pid>-XXXXXX", are still removed.
  const bool throwAwayStore = cl.dataDir.empty();
  if (throwAwayStore) {
    std::error_code ec;
    removeStaleRunStores(fs::is_directory("/dev/shm", ec) ? "/dev/shm" : fs::temp_directory_path(ec).string());
  } else if (!openStore(cl.dataDir)) {
    return 2;
  }

  qv::AppEntry app;
  eng::RunnerHooks hooks;
  hooks.app = &app;
  hooks.presetStore = [](const std::string& key, const nlohmann::json& value) {
    auto& store = eng::SettingsStore::getInstance();
    if (value.is_boolean()) {
      store.setBoolForKey(key, value.get<bool>());
    } else {
      store.setInteger64ForKey(key, value.get<int64_t>());
    }
  };
  hooks.summarize = [](nlohmann::ordered_json& summary) {
    nlohmann::ordered_json store = nlohmann::ordered_json::object();
    for (const auto& e : eng::SettingsStore::getInstance().snapshot()) {
      if (e.isBool) {
        store[e.key] = e.value != 0;
      } else {
        store[e.key] = e.value;
      }
    }
    summary["store"] = store;
    // Each call's fields in a fixed order: frame, class, method, sig, args.
    nlohmann::ordered_json calls = nlohmann::ordered_json::array();
    for (const auto& c : qv::recordedHostCalls()) {
      nlohmann::ordered_json call;
      for (const char* field : {"frame", "class", "method", "sig", "args"})
        call[field] = c.contains(field) ? c[field] : nlohmann::json();
      calls.push_back(std::move(call));
    }
    summary["host_calls"] = std::move(calls);
  };
  hooks.host = [](const std::string& method, const nlohmann::json& arg, std::string& error) {
    return qv::deliverHostCallback(method, arg, error);
  };
  hooks.prepare = [](int64_t, uint64_t seed) { eng::ParticleSystem::setRandomSeed(seed); };
  hooks.shouldStop = [] { return qv::exitRequested(); };
  qv::useRecorderHostBackend();

  // Straight into a level or the map: everything the loading screen would have loaded first.
  // A headless run draws nothing and uses a few frames of each sheet: those are made when first
  // looked up. Offscreen runs load the sheets in full, as the loading screen does.
  const bool sheetsOnDemand = cl.mode == qv::CommandLine::Mode::HEADLESS;
  hooks.startLevel = [sheetsOnDemand](int level) -> eng::Scene* {
    qv::LoadRes::preloadAllNow(sheetsOnDemand);
    return qv::GameScene::createWithLv(level);
  };
  hooks.startMap = [sheetsOnDemand](int tag) -> eng::Scene* {
    qv::LoadRes::preloadAllNow(sheetsOnDemand);
    return qv::LevelScene::createWithTag(tag);
  };

  // Offscreen runs draw every frame into SDL's offscreen surface, so screenshots can be taken.
  eng::SdlFrontend frontend;
  if (cl.mode == qv::CommandLine::Mode::OFFSCREEN) {
    eng::SdlFrontend::Options fo;
    fo.offscreen = true;
    if (!frontend.init(fo)) {
      std::fprintf(stderr, "quorvelle: cannot draw offscreen (no GL); --headless runs without drawing\n");
      return 2;
    }
    hooks.screenshot = [&frontend](const std::string& path) { return frontend.saveScreenshot(path); };
  } else {
    // Nothing is drawn: pictures are only measured, never decoded.
    eng::Director::getInstance()->setRenderer(eng::NullRenderer::create());
  }

  eng::RunnerOptions options;
  options.scriptPath = cl.script;
  options.offscreen = cl.mode == qv::CommandLine::Mode::OFFSCREEN;
  int rc = eng::runHeadless(options, hooks, summary);
  if (summary == stdout) std::fflush(summary);
  else std::fclose(summary);

#if !defined(__EMSCRIPTEN__) && !QV_SANITIZED
  // A headless run whose store is thrown away has nothing left to say once its summary is out:
  // the streams are flushed, and the scene graph, the store and the process's static objects are
  // left to the exit instead of being freed one by one. Builds with a leak checker free
  // everything, so that its report keeps its meaning.
  if (cl.mode == qv::CommandLine::Mode::HEADLESS && throwAwayStore) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(rc);
  }
#endif

  eng::Director::getInstance()->reset();
  frontend.shutdown();
  eng::SettingsStore::getInstance().close();
  return rc;
}

int runWindow(const qv::CommandLine& cl) {
#ifndef __EMSCRIPTEN__  // the browser's canvas is always there
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) {
    std::fprintf(stderr,
                 "quorvelle: no display found; to run without a window use: quorvelle --headless --script FILE\n");
    return 1;
  }
#endif
  if (!setUpAssets()) return 1;
  if (!openStore(cl.dataDir.empty() ? defaultDataDir() : cl.dataDir)) return 1;
  qv::useDesktopHostBackend();
  eng::SdlFrontend frontend;
  if (!frontend.init({})) {
    std::fprintf(stderr, "quorvelle: cannot open the game window; to run without one use: quorvelle --headless --script FILE\n");
    return 1;
  }
  eng::installBestAudioEngine();
  // The game's own exit (the map's settings) and the host's close the window.
  qv::setExitHandler([&frontend] { frontend.requestQuit(); });
  qv::AppEntry app;
  int rc = frontend.run(app);
  qv::setExitHandler(nullptr);
  eng::Director::getInstance()->reset();
  frontend.shutdown();
  eng::SettingsStore::getInstance().close();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (eng::ui::isLayoutViewerCommand(words)) {
    if (!setUpAssets()) return 2;
    return eng::ui::runLayoutViewer(words);
  }
  qv::CommandLine cl = qv::parseCommandLine(argc, argv);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "quorvelle: %s (see quorvelle --help)\n", cl.error.c_str());
    return 2;
  }
  switch (cl.mode) {
    case qv::CommandLine::Mode::HELP:
      std::fputs(qv::usageText(), stdout);
      return 0;
    case qv::CommandLine::Mode::VERSION:
      std::printf("%s %s\n", qv::gameName(), qv::gameVersion());
      return 0;
    case qv::CommandLine::Mode::HEADLESS:
    case qv::CommandLine::Mode::OFFSCREEN:
      return runScripted(cl);
    case qv::CommandLine::Mode::VALIDATE:
      return qv::validate::runValidateLevels(cl.validateFirst, cl.validateLast, cl.jobs, cl.solutionsDir);
    case qv::CommandLine::Mode::WINDOW:
      return runWindow(cl);
  }
  return 0;
}
