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
using Sink = std::function<void(Level, const std::string& line)>;
void SetSink(Sink sink);

}  // namespace orv::log
