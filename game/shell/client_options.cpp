/*
 * Reads the argument list from left to right into a ClientOptions, and words the messages that
 * depend on the result. ParseClientOptions stops at the first bad argument and returns the reason
 * in place of success; a switch given twice keeps its last value. The two message functions read
 * the finished options and return an empty string when there is nothing to say, so a caller can
 * print on that test alone. In them a negative time or a frame count of zero or less means that no
 * limit was given.
 */
#include "game/shell/client_options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "game/core/scenario.h"
#include "game/localization/localization.h"

namespace orv {

namespace {
// strtod stops at the first character it can't use, so the end pointer must sit on the terminator:
// "2.5" passes while "2.5s" fails. It also accepts words for infinity and NaN, which isfinite
// turns away, and that keeps the range tests and integer casts of the callers meaningful. `out`
// may be written even when the result is false.
bool ParseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(out);
}
}  // namespace

ParsedOptions ParseClientOptions(const std::vector<std::string>& args) {
  ParsedOptions p;
  ClientOptions& o = p.options;
  // Returns the whole result by value, so a failed parse still carries the switches read before
  // the bad one; callers have to look at ok first.
  auto fail = [&](std::string why) {
    p.ok = false;
    p.error = std::move(why);
    return p;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    const bool has_value = i + 1 < args.size();
    // Steps i onto the value it takes, so the loop's own ++i moves on to the next switch. The
    // number switches look at args[i + 1] first and step only once the value has passed.
    auto text_value = [&](std::string& out) {
      if (!has_value) return false;
      out = args[++i];
      return true;
    };
    double v = 0;
    if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--log") {
      o.log = true;
    } else if (flag == "--unpaced") {
      o.unpaced = true;
    } else if (flag == "--reveal-all") {
      o.reveal_all = true;
    } else if (flag == "--help" || flag == "-h") {
      o.help = true;
    } else if (flag == "--seconds") {
      if (!has_value || !ParseNumber(args[i + 1], v) || v < 0) return fail("--seconds needs a number of at least 0");
      o.seconds = v;
      ++i;
    } else if (flag == "--frames") {
      // The upper bound matters for the cast below: converting a double beyond the range of int is
      // undefined behaviour.
      if (!has_value || !ParseNumber(args[i + 1], v) || v < 1 || v > std::numeric_limits<int>::max())
        return fail("--frames needs a whole number of at least 1");
      o.frames = static_cast<int>(v);
      ++i;
    } else if (flag == "--width" || flag == "--height") {
      if (!has_value || !ParseNumber(args[i + 1], v) || v < 16 || v > 8192)
        return fail(flag + " must be between 16 and 8192");
      (flag == "--width" ? o.width : o.height) = static_cast<int>(v);
      o.size_given = true;
      ++i;
    } else if (flag == "--seed") {
      // A double holds each whole number up to 4294967295 (2^32 - 1) exactly, so the cast loses
      // nothing; 7 passes, while 7.5 differs from its floor and is refused.
      if (!has_value || !ParseNumber(args[i + 1], v) || v < 0 || v > 4294967295.0 || v != std::floor(v))
        return fail("--seed needs a whole number from 0 to 4294967295");
      o.seed = static_cast<std::uint32_t>(v);
      ++i;
    } else if (flag == "--screenshot") {
      if (!text_value(o.screenshot) || o.screenshot.empty()) return fail("--screenshot needs a file name");
    } else if (flag == "--scenario") {
      if (!text_value(o.scenario) || o.scenario.empty()) return fail("--scenario needs a name (see --help)");
    } else if (flag == "--language") {
      if (!text_value(o.language) || !Loc::IsSupported(o.language)) {
        std::string codes;
        for (const auto& l : Loc::Languages()) codes += (codes.empty() ? "" : ", ") + std::string(l.Code);
        return fail("--language needs one of " + codes);
      }
    } else if (flag == "--input") {
      if (!text_value(o.input_file) || o.input_file.empty()) return fail("--input needs a file name");
    } else if (flag == "--frame-stats") {
      if (!text_value(o.frame_stats) || o.frame_stats.empty()) return fail("--frame-stats needs a file name");
    } else {
      return fail("unknown option " + flag);
    }
  }
  p.ok = true;
  return p;
}

std::string EndlessRunHint(const ClientOptions& options) {
  // A limit of 0 seconds counts as an end, since only a negative value means none: --seconds 0
  // gives no hint.
  if (!options.headless || options.seconds >= 0 || options.frames > 0) return {};
  return "orvantis: running headless with no end; stop it with Ctrl+C (or end it with --seconds N or --frames N)";
}

std::string ScreenshotMissingText(const ClientOptions& options, bool reached_end, double game_seconds) {
  if (options.screenshot.empty()) return {};
  std::string path = options.screenshot;
  std::error_code ec;
  // The error_code overload reports a failed lookup without throwing; the path then stays as the
  // user typed it.
  if (const std::filesystem::path abs = std::filesystem::absolute(path, ec); !ec) path = abs.string();
  if (reached_end) return "orvantis: the screenshot could not be written to " + path;
  // A picture of an earlier moment under the asked name would pass for the one asked for.
  char at[32];
  // The time is made printable first: NaN, infinity and negative values show as 0.0, and 12.34
  // shows as 12.3.
  std::snprintf(at, sizeof at, "%.1f", std::isfinite(game_seconds) ? std::max(game_seconds, 0.0) : 0.0);
  std::string t = "orvantis: stopped from outside (a signal such as SIGTERM or Ctrl+C, or the window closed) at " +
                  std::string(at) + " s of game time, before the last frame";
  if (options.seconds >= 0) {
    char end[32];
    std::snprintf(end, sizeof end, "%g", options.seconds);
    t += " (" + std::string(end) + " s)";
  } else if (options.frames > 0) {
    t += " (frame " + std::to_string(options.frames) + ")";
  }
  t += ": no screenshot was taken, nothing was written to " + path;
  // The advice follows the cause: a run without a limit had no set last frame to capture, while a
  // paced headless run with one might only have needed to go faster.
  if (options.seconds < 0 && options.frames <= 0) t += "; give --seconds N or --frames N to end the run on the frame to capture";
  else if (options.headless && !options.unpaced) t += "; headless frames run at real time, --unpaced reaches the end sooner";
  return t;
}

std::string ClientHelpText() {
  std::string t =
      "usage: orvantis [options]\n"
      "\n"
      "  --headless          draw off screen (no display needed); without it a display is required\n"
      "  --seconds N         stop after N seconds of game time\n"
      "  --frames N          stop after N frames\n"
      "  --screenshot FILE   write the last frame as a PNG\n"
      "  --width W --height H  the frame size in pixels (default 720 x 1280)\n"
      "\n"
      "development switches (review and tests):\n"
      "  --log               keep the log on (the shipped client switches it off); lines carry the\n"
      "                      real seconds since start\n"
      "  --seed N            seed the engine's random generator and the particles with N instead of\n"
      "                      the clock, so a headless run with --screenshot repeats exactly\n"
      "  --scenario NAME     open a scenario on a fresh store under ORVANTIS_DATA_DIR\n"
      "  --language CODE     show the game in CODE (en, fr, ja, ar, ...) whatever the stored choice\n"
      "                      or a scenario's; the language list still switches it\n"
      "  --input FILE        play timed taps and drags from FILE (format below)\n"
      "  --frame-stats FILE  write each frame's main-thread CPU by part (simulation, each camera's\n"
      "                      submission, GL) and its wall time to FILE as CSV, in ms; a summary of\n"
      "                      medians and 99th percentiles goes to stdout at the end; frames of a\n"
      "                      prestige, a travel, a planet build or a save go again to\n"
      "                      FILE.marks.csv, and the summary gives each one's costliest frame\n"
      "  --unpaced           run headless frames as fast as possible (default: real-time pacing)\n"
      "  --reveal-all        reveal every feature and HUD element from the start (what a player who\n"
      "                      unlocked everything sees), as the remote show-everything switch does\n"
      "  --help              this text\n"
      "\n"
      "input file: one event per line, '#' starts a comment; times are seconds of game time since\n"
      "start, points are pixels from the top-left corner of the frame (as in a screenshot):\n"
      "  1.5 tap X Y\n"
      "  2.0 drag X1 Y1 X2 Y2 SECONDS\n"
      "\n"
      "environment: ORVANTIS_SERVER (the game server, default http://127.0.0.1:8787),\n"
      "             ORVANTIS_DATA_DIR (where the preference store lives)\n"
      "\n"
      "scenarios:\n";
  const auto all = Scenarios::All();
  if (all.empty()) t += "  (none)\n";
  // Names are padded to 22 characters so the descriptions line up: a name of 5 gets 17 spaces, and
  // one of 22 or more still gets a single space. The size test also keeps the unsigned subtraction
  // from wrapping.
  for (const Scenario* s : all) t += "  " + s->name + std::string(s->name.size() < 22 ? 22 - s->name.size() : 1, ' ') + s->description + "\n";
  return t;
}

}  // namespace orv
