#pragma once
// The remote-configuration values an operator sets in a JSON file, served by GET /config. The
// file is read again when its modification time changes, so edits need no restart; a file that
// does not parse keeps the last good values, and so does one whose answer would be larger than
// the game reads (kMaxRemoteConfigAnswerBytes): the game would drop it whole and fall back to
// its defaults for every key.
#include <mutex>
#include <string>

#include "engine/platform/json_record.h"

namespace orv::server {

class RemoteConfig {
 public:
  // Reads the file at once, so that one the game could not read is refused (and logged) at start.
  explicit RemoteConfig(std::string path);

  // The JSON text of {"success":true,"values":{...}}; never longer than the game's limit.
  std::string Answer();
  // Why the file's current contents are not served (empty when they are), read again first.
  std::string LoadError();

 private:
  void ReloadIfChanged();

  std::string path_;
  std::mutex mu_;
  long long mtime_ns_ = -1;
  long long size_ = -1;
  std::string answer_ = R"({"success":true,"values":{}})";
  std::string error_;
};

}  // namespace orv::server
