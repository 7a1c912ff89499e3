#pragma once
// The wire records of the cloud save's two functions and the downloaded save as the game sees it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/json_record.h"
#include "game/state/save_payload.h"

namespace orv::online {

struct SaveCloudSaveRequestDTO {
  std::string payload;
  std::int32_t saveVersion = 0;
  std::int32_t schemaVersion = 0;
  std::int32_t syncedBuild = 0;
  std::vector<std::string> knownKeys;
  std::vector<std::string> knownKeyPrefixes;
  std::string deviceId;
  CloudSaveSummary summary;
};
ORV_RECORD(SaveCloudSaveRequestDTO, payload, saveVersion, schemaVersion, syncedBuild, knownKeys, knownKeyPrefixes,
           deviceId, summary)

struct SaveCloudSaveResponseDTO {
  bool success = false;
  std::int32_t saveVersion = 0;
  std::int64_t serverUpdatedAtMs = 0;
  std::string error;
  std::int64_t retryAfterMs = 0;
};
ORV_RECORD(SaveCloudSaveResponseDTO, success, saveVersion, serverUpdatedAtMs, error, retryAfterMs)

struct LoadCloudSaveResponseDTO {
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
ORV_RECORD(LoadCloudSaveResponseDTO, success, exists, payload, saveVersion, schemaVersion, serverUpdatedAtMs,
           lastWriterDeviceId, summary, error)

struct CloudSaveRemote {
  std::string Payload;
  std::int32_t SaveVersion = 0;
  std::int32_t SchemaVersion = 0;
  std::int64_t ServerUpdatedAtMs = 0;
  std::string LastWriterDeviceId;
  CloudSaveSummary Summary;
};

}  // namespace orv::online
