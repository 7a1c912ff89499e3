#pragma once
// The client's command line. Besides the run limits there are development switches for review
// and tests: --log, --seed, --scenario, --language, --input, --frame-stats, --unpaced and --reveal-all.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv {

struct ClientOptions {
  bool headless = false;
  double seconds = -1;
  int frames = -1;
  std::string screenshot;
  int width = 720;
  int height = 1280;
  bool size_given = false;
  bool log = false;
  std::optional<std::uint32_t> seed;
  std::string scenario;
  std::string language;  // a supported code, or empty: the stored choice
  std::string input_file;
  std::string frame_stats;
  bool unpaced = false;
  bool reveal_all = false;  // every feature revealed, as the remote show-everything switch does
  bool help = false;
};

struct ParsedOptions {
  bool ok = false;
  std::string error;  // why not, when !ok
  ClientOptions options;
};

ParsedOptions ParseClientOptions(const std::vector<std::string>& args);
// What a headless run with no end (neither --seconds nor --frames) says once at its start, so
// whoever started it knows how to stop it; empty for every other run.
std::string EndlessRunHint(const ClientOptions& options);
// What the client says when --screenshot was given and no file was written. `reached_end`: the run
// came to its last frame (so the capture was tried and the file could not be written); otherwise
// it was stopped from outside (a SIGTERM or SIGINT, the window closed) after `game_seconds`, before
// the frame it was to capture, and no picture was taken. Empty without --screenshot.
std::string ScreenshotMissingText(const ClientOptions& options, bool reached_end, double game_seconds);
// The --help text, listing every switch and the registered scenarios.
std::string ClientHelpText();

}  // namespace orv
