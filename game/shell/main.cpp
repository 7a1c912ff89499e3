// The Orvantis client: opens the window (or an offscreen surface with --headless), loads the
// first scene and runs the frame loop.
//
//   orvantis [--headless] [--seconds N] [--frames N] [--screenshot FILE] [--width W --height H]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_registry.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace {

struct Args {
  bool headless = false;
  double seconds = -1;
  int frames = -1;
  std::string screenshot;
  int width = 720;
  int height = 1280;
  bool size_given = false;
};

void Usage() {
  std::fprintf(stderr,
               "usage: orvantis [--headless] [--seconds N] [--frames N] [--screenshot FILE]\n"
               "                [--width W --height H]\n");
}

bool ParseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

// False (after printing why) on an unknown flag or a bad value.
bool Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    auto value = [&](double& out, double min) {
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], out) || out < min) {
        std::fprintf(stderr, "orvantis: %s needs a number of at least %g\n", flag.c_str(), min);
        return false;
      }
      ++i;
      return true;
    };
    double v = 0;
    if (flag == "--headless") {
      a.headless = true;
    } else if (flag == "--seconds") {
      if (!value(v, 0)) return false;
      a.seconds = v;
    } else if (flag == "--frames") {
      if (!value(v, 1)) return false;
      if (v > std::numeric_limits<int>::max()) {
        std::fprintf(stderr, "orvantis: --frames is too large\n");
        return false;
      }
      a.frames = static_cast<int>(v);
    } else if (flag == "--width" || flag == "--height") {
      if (!value(v, 16) || v > 8192) {
        std::fprintf(stderr, "orvantis: %s must be between 16 and 8192\n", flag.c_str());
        return false;
      }
      (flag == "--width" ? a.width : a.height) = static_cast<int>(v);
      a.size_given = true;
    } else if (flag == "--screenshot") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "orvantis: --screenshot needs a file name\n");
        return false;
      }
      a.screenshot = argv[++i];
    } else if (flag == "--help" || flag == "-h") {
      Usage();
      std::exit(0);
    } else {
      std::fprintf(stderr, "orvantis: unknown option %s\n", flag.c_str());
      return false;
    }
  }
  return true;
}

// The preference store lives in ORVANTIS_DATA_DIR, else the user's data directory.
std::string PrefsPath() {
  std::string dir;
  if (const char* d = std::getenv("ORVANTIS_DATA_DIR"); d && *d) {
    dir = d;
  } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
    dir = std::string(x) + "/orvantis";
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    dir = std::string(h) + "/.local/share/orvantis";
  } else {
    dir = ".";
  }
  std::filesystem::create_directories(dir);
  return dir + "/prefs.db";
}

void OpenPrefs() {
  std::string path;
  try {
    path = PrefsPath();
  } catch (const std::filesystem::filesystem_error& e) {
    orv::log::Warn("Prefs", std::string("no data directory: ") + e.what());
  }
  if (auto store = path.empty() ? nullptr : orv::SqlitePreferenceStore::Open(path)) {
    orv::SetPrefs(std::move(store));
  } else {
    // Keep playing on the in-memory store rather than refusing to start.
    orv::log::Warn("Prefs", "the preference store could not be opened; progress will not be kept");
  }
}

// Until the game shell has its own boot scene: a camera clearing to the dark of space.
void BuildBootScene(orv::Scene&) {
  orv::GameObject* go = orv::GameObject::Create("Main Camera");
  go->setTag("MainCamera");
  go->transform()->setPosition({0, 0, -10});
  auto* cam = go->AddComponent<orv::Camera>();
  cam->orthographicSize = 10.0f;
  cam->backgroundColor = {0.02f, 0.02f, 0.06f, 1.0f};
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) {
    Usage();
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
  if (orv::Application::targetFrameRate <= 0) orv::Application::targetFrameRate = 60;
  OpenPrefs();
  // Silent (but still bookkeeping) when no audio device exists.
  orv::AudioSystem::Init();
  orv::RegisterBuiltInClips(orv::AudioClipRegistry::Shared(), orv::AudioSystem::OutputRate());

  orv::SceneManager::Register("Boot", BuildBootScene);
  orv::SceneManager::LoadScene("Boot");

  // A run stopped before its last frame (the system asked it to quit) never took the
  // screenshot: that is a failure too, not a success without a file.
  bool shot_ok = args.screenshot.empty();
  orv::LoopLimits limits;
  limits.frames = args.frames;
  limits.seconds = args.seconds;
  orv::Window::RunLoop(limits, [&] {
    if (!args.screenshot.empty()) shot_ok = orv::Renderer::CaptureScreenshot(args.screenshot);
  });

  orv::Engine::Shutdown();
  orv::Prefs().Save();
  orv::AudioSystem::Shutdown();
  orv::Window::Close();
  SDL_Quit();
  if (!shot_ok) {
    std::fprintf(stderr, "orvantis: the screenshot could not be written to %s\n", args.screenshot.c_str());
    return 1;
  }
  return 0;
}
