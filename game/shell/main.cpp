// The Orvantis client: opens the window (or an offscreen surface with --headless), boots through
// the starter scene into the gameplay scene and runs the frame loop. `orvantis --help` lists
// the switches.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/platform/code_pages.h"
#include "engine/platform/heap_pages.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/task.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/font.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/shell/shell_util.h"
#include "game/shell/client_loop.h"
#include "game/shell/client_options.h"
#include "game/shell/commerce_services.h"
#include "game/shell/controller_manager.h"
#include "game/shell/boot_save_hold.h"
#include "game/shell/frame_stats.h"
#include "game/shell/game_controller.h"
#include "game/shell/input_script.h"
#include "game/shell/save_health.h"
#include "game/shell/server_address.h"
#include "game/shell/shell_scenes.h"

namespace {

// ORVANTIS_DATA_DIR, else the user's data directory.
std::string DataDir() {
  if (const char* d = std::getenv("ORVANTIS_DATA_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/orvantis";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/orvantis";
  return ".";
}

// The store in `dir`; with `fresh` the directory is emptied first (a scenario's throw-away store).
// A real boot (`boot`) hands all its saves to the store in one commit.
bool OpenPrefs(const std::string& dir, bool fresh, bool boot) {
  std::error_code ec;
  if (fresh) std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  if (ec) orv::log::Warn("Prefs", "no data directory " + dir + ": " + ec.message());
  // A damaged file is set aside for a fresh one, so a broken store never costs more than once (a
  // store whose every commit failed made a new guest at each launch).
  auto opened = ec ? orv::SqlitePreferenceStore::Opened{} : orv::SqlitePreferenceStore::OpenOrRecover(dir + "/prefs.db");
  orv::SaveHealthController::StartMovedAside = !opened.moved_aside.empty();
  orv::SaveHealthController::StartKeptValues = opened.kept_values;
  orv::SaveHealthController::StartRestored = opened.restored_values > 0;
  if (auto& store = opened.store) {
    // The saves of one frame go to the writer thread together, at the start of the next frame.
    store->HoldSavesWhile([] { return orv::Engine::inFrame(); });
    if (boot) {
      orv::SqlitePreferenceStore* raw = store.get();
      static const auto start = std::chrono::steady_clock::now();
      static orv::BootSaveHold hold(
          [] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); },
          [raw] {
            orv::log::Info("Prefs", "The boot's saves go to the store together (" + std::to_string(raw->CommitCount()) +
                                        " commits before)");
          });
      static orv::Connection playing =
          orv::GameController::StateChanged.Connect([](orv::GameState s) { hold.OnGameState(s); });
      store->KeepHeldWhile([] { return hold.Holding(); });
    }
    orv::SetPrefs(std::move(store));
    return true;
  }
  // Keep playing on the in-memory store rather than refusing to start, and say so (on screen, and
  // at the end by the exit status); no guest is made on the server that no launch could keep.
  orv::log::Warn("Prefs", "the preference store could not be opened; progress will not be kept");
  orv::SaveHealthController::StartNotKept = true;
  return false;
}

void InstallTimedLog() {
  const auto start = std::chrono::steady_clock::now();
  orv::log::SetSink([start](orv::log::Level level, const std::string& line) {
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const char* tag = level == orv::log::Level::Error ? "error: " : level == orv::log::Level::Warning ? "warning: " : "";
    std::fprintf(stderr, "%9.3f %s%s\n", t, tag, line.c_str());
  });
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // A software GL driver frees each frame's binned geometry (megabytes in blocks of 64 KB) once it
  // is drawn. By default the heap's free top then went back to the system and came back through
  // page faults in the next frame (about 350 a frame); up to 32 MB of free top now stays. Blocks
  // of 1 MB and more (textures, surfaces, whole meshes) are mapped on their own and go back when
  // freed.
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  // Huge pages under the heap: each frame starts on cold caches and TLB, and its few thousand
  // lines of scene and draw data then share a few TLB entries instead of one per 4 KiB page.
  orv::platform::AdviseHeapHugePages();
  orv::Loc::ForceInvariantCulture();
  const orv::ParsedOptions parsed = orv::ParseClientOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.ok) {
    std::fprintf(stderr, "orvantis: %s (see orvantis --help)\n", parsed.error.c_str());
    return 2;
  }
  const orv::ClientOptions& args = parsed.options;
  if (args.help) {
    std::fputs(orv::ClientHelpText().c_str(), stdout);
    return 0;
  }

  orv::ControllerManager::KeepLogging = args.log;
  if (args.log) {
    InstallTimedLog();
  } else {
    orv::log::SetEnabled(false);
  }
  orv::ControllerManager::SeedOverride = args.seed;
  orv::ShowEverythingMode::Forced = orv::ShowEverythingMode::Enabled = args.reveal_all;
  // Seeded from the start too: a scenario's scene draws before the controllers seed again.
  orv::ControllerManager::ApplySeed(args.seed);

  orv::InputScript script;
  if (!args.input_file.empty()) {
    std::string error;
    if (!orv::InputScript::Load(args.input_file, script, error)) {
      std::fprintf(stderr, "orvantis: --input %s: %s\n", args.input_file.c_str(), error.c_str());
      return 2;
    }
  }
  const orv::Scenario* scenario = nullptr;
  if (!args.scenario.empty() && !(scenario = orv::Scenarios::Find(args.scenario))) {
    std::fprintf(stderr, "orvantis: no scenario \"%s\" (orvantis --help lists them)\n", args.scenario.c_str());
    return 2;
  }

  // Headless runs are tests and tools: no sound card to probe (and no ALSA noise on stderr).
  if (args.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);

  orv::WindowOptions options;
  options.headless = args.headless;
  options.width = args.width;
  options.height = args.height;
  // A phone-sized portrait target fits a desktop screen at two thirds (480x854).
  if (!args.headless && !args.size_given) options.window_scale = 2.0f / 3.0f;
  if (!orv::Window::Open(options)) {
    std::fprintf(stderr, "orvantis: cannot open a window%s\n",
                 args.headless ? "" : " (try --headless when there is no display)");
    return 1;
  }
  if (!args.headless && orv::VideoDriverIsInvisible()) {
    // Otherwise the game would run where nobody can see it until it is killed.
    std::fprintf(stderr, "orvantis: no display found (%s driver); use --headless to run without one\n",
                 SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no");
    orv::Window::Close();
    SDL_Quit();
    return 1;
  }
  // The loader, the GL driver's start-up and our static set-up ran once; the pages the frames
  // need come back as they run.
  orv::platform::ReleaseIdleCodePages();
  if (orv::Application::targetFrameRate <= 0) orv::Application::targetFrameRate = 60;
  // First-seen glyphs are rasterised on workers so no frame stalls on FreeType; a headless
  // screenshot run keeps them synchronous so its single captured frame shows every text.
  orv::ui::fonts::SetRasteriseOffThread(!(args.headless && !args.screenshot.empty()));
  // Work first reaches the pool from inside frames (the next planet's cells, a cloud save's
  // encoding): its threads start here instead.
  orv::detail::StartWorkerPool();

  const std::string data_dir = scenario ? DataDir() + "/scenarios/" + scenario->name : DataDir();
  const bool store_opened = OpenPrefs(data_dir, scenario != nullptr, scenario == nullptr);
  // Silent (but still bookkeeping) when no audio device exists.
  orv::AudioSystem::Init();

  if (!args.language.empty()) orv::Loc::ForceLanguage(args.language);
  // The store's key comes from ./run play; a client started by hand sells nothing (the Shop page
  // says so too).
  if (!scenario && !std::getenv(orv::CommerceServices::kReceiptKeyEnv)) {
    std::fprintf(stderr,
                 "orvantis: %s is not set, so the store sells nothing; ./run play sets it\n",
                 orv::CommerceServices::kReceiptKeyEnv);
  }
  orv::RegisterShellScenes();
  if (scenario) {
    orv::log::Info("Scenarios", "Opening scenario " + scenario->name);
    orv::ScenarioContext ctx{orv::Prefs(), data_dir, orv::ServerAddress(), [] { orv::ControllerManager::Create(); }};
    scenario->run(ctx);
  } else {
    orv::SceneManager::LoadScene("StarterScene");
  }

  orv::InputPlayer player(std::move(script));
  // A run stopped before its last frame (the system asked it to quit) never took the
  // screenshot: that is a failure too, not a success without a file.
  bool shot_ok = args.screenshot.empty();
  orv::FrameStatsWriter frame_stats;
  if (!args.frame_stats.empty() && !frame_stats.Open(args.frame_stats)) {
    std::fprintf(stderr, "orvantis: --frame-stats: cannot write %s\n", args.frame_stats.c_str());
    return 2;
  }
  orv::ClientLoop loop;
  loop.limits.frames = args.frames;
  loop.limits.seconds = args.seconds;
  loop.paced = !args.unpaced;
  loop.release_code_after_frames = 180;
  loop.input = args.input_file.empty() ? nullptr : &player;
  loop.before_last_present = [&] {
    if (!args.screenshot.empty()) shot_ok = orv::Renderer::CaptureScreenshot(args.screenshot);
  };
  if (frame_stats.IsOpen()) {
    loop.after_frame = [&](double present_cpu, double wall) { frame_stats.Record(present_cpu, wall); };
  }
  if (const std::string hint = orv::EndlessRunHint(args); !hint.empty()) std::fprintf(stderr, "%s\n", hint.c_str());
  const orv::ClientLoopEnd end = orv::RunClientLoop(loop);
  if (frame_stats.IsOpen()) std::printf("frame-stats: %s\n", frame_stats.Close().c_str());

  orv::Engine::Shutdown();
  // Everything set reaches the disk before the process ends: the store commits and stops its writer.
  orv::Prefs().Save();
  const bool saved = orv::Prefs().WaitForCommits();
  orv::SetPrefs(nullptr);
  orv::AudioSystem::Shutdown();
  orv::Window::Close();
  SDL_Quit();
  if (!shot_ok) {
    std::fprintf(stderr, "%s\n", orv::ScreenshotMissingText(args, end.reached_end, end.game_seconds).c_str());
    return 1;
  }
  if (!store_opened) {
    std::fprintf(stderr, "orvantis: the store in %s could not be opened; nothing of this run was kept\n",
                 data_dir.c_str());
    return 1;
  }
  if (!saved) {
    std::fprintf(stderr, "orvantis: the last progress could not be saved\n");
    return 1;
  }
  if (!args.screenshot.empty()) {
    std::error_code ec;
    const std::filesystem::path written = std::filesystem::absolute(args.screenshot, ec);
    std::printf("orvantis: screenshot written to %s\n", (ec ? args.screenshot : written.string()).c_str());
  }
  return 0;
}
