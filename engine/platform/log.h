#pragma once
// Log lines carry their owner in brackets: "[CloudSave] upload failed".
#include <functional>
#include <string>
#include <string_view>

namespace orv::log {

enum class Level { Info, Warning, Error };

void Info(std::string_view owner, std::string_view message);
void Warn(std::string_view owner, std::string_view message);
void Error(std::string_view owner, std::string_view message);
void Write(Level level, std::string_view owner, std::string_view message);

// The shipped client switches the default logger off; tests capture lines through a sink.
void SetEnabled(bool enabled);
bool Enabled();

// Receives every formatted line ("[Owner] message") while enabled; replaces stderr output when set.
// Lines reach the sink one at a time (never concurrently); a sink may log or replace itself.
// An empty owner gives the message alone. Passing an empty Sink restores stderr output.
using Sink = std::function<void(Level, const std::string& line)>;
void SetSink(Sink sink);

// Lines below this level are dropped (default Info: everything passes).
void SetMinimumLevel(Level level);

// The formatted line for an owner and a message.
std::string FormatLine(std::string_view owner, std::string_view message);

// Binds an owner once: Logger log("CloudSave"); log.Warn("upload failed");
class Logger {
 public:
  explicit Logger(std::string owner) : owner_(std::move(owner)) {}
  void Info(std::string_view message) const { log::Info(owner_, message); }
  void Warn(std::string_view message) const { log::Warn(owner_, message); }
  void Error(std::string_view message) const { log::Error(owner_, message); }
  const std::string& owner() const { return owner_; }

 private:
  std::string owner_;
};

}  // namespace orv::log
