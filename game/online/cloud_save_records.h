#pragma once
// The wire records of the cloud save's two functions and the downloaded save as the game sees it.
#include <cstdint>
#include <string>

#include "wire/save/cloud_save_wire.h"
#include "wire/save/save_payload.h"

namespace orv::online {

// The client's names for the shared wire records.
using SaveCloudSaveRequestDTO = SaveCloudSaveRequest;
using SaveCloudSaveResponseDTO = SaveCloudSaveResponse;
using LoadCloudSaveResponseDTO = LoadCloudSaveResponse;

struct CloudSaveRemote {
  std::string Payload;
  std::int32_t SaveVersion = 0;
  std::int32_t SchemaVersion = 0;
  std::int64_t ServerUpdatedAtMs = 0;
  std::string LastWriterDeviceId;
  CloudSaveSummary Summary;
};

}  // namespace orv::online
