#pragma once
// The wire records of the cloud save's "saveCloudSave" and "loadCloudSave" functions, one
// definition for the client and the server so the two cannot drift apart. Header-only over
// orv_save_payload, which both sides link.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/json_record.h"
#include "wire/save/save_payload.h"

namespace orv {

struct SaveCloudSaveRequest {
  std::string payload;
  std::int32_t saveVersion = 0;
  std::int32_t schemaVersion = 0;
  std::int32_t syncedBuild = 0;
  std::vector<std::string> knownKeys;
  std::vector<std::string> knownKeyPrefixes;
  std::string deviceId;
  CloudSaveSummary summary;
};
ORV_RECORD(SaveCloudSaveRequest, payload, saveVersion, schemaVersion, syncedBuild, knownKeys, knownKeyPrefixes,
           deviceId, summary)

struct SaveCloudSaveResponse {
  bool success = false;
  std::int32_t saveVersion = 0;
  std::int64_t serverUpdatedAtMs = 0;
  std::string error;
  std::int64_t retryAfterMs = 0;
};
ORV_RECORD(SaveCloudSaveResponse, success, saveVersion, serverUpdatedAtMs, error, retryAfterMs)

struct LoadCloudSaveResponse {
  bool success = false;
  bool exists = false;
  std::string payload;
  std::int32_t saveVersion = 0;
  std::int32_t schemaVersion = 0;
  std::int64_t serverUpdatedAtMs = 0;
  std::string lastWriterDeviceId;
  CloudSaveSummary summary;
  std::string error;
};
ORV_RECORD(LoadCloudSaveResponse, success, exists, payload, saveVersion, schemaVersion, serverUpdatedAtMs,
           lastWriterDeviceId, summary, error)

}  // namespace orv
