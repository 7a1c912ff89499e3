#include "engine/platform/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace orv::log {

namespace {

struct State {
  // Recursive: a sink that logs, or swaps the sink, runs on the thread holding the lock.
  std::recursive_mutex mu;
  Sink sink;
  std::atomic<bool> enabled{true};
  std::atomic<int> min_level{static_cast<int>(Level::Info)};
};

State& TheState() {
  static State s;
  return s;
}

const char* StderrTag(Level level) {
  switch (level) {
    case Level::Warning:
      return "warning: ";
    case Level::Error:
      return "error: ";
    default:
      return "";
  }
}

}  // namespace

std::string FormatLine(std::string_view owner, std::string_view message) {
  std::string line;
  if (owner.empty()) return std::string(message);
  line.reserve(owner.size() + message.size() + 3);
  line.push_back('[');
  line.append(owner);
  line.append("] ");
  line.append(message);
  return line;
}

void Write(Level level, std::string_view owner, std::string_view message) {
  State& s = TheState();
  if (!s.enabled.load(std::memory_order_relaxed)) return;
  if (static_cast<int>(level) < s.min_level.load(std::memory_order_relaxed)) return;
  const std::string line = FormatLine(owner, message);
  std::lock_guard lock(s.mu);
  if (s.sink) {
    const Sink sink = s.sink;  // the sink may replace itself while it runs
    sink(level, line);
    return;
  }
  std::fprintf(stderr, "%s%s\n", StderrTag(level), line.c_str());
}

void Info(std::string_view owner, std::string_view message) { Write(Level::Info, owner, message); }
void Warn(std::string_view owner, std::string_view message) { Write(Level::Warning, owner, message); }
void Error(std::string_view owner, std::string_view message) { Write(Level::Error, owner, message); }

void SetEnabled(bool enabled) { TheState().enabled.store(enabled); }
bool Enabled() { return TheState().enabled.load(); }

void SetSink(Sink sink) {
  State& s = TheState();
  std::lock_guard lock(s.mu);
  s.sink = std::move(sink);
}

void SetMinimumLevel(Level level) { TheState().min_level.store(static_cast<int>(level)); }

}  // namespace orv::log
