// orvantis-creatives: plays one ad creative. In a window it runs until closed (R rebuilds the
// scene); with --headless it runs the clip for --seconds at --fps without a display and, with
// --frames DIR, writes every frame as DIR/frame_00001.png, ... through the client's screenshot path.
// --frame-stats FILE writes each frame's CPU by part as the client's switch does; --seed N plays the
// same clip every run. The ship, gate, spark and interface templates come from --templates FILE,
// by default templates/runtime_assets.json beside the creative (the built-in ones when it has none).
// The pictures a creative names for its ship and gates are read from the creative's own folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <SDL.h>

#include "creatives/view/creative_view.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/render/frame_stats.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace {

struct Args {
  std::string creative;
  bool headless = false;
  double seconds = -1;
  int fps = 30;
  std::string frames_dir;
  std::string frame_stats;
  std::string templates;
  int width = 720, height = 1280;
  std::optional<std::uint32_t> seed;
};

int Usage() {
  std::fprintf(stderr,
               "usage: orvantis-creatives CREATIVE.json [--headless] [--seconds S] [--fps N] [--frames DIR] "
               "[--size WxH] [--frame-stats FILE] [--seed N] [--templates FILE]\n");
  return 2;
}

bool Parse(int argc, char** argv, Args* a) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--headless") {
      a->headless = true;
    } else if (arg == "--seconds") {
      const char* v = next();
      if (!v) return false;
      a->seconds = std::atof(v);
      if (!(a->seconds > 0 && a->seconds <= 600)) return false;
    } else if (arg == "--fps") {
      const char* v = next();
      if (!v) return false;
      a->fps = std::atoi(v);
      if (a->fps < 1 || a->fps > 240) return false;
    } else if (arg == "--frames") {
      const char* v = next();
      if (!v) return false;
      a->frames_dir = v;
    } else if (arg == "--frame-stats") {
      const char* v = next();
      if (!v || !*v) return false;
      a->frame_stats = v;
    } else if (arg == "--templates") {
      const char* v = next();
      if (!v || !*v) return false;
      a->templates = v;
    } else if (arg == "--seed") {
      const char* v = next();
      char* end = nullptr;
      const unsigned long long n = v ? std::strtoull(v, &end, 10) : 0;
      if (!v || !*v || *end || v[0] == '-' || n > 0xFFFFFFFFull) return false;
      a->seed = static_cast<std::uint32_t>(n);
    } else if (arg == "--size") {
      const char* v = next();
      if (!v || std::sscanf(v, "%dx%d", &a->width, &a->height) != 2) return false;
      if (a->width < 64 || a->height < 64 || a->width > 4096 || a->height > 4096) return false;
    } else if (!arg.empty() && arg[0] != '-' && a->creative.empty()) {
      a->creative = arg;
    } else {
      return false;
    }
  }
  // A headless clip needs an end.
  if (a->headless && a->seconds < 0) a->seconds = 10;
  return !a->creative.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, &args)) return Usage();
  orv::creatives::CreativeReadResult read = orv::creatives::LoadCreative(args.creative);
  if (!read.config) {
    std::fprintf(stderr, "orvantis-creatives: %s\n", read.error.c_str());
    return 1;
  }
  orv::creatives::CreativeRuntimeAssets assets;
  std::string templates = args.templates;
  if (templates.empty()) {
    const auto beside = std::filesystem::path(args.creative).parent_path() / "templates" / "runtime_assets.json";
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) templates = beside.string();
  }
  if (!templates.empty()) {
    orv::creatives::RuntimeAssetsReadResult t = orv::creatives::LoadRuntimeAssets(templates);
    if (!t.assets) {
      std::fprintf(stderr, "orvantis-creatives: %s\n", t.error.c_str());
      return 1;
    }
    assets = std::move(*t.assets);
  }
  if (const std::string bad = orv::creatives::CheckTemplates(*read.config, assets); !bad.empty()) {
    std::fprintf(stderr, "orvantis-creatives: %s: %s\n", args.creative.c_str(), bad.c_str());
    return 1;
  }
  if (!args.frames_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(args.frames_dir, ec);
    if (ec) {
      std::fprintf(stderr, "orvantis-creatives: cannot make %s: %s\n", args.frames_dir.c_str(), ec.message().c_str());
      return 1;
    }
  }
  orv::FrameStatsFile frame_stats;
  if (!args.frame_stats.empty() && !frame_stats.Open(args.frame_stats)) {
    std::fprintf(stderr, "orvantis-creatives: --frame-stats: cannot write %s\n", args.frame_stats.c_str());
    return 1;
  }
  if (args.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
  orv::WindowOptions options;
  options.headless = args.headless;
  options.width = args.width;
  options.height = args.height;
  options.title = "Orvantis creatives";
  if (!args.headless) options.window_scale = 2.0f / 3.0f;
  if (!orv::Window::Open(options)) {
    std::fprintf(stderr, "orvantis-creatives: cannot open the %s\n", args.headless ? "offscreen surface" : "window");
    return 1;
  }
  // A fixed step of one frame of the clip: headless runs are paced by it, not by the clock.
  orv::Application::targetFrameRate = args.fps;

  // The same seed plays the same clip: picks, decoys, shakes and sparks draw from these.
  if (args.seed) orv::EngineRandom::InitState(*args.seed);
  orv::ParticleSimulation::DrawAutoSeedsFrom(args.seed);

  orv::GameObject* root = orv::GameObject::Create("Creative");
  auto* runner = root->AddComponent<orv::creatives::CreativeRunner>();
  // The pictures it names lie in its own folder.
  const orv::creatives::CreativeImages images =
      orv::creatives::LoadCreativeImages(*read.config, std::filesystem::path(args.creative).parent_path());
  runner->Run(std::move(*read.config), std::move(assets), images);

  int written = 0;
  bool frames_ok = true;
  if (!args.frames_dir.empty()) {
    orv::Engine::render.Connect([&] {
      char name[32];
      std::snprintf(name, sizeof name, "frame_%05d.png", written + 1);
      if (orv::Renderer::CaptureScreenshot((std::filesystem::path(args.frames_dir) / name).string())) ++written;
      else frames_ok = false;
    });
  }
  std::function<void(double, double)> after_frame;
  if (frame_stats.IsOpen()) after_frame = [&](double present_cpu, double wall) { frame_stats.Record(present_cpu, wall); };
  orv::LoopLimits limits;
  limits.seconds = args.seconds;
  orv::Window::RunLoop(limits, {}, after_frame);
  if (frame_stats.IsOpen()) std::printf("frame-stats: %s\n", frame_stats.Close().c_str());
  orv::Engine::Shutdown();
  orv::Window::Close();
  SDL_Quit();
  if (!args.frames_dir.empty()) {
    std::printf("orvantis-creatives: %d frames in %s\n", written, args.frames_dir.c_str());
    if (!frames_ok || written == 0) {
      std::fprintf(stderr, "orvantis-creatives: frames could not be written to %s\n", args.frames_dir.c_str());
      return 1;
    }
  }
  return 0;
}
