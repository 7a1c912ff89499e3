// The cloud functions "saveCloudSave", "loadCloudSave" and "deleteAccount" through their handler
// core, without sockets, on a fresh in-memory store per input. The input is the request body.
// Every answer is a JSON object whose success flag matches its status; a save is accepted only
// when the strict request reading and the payload check pass, and then loads back exactly and
// decodes on the client; a version never goes back; anonymous callers are refused.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/utf.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_quiet_log.h"
#include "wire/save/save_payload.h"
#include "server/cloudsave/cloud_save.h"
#include "server/cloudsave/payload_check.h"
#include "fuzz/fuzz_server_stores.h"

namespace {

using namespace orv::server;

constexpr std::int64_t kNowMs = 1'800'000'000'000;

// The answer's success flag, checked against its status.
orv::Json Answer(const FunctionReply& reply) {
  const auto j = orv::ParseJson(reply.body);
  ORV_FUZZ_CHECK(j && j->is_object());
  const auto it = j->find("success");
  ORV_FUZZ_CHECK(it != j->end() && it->is_boolean());
  ORV_FUZZ_CHECK(it->get<bool>() == (reply.status == 200));
  return *j;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto body = text.empty() ? std::optional<orv::Json>(orv::Json::object()) : orv::ParseJson(text);
  if (!body || !body->is_object()) return 0;  // the front answers 400 before any function runs

  FuzzStores stores;
  ServerSettings settings;
  RateLimiter limiter;
  CloudSaveFunctions functions(*stores.saves, *stores.accounts, settings, limiter);
  UserRecord pilot{"pilot-uid", kNowMs, false, "pilot@example.com", "hash"};
  UserRecord guest{"guest-uid", kNowMs, false, "", ""};
  ORV_FUZZ_CHECK(stores.accounts->CreateUserWithEmail(pilot) == CredentialResult::Ok);
  ORV_FUZZ_CHECK(stores.accounts->CreateUser(guest));
  // A handler may move members out of its body, so every call reads a copy of its own.
  std::deque<orv::Json> bodies;
  auto call = [&](const UserRecord& user, std::int64_t at) {
    return FunctionCall{user.uid, &user, &bodies.emplace_back(*body), "203.0.113.9", at};
  };

  SaveCloudSaveRequest request;
  orv::Json parsed = *body;
  const std::string parse_error = ParseSaveRequest(parsed, request);
  const FunctionReply saved = functions.Save(call(pilot, kNowMs));
  const orv::Json answer = Answer(saved);
  if (!parse_error.empty()) ORV_FUZZ_CHECK(saved.status == 400);
  if (saved.status == 200) {
    ORV_FUZZ_CHECK(parse_error.empty() && CheckSavePayload(request.payload).empty());
    ORV_FUZZ_CHECK(request.payload.size() <= settings.max_payload_chars);
    // What the server keeps, the client can read.
    try {
      (void)orv::SavePayload::Decode(request.payload);
    } catch (const orv::InvalidDataError&) {
      ORV_FUZZ_CHECK(!"stored a payload the client cannot decode");
    }
    const FunctionReply loaded = functions.Load(call(pilot, kNowMs + 1));
    const auto got = orv::FromJsonText<LoadCloudSaveResponse>(loaded.body);
    ORV_FUZZ_CHECK(loaded.status == 200 && got && got->success && got->exists);
    ORV_FUZZ_CHECK(got->payload == request.payload && got->saveVersion == request.saveVersion &&
                   got->schemaVersion == request.schemaVersion);
    if (orv::utf::IsValidUtf8(request.deviceId)) ORV_FUZZ_CHECK(got->lastWriterDeviceId == request.deviceId);
    if (orv::utf::IsValidUtf8(request.summary.nickname)) ORV_FUZZ_CHECK(got->summary == request.summary);
    // The same version again does not advance.
    const FunctionReply again = functions.Save(call(pilot, kNowMs + 2));
    (void)Answer(again);
    ORV_FUZZ_CHECK(again.status == 409 || again.status == 429);
  }

  // Anonymous players have no cloud save.
  ORV_FUZZ_CHECK(functions.Save(call(guest, kNowMs)).status == 403);
  ORV_FUZZ_CHECK(functions.Load(call(guest, kNowMs)).status == 403);

  const FunctionReply deleted = functions.DeleteAccount(call(pilot, kNowMs + 3));
  (void)Answer(deleted);
  ORV_FUZZ_CHECK(deleted.status == 200 && !stores.accounts->GetUser(pilot.uid) && !stores.saves->GetCloudSave(pilot.uid));
  return 0;
}
