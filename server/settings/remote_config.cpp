#include "server/settings/remote_config.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine/platform/log.h"

namespace orv::server {

void RemoteConfig::ReloadIfChanged() {
  if (path_.empty()) return;
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    if (mtime_ns_ != -2) log::Warn("Config", "remote configuration file " + path_ + " is missing; serving {}");
    mtime_ns_ = -2;
    answer_ = R"({"success":true,"values":{}})";
    return;
  }
  const long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  if (mtime == mtime_ns_ && static_cast<long long>(st.st_size) == size_) return;
  mtime_ns_ = mtime;
  size_ = static_cast<long long>(st.st_size);
  std::ifstream in(path_, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  auto values = ParseJson(ss.str());
  if (!values || !values->is_object()) {
    log::Warn("Config", "remote configuration file " + path_ + " is not a JSON object; keeping the last values");
    return;
  }
  Json answer = {{"success", true}, {"values", std::move(*values)}};
  answer_ = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  log::Info("Config", "remote configuration loaded from " + path_);
}

std::string RemoteConfig::Answer() {
  std::lock_guard lock(mu_);
  ReloadIfChanged();
  return answer_;
}

}  // namespace orv::server
