/*
 * Serves a ready-made JSON answer from memory and rebuilds it when the file's modification time or
 * size differs from the last look. Both public calls take the mutex and check the file first. A
 * refused file leaves the previous answer in place and sets the error, while a missing one resets
 * the answer to no values.
 */
#include "server/settings/remote_config.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine/platform/log.h"
#include "wire/rules/remote_config_limit.h"

namespace orv::server {

RemoteConfig::RemoteConfig(std::string path) : path_(std::move(path)) {
  std::lock_guard lock(mu_);
  ReloadIfChanged();
}

// The caller must hold mu_. An unchanged file costs one stat call and no read.
void RemoteConfig::ReloadIfChanged() {
  if (path_.empty()) return;
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    // The value -2 means known to be missing, so the warning is logged once and not on each
    // request.
    if (mtime_ns_ != -2) log::Warn("Config", "remote configuration file " + path_ + " is missing; serving {}");
    mtime_ns_ = -2;
    size_ = -1;
    answer_ = R"({"success":true,"values":{}})";
    error_ = "remote configuration file " + path_ + " is missing";
    return;
  }
  // Nanoseconds tell apart two edits within one second: 5 s and 20 ns become 5000000020.
  const long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  if (mtime == mtime_ns_ && static_cast<long long>(st.st_size) == size_) return;
  // The stamps are stored before the contents are judged, so a bad file is reported once and read
  // again only after it changes.
  mtime_ns_ = mtime;
  size_ = static_cast<long long>(st.st_size);
  const std::size_t limit = kMaxRemoteConfigAnswerBytes;
  const auto refuse = [this](std::string why) {
    error_ = "remote configuration file " + path_ + " " + why + "; keeping the last values";
    log::Error("Config", error_);
  };
  // Compact text is rarely larger than the file; a file far above the limit is not read at all.
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > 4ULL * limit) {
    return refuse("is " + std::to_string(st.st_size) + " bytes, above the game's limit of " + std::to_string(limit));
  }
  std::ifstream in(path_, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  auto values = ParseJson(ss.str());
  if (!values || !values->is_object()) {
    error_ = "remote configuration file " + path_ + " is not a JSON object; keeping the last values";
    log::Warn("Config", error_);
    return;
  }
  Json answer = {{"success", true}, {"values", std::move(*values)}};
  // The limit applies to this final text, wrapper included, and replacing an invalid byte can make
  // it longer than the file.
  std::string text = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > limit) {
    return refuse("makes an answer of " + std::to_string(text.size()) + " bytes, above the game's limit of " +
                  std::to_string(limit) + " bytes");
  }
  answer_ = std::move(text);
  error_.clear();
  log::Info("Config", "remote configuration loaded from " + path_);
}

std::string RemoteConfig::Answer() {
  std::lock_guard lock(mu_);
  ReloadIfChanged();
  return answer_;
}

std::string RemoteConfig::LoadError() {
  std::lock_guard lock(mu_);
  ReloadIfChanged();
  return error_;
}

}  // namespace orv::server
