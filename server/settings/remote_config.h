#pragma once
// The remote-configuration values an operator sets in a JSON file, served by GET /config. The
// file is read again when its modification time changes, so edits need no restart; a file that
// does not parse keeps the last good values.
#include <mutex>
#include <string>

#include "engine/platform/json_record.h"

namespace orv::server {

class RemoteConfig {
 public:
  explicit RemoteConfig(std::string path) : path_(std::move(path)) {}

  // The JSON text of {"success":true,"values":{...}}.
  std::string Answer();

 private:
  void ReloadIfChanged();

  std::string path_;
  std::mutex mu_;
  long long mtime_ns_ = -1;
  long long size_ = -1;
  std::string answer_ = R"({"success":true,"values":{}})";
};

}  // namespace orv::server
