#pragma once
// The cloud save of an e-mail account: "loadCloudSave", "saveCloudSave" and "deleteAccount".
// A save is a compare-and-set on the save version; its payload is decoded with every bound of
// the snapshot format before anything is stored.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/json_record.h"
#include "wire/save/cloud_save_wire.h"
#include "wire/save/save_payload.h"
#include "server/http/functions.h"
#include "server/core/rate_limiter.h"
#include "server/settings/settings.h"
#include "server/auth/account_store.h"
#include "server/cloudsave/cloud_save_store.h"
#include "server/cloudsave/payload_check.h"

namespace orv::server {

// The wire records are shared with the client.
using ::orv::LoadCloudSaveResponse;
using ::orv::SaveCloudSaveRequest;
using ::orv::SaveCloudSaveResponse;

// A summary that shows no progress at all (nothing cleared, first galaxy, no prestige, no purchase).
bool IsFreshSummary(const CloudSaveSummary& s);

// Strict reading of the upload body: types and ranges checked, sizes bounded. Empty on success,
// else the reason. The payload is moved out of the body.
std::string ParseSaveRequest(Json& body, SaveCloudSaveRequest& out);

class CloudSaveFunctions {
 public:
  static constexpr std::size_t kMaxDeviceIdBytes = 128;
  static constexpr std::size_t kMaxNicknameBytes = ::orv::server::kMaxNicknameBytes;
  static constexpr std::size_t kMaxKnownKeys = 1000;
  static constexpr std::size_t kMaxKeyBytes = 256;

  // `deleted`, when set, is told of an account deleted here before the deletion is answered (the
  // caller check's cache forgets it).
  CloudSaveFunctions(CloudSaveStore& saves, AccountStore& accounts, const ServerSettings& settings, RateLimiter& limiter,
                     std::function<void(const std::string& uid)> deleted = {});
  void RegisterWith(FunctionRegistry& registry);

  FunctionReply Load(const FunctionCall& call);
  // Answers through `done`: from the store's writer once the save committed.
  void Save(const FunctionCall& call, std::shared_ptr<FunctionCompletion> done);
  // The same, waiting for the commit on the calling thread.
  FunctionReply Save(const FunctionCall& call);
  FunctionReply DeleteAccount(const FunctionCall& call);

 private:
  // The checks before any write, and the record to store; a reply when the save is refused.
  std::optional<FunctionReply> Prepare(const FunctionCall& call, SaveCloudSaveRequest& req, CloudSaveRecord& rec);
  FunctionReply StoreJudged(const CloudSaveRecord& rec, bool fresh, Flush flush);
  static FunctionReply Stored(const CloudSaveRecord& rec);

  CloudSaveStore& saves_;
  AccountStore& accounts_;
  const ServerSettings& settings_;
  RateLimiter& limiter_;
  std::function<void(const std::string&)> deleted_;
};

}  // namespace orv::server
