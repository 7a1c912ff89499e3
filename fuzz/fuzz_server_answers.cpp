// The game server's answers as the client reads them: remote configuration, cloud save (load and
// save), profile, account deletion, event boards and claims of every mode, purchase verification,
// and the session answers of sign-in (those through a loopback server that answers the body, as
// the auth service reads them inside its transfer's completion: the task must settle).
// The first byte picks the reader and whether the transfer counts as answered with 200, the rest
// is the body. No reader throws (an escaping exception is a crash here, as it would leave the
// task waiting for good); what each lets through holds the bounds the game relies on.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <thread>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/http.h"
#include "engine/platform/json_record.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/prefs.h"
#include "engine/platform/log.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_quiet_log.h"
#include "game/events/framework/event_client.h"
#include "wire/events/dyson_wire.h"
#include "wire/events/exoplanet_wire.h"
#include "wire/events/mode_descriptor.h"
#include "game/monetisation/receipt_verifier.h"
#include "game/online/account_controller.h"
#include "game/online/cloud_save_records.h"
#include "game/online/profile_client.h"
#include "game/state/remote_config_keys.h"
#include "game/state/remote_gameplay_overrides.h"
#include "game/state/remote_values.h"
#include "wire/save/save_payload.h"
#include "services/auth/auth_service.h"
#include "tests/support/answer_server.h"

namespace {

using namespace orv;

// Holds one typed read to the limits its key definition declares. An empty optional passes, since
// a reader may answer nothing; only a value that was let through is judged. With min 0 and
// min_exclusive set, 0 fails and 0.5 passes; without the flag 0 passes too.
template <typename V>
void InRange(const RemoteKeyDef& def, const std::optional<V>& v) {
  if (!v) return;
  const double x = static_cast<double>(*v);
  ORV_FUZZ_CHECK(std::isfinite(x));
  ORV_FUZZ_CHECK(def.min_exclusive ? x > def.min : x >= def.min);
  // The upper bound is optional and inclusive: a key without max is bounded only from below,
  // though still finite.
  if (def.max) ORV_FUZZ_CHECK(x <= *def.max);
}

// Takes no transfer flag, so bit 3 of the first byte changes nothing for this reader. Text that
// doesn't parse as JSON ends the round before any key is read.
void RemoteConfig(const std::optional<std::string>& body) {
  if (!body) return;
  const auto j = ParseJson(*body);
  if (!j) return;
  const RemoteValues values(*j);
  for (const RemoteKeyDef& def : RemoteConfigKeys::All()) {
    (void)values.GetString(def.key);
    (void)values.GetLong(def.key);
    (void)values.GetDouble(def.key);
    (void)values.GetBool(def.key);
    // The four getters above run on every key whatever its declared type, so a value of the wrong
    // type meets each conversion. From here only the reader matching the declared type runs, and
    // its result is checked where the type has bounds.
    switch (def.type) {
      case RemoteKeyType::Int: InRange(def, values.ReadInt(def.key)); break;
      case RemoteKeyType::Double: InRange(def, values.ReadDouble(def.key)); break;
      case RemoteKeyType::Float: InRange(def, values.ReadFloat(def.key)); break;
      case RemoteKeyType::Flag: (void)values.ReadBool(def.key); break;
      case RemoteKeyType::Text: (void)values.ReadString(def.key); break;
      case RemoteKeyType::DoubleList:
        if (const auto list = values.TierList(def.key)) {
          ORV_FUZZ_CHECK(list->size() <= RemoteConfigKeys::kMaxListEntries);
          for (const double v : *list) ORV_FUZZ_CHECK(std::isfinite(v) && v > 0);
        }
        break;
      case RemoteKeyType::PriceList:
        if (const auto list = values.PriceList(def.key)) {
          ORV_FUZZ_CHECK(list->size() <= RemoteConfigKeys::kMaxListEntries);
          for (const std::int64_t v : *list) ORV_FUZZ_CHECK(v >= 1);
        }
        break;
      // This type is read but not passed to InRange, so the key's min and max are not asserted for
      // it.
      case RemoteKeyType::Int64: (void)values.GetLong(def.key); break;
    }
  }
  // The overrides are reached through static calls and outlive one input. Resetting before the
  // read keeps the checks below about this body, so that a failing input can be replayed alone.
  RemoteGameplayOverrides::Reset();
  RemoteGameplayOverrides::Read(*j);
  const RemoteGameplayValues& g = RemoteGameplayOverrides::Values();
  if (g.LevelCostGrowth) ORV_FUZZ_CHECK(*g.LevelCostGrowth >= RemoteGameplayOverrides::kMinLevelCostGrowth);
  for (const auto* list : {&g.TierBaseCost, &g.TierBaseDamage})
    for (const double v : *list) ORV_FUZZ_CHECK(std::isfinite(v) && v > 0);
}

// The payload a load answer carries is decoded as the apply does, every integer held in its range.
void CloudSave(bool ok, const std::optional<std::string>& body) {
  if (!body || body->empty()) return;
  // The same body is tried first as a save answer and then as a load answer. The parse sits in the
  // initialiser, so it runs even when ok is false; only the use of the result depends on ok and
  // success.
  if (const auto saved = FromJsonText<online::SaveCloudSaveResponseDTO>(*body); saved && ok && saved->success)
    (void)saved->serverUpdatedAtMs;
  const auto r = FromJsonText<online::LoadCloudSaveResponseDTO>(*body);
  if (!r || !ok || !r->success || !r->exists || r->payload.empty()) return;
  LocalSaveSnapshot snapshot;
  try {
    // InvalidDataError is the one refusal expected of the decoder. Any other exception leaves this
    // function and ends the run as a crash.
    snapshot = SavePayload::Decode(r->payload);
  } catch (const InvalidDataError&) {
    return;
  }
  for (const LocalSaveEntry& e : snapshot.Entries) {
    if (!e.IsInt) continue;
    const auto key = SaveKeyRegistry::IntKeyOf(e.Key);
    if (!key) continue;
    // The stored integer may be any value; Bounded must bring it into the range of its own key.
    // Entries that aren't integers, or whose key the registry doesn't know as an integer key, are
    // skipped above.
    const std::int32_t v = SaveKeyRegistry::Bounded(e.Key, e.IntValue);
    ORV_FUZZ_CHECK(v >= key->min && v <= key->max);
  }
  ORV_FUZZ_CHECK(SaveKeyRegistry::HighestGalaxyIn(snapshot) <= SaveKeyRegistry::kMaxGalaxyNumber);
}

// The check runs one way: a failed transfer must never be accepted, whatever its body says, while
// a successful one may still be refused.
void Profile(bool ok, const std::optional<std::string>& body) {
  const auto out = online::ProfileClient::ReadAnswer(ok, body);
  if (!ok) ORV_FUZZ_CHECK(!out.accepted);
}

// Deletion may count as confirmed only when the transfer succeeded and a body came with it; either
// one missing must read as unconfirmed.
void Account(bool ok, const std::optional<std::string>& body) {
  if (online::AccountController::IsDeleteConfirmed(ok, body)) ORV_FUZZ_CHECK(ok && body);
}

// The body goes through the board and claim readers of one mode, then through the Dyson and
// exoplanet readers whatever the mode. pick arrives as 0 to 7, so 7 wraps round to the same mode
// as 0.
void Events(std::uint8_t pick, bool ok, const std::optional<std::string>& body) {
  const auto& mode = events::ModeDescriptors::Of(static_cast<events::EventModeId>(pick % 7));
  const events::BoardReply board = events::EventClient::ReadBoard(mode, ok, body);
  // A reply marked as failed or unreadable must not also report success, or a caller testing
  // success alone would act on an answer that was never read.
  if (board.connection_failed || board.unreadable) ORV_FUZZ_CHECK(!board.answer.success);
  const events::ClaimReply claim = events::EventClient::ReadClaim(mode, ok, body);
  if (claim.connection_failed || claim.unreadable) ORV_FUZZ_CHECK(!claim.answer.success);
  // The Dyson and exoplanet members beside every mode's: rows, the claim outcome, the ring and stars.
  const auto j = body ? ParseJson(*body) : std::nullopt;
  if (!j || !j->is_object()) return;
  std::string bad;
  const auto rows = [&](const Json& list) {
    if (!list.is_array()) return;
    for (const Json& r : list) {
      (void)events::DysonWire::ReadSeat(r, &bad);
      (void)events::ExoplanetWire::ReadSeat(r, &bad);
    }
  };
  if (auto it = j->find("bucket"); it != j->end()) rows(*it);
  // The single player row is wrapped in a one-element array so that it takes the same path as the
  // bucket's rows.
  if (auto it = j->find("player"); it != j->end()) rows(Json::array({*it}));
  // A claim in the parsed board must come from a claim member in the JSON, not from a default.
  if (const auto board = events::DysonWire::ReadBoard(*j, &bad); board && board->claim)
    ORV_FUZZ_CHECK(j->contains("claim"));
  for (const char* name : {"pendingResult", "lastResult", "result"})
    if (auto it = j->find(name); it != j->end()) {
      (void)events::DysonWire::ReadResultPlanet(*it, &bad);
      (void)events::ExoplanetWire::ReadResultOrbits(*it, &bad);
    }
  if (auto it = j->find("config"); it != j->end() && it->is_object()) {
    if (auto r = it->find("ring"); r != it->end())
      if (const auto ring = events::DysonWire::ReadRing(*r, &bad))
        ORV_FUZZ_CHECK(events::DysonRing::HomeColumnsAt(*ring, 1'000'000) >= 1);
    if (auto p = it->find("planets"); p != it->end())
      if (const auto planets = events::DysonWire::ReadPlanets(*p, &bad)) {
        // Planets that were accepted must stay usable far beyond ordinary play: each height is at
        // least 1, and even at 1e9 the lookup must land between 1 and kMaxPlanet.
        ORV_FUZZ_CHECK(events::DysonRing::HeightOf(*planets, 7) >= 1);
        const std::int32_t star = events::DysonRing::PlanetAt(*planets, 1e9);
        ORV_FUZZ_CHECK(star >= 1 && star <= events::DysonRing::kMaxPlanet);
      }
  }
}

// The transaction is fixed and only the answer varies. A missing body is passed as a null pointer,
// and a grant needs both a Verified answer and a successful transfer.
void Purchase(bool ok, const std::optional<std::string>& body) {
  const store::StoreTransaction tx{"tx-1", "gems_small", "receipt"};
  const VerifyAnswer a = ServerReceiptVerifier::Read(tx, ok, body ? &*body : nullptr);
  if (a.grant) ORV_FUZZ_CHECK(a.kind == VerifyAnswer::Kind::Verified && ok);
}

// Pumps the main thread while it waits, because completions are delivered there and a plain sleep
// would never see the task finish. The deadline turns a task that never settles into a failed
// check instead of a hang.
template <typename T>
void Settles(const auth::AuthTask<T>& task) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (!task.IsCompleted() && std::chrono::steady_clock::now() < deadline) {
    PumpMainThread();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ORV_FUZZ_CHECK(task.IsCompleted());
}

// Runs a real sign-in against a loopback server shared by all inputs, with its answer replaced
// each time. A missing body is served as an empty one. The preference store is new per call, so no
// session carries over from an earlier input.
void Session(bool ok, const std::optional<std::string>& body) {
  static testing::AnswerServer server;
  server.Set(ok ? 200 : 400, body.value_or(""));
  HttpClient http;
  MemoryPreferenceStore prefs;
  {
    // The service holds on to http and prefs, so both are declared outside this block and outlive
    // it.
    auth::ServerAuthService service(auth::ServerAuthOptions{server.base_url(), 5, 5}, http, prefs);
    const auto signed_in = service.SignInAnonymously();
    Settles(signed_in);
    if (!signed_in.IsFaulted()) {
      ORV_FUZZ_CHECK(service.CurrentUser() && !service.CurrentUser()->uid.empty());
      // A session that was taken is read back from the store by the next start.
      auth::ServerAuthService again(auth::ServerAuthOptions{server.base_url(), 5, 5}, http, prefs);
      // The second service never signs in, so its user can only come from what the first one
      // stored in prefs.
      ORV_FUZZ_CHECK(again.CurrentUser() && again.CurrentUser()->uid == service.CurrentUser()->uid);
    } else {
      // A faulted sign-in must leave no user behind, not even a partly filled one.
      ORV_FUZZ_CHECK(!service.CurrentUser());
    }
  }
  // Transfers can still be pending once the services are gone. They are drained here, before http
  // is destroyed on return, so their completions also run without a living service.
  while (http.pending() > 0) {
    PumpMainThread();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace

// The low three bits pick the reader, and 6 and 7 both go to Events, which takes its mode from the
// top three bits. For example 0x46 gives reader 6, a successful transfer with a body, and mode 2.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t pick = data[0];
  // Bit 3: the transfer failed; bit 4: answered without a body.
  const bool ok = (pick & 0x08) == 0;
  // An input of one byte gives a body that is present but empty, which the readers must tell apart
  // from no body at all.
  const std::optional<std::string> body =
      (pick & 0x10) ? std::nullopt : std::optional<std::string>(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  switch (pick % 8) {
    case 0: RemoteConfig(body); break;
    case 1: CloudSave(ok, body); break;
    case 2: Profile(ok, body); break;
    case 3: Account(ok, body); break;
    case 4: Purchase(ok, body); break;
    case 5: Session(ok, body); break;
    default: Events(static_cast<std::uint8_t>(pick >> 5), ok, body); break;
  }
  return 0;
}
