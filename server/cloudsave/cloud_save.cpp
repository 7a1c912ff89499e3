/*
 * Answers the calls that load a cloud save, store one and delete an account. A save first goes
 * through Prepare, which checks and converts the request, and then takes one of two ways. One that
 * looks like a new game is judged against the stored save by StoreJudged; any other is first tried
 * as a single write, with StoreJudged as the fallback that finds the reason for a refusal. Rule
 * violations become replies with a status and an error code, while store failures travel as
 * exceptions.
 */
#include "server/cloudsave/cloud_save.h"

#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/platform/log.h"
#include "server/cloudsave/payload_check.h"
#include "wire/save/save_payload.h"

namespace orv::server {
namespace {

constexpr const char* kOwner = "CloudSave";
// Bounds the rereads when other writers keep winning the race in StoreJudged.
constexpr int kCasAttempts = 4;

template <typename Int>
bool ReadInt(const Json& obj, const char* name, Int& out, std::string& err) {
  auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return true;  // absent members keep their defaults
  if (!it->is_number_integer()) {
    err = std::string(name) + " must be an integer";
    return false;
  }
  // The parser holds non-negative numbers as unsigned. Comparing them as such comes first, because
  // a value above the signed 64-bit range could turn negative in the signed branch and pass as
  // small. For a 32-bit member, 3000000000 is refused here.
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
      err = std::string(name) + " is out of range";
      return false;
    }
    out = static_cast<Int>(v);
    return true;
  }
  const auto v = it->get<std::int64_t>();
  if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) {
    err = std::string(name) + " is out of range";
    return false;
  }
  out = static_cast<Int>(v);
  return true;
}

// Too long a string is refused, not cut, and the limit counts bytes, not characters. As in
// ReadInt, an absent or null member succeeds and leaves `out` alone.
bool ReadString(const Json& obj, const char* name, std::string& out, std::size_t max_bytes, std::string& err) {
  auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_string()) {
    err = std::string(name) + " must be a string";
    return false;
  }
  const auto& s = it->get_ref<const std::string&>();
  if (s.size() > max_bytes) {
    err = std::string(name) + " is too long";
    return false;
  }
  out = s;
  return true;
}

bool ReadStrings(const Json& obj, const char* name, std::vector<std::string>& out, std::string& err) {
  auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_array() || it->size() > CloudSaveFunctions::kMaxKnownKeys) {
    err = std::string(name) + " must be a list of at most " + std::to_string(CloudSaveFunctions::kMaxKnownKeys) +
          " strings";
    return false;
  }
  // Replaces the defaults only once the list's form and length are accepted. A bad element further
  // on leaves `out` partly filled, so callers must drop it on failure.
  out.clear();
  for (const auto& e : *it) {
    if (!e.is_string() || e.get_ref<const std::string&>().size() > CloudSaveFunctions::kMaxKeyBytes) {
      err = std::string(name) + " must hold short strings";
      return false;
    }
    out.push_back(e.get<std::string>());
  }
  return true;
}

bool ReadSummary(const Json& obj, CloudSaveSummary& s, std::string& err) {
  auto it = obj.find("summary");
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_object()) {
    err = "summary must be an object";
    return false;
  }
  const Json& j = *it;
  // The chain stops at the first failure, so `err` names that member; members read before it have
  // already been written to `s`.
  if (!ReadInt(j, "galaxy", s.galaxy, err) || !ReadInt(j, "planet", s.planet, err) ||
      !ReadInt(j, "highestGalaxy", s.highestGalaxy, err) || !ReadInt(j, "planetsCleared", s.planetsCleared, err) ||
      !ReadInt(j, "lifetimePlanets", s.lifetimePlanets, err) || !ReadInt(j, "prestiges", s.prestiges, err) ||
      !ReadInt(j, "playtimeSec", s.playtimeSec, err) || !ReadInt(j, "gems", s.gems, err) ||
      !ReadString(j, "nickname", s.nickname, CloudSaveFunctions::kMaxNicknameBytes, err))
    return false;
  // Shown to other players on leaderboards: no NUL or other control character is stored.
  if (HoldsControlCharacters(s.nickname)) {
    err = "nickname must not hold control characters";
    return false;
  }
  if (auto h = j.find("hasPurchases"); h != j.end() && !h->is_null()) {
    if (!h->is_boolean()) {
      err = "hasPurchases must be true or false";
      return false;
    }
    s.hasPurchases = h->get<bool>();
  }
  return true;
}

FunctionReply Reply(int status, const SaveCloudSaveResponse& r) { return {status, ToJsonText(r)}; }

FunctionReply SaveError(int status, const std::string& code, std::int64_t retry_after_ms = 0) {
  SaveCloudSaveResponse r;
  r.error = code;
  r.retryAfterMs = retry_after_ms;
  return Reply(status, r);
}

FunctionReply LoadError(int status, const std::string& code) {
  LoadCloudSaveResponse r;
  r.error = code;
  return {status, ToJsonText(r)};
}

CloudSaveSummary StoredSummary(const std::string& text) {
  if (auto s = FromJsonText<CloudSaveSummary>(text)) return *s;
  return {};
}

}  // namespace

// Every sign of progress must be missing: planet 1 in galaxy 1 with nothing cleared is fresh,
// while planet 2 alone makes it not fresh. Gems and playtime are not considered.
bool IsFreshSummary(const CloudSaveSummary& s) {
  return s.planetsCleared <= 0 && s.lifetimePlanets <= 0 && s.highestGalaxy <= 1 && s.prestiges <= 0 &&
         !s.hasPurchases && s.planet <= 1;
}

// Returns an empty string on success, otherwise the reason. The payload is moved out of `body`, so
// the same body cannot be parsed a second time.
std::string ParseSaveRequest(Json& body, SaveCloudSaveRequest& out) {
  std::string err;
  if (!body.is_object()) return "the request must be a JSON object";
  auto p = body.find("payload");
  if (p == body.end() || !p->is_string()) return "payload must be a string";
  out.payload = std::move(p->get_ref<std::string&>());  // the save's largest part, not copied
  if (!ReadInt(body, "saveVersion", out.saveVersion, err) || !ReadInt(body, "schemaVersion", out.schemaVersion, err) ||
      !ReadInt(body, "syncedBuild", out.syncedBuild, err) || !ReadStrings(body, "knownKeys", out.knownKeys, err) ||
      !ReadStrings(body, "knownKeyPrefixes", out.knownKeyPrefixes, err) ||
      !ReadString(body, "deviceId", out.deviceId, CloudSaveFunctions::kMaxDeviceIdBytes, err) ||
      !ReadSummary(body, out.summary, err))
    return err;
  if (out.saveVersion < 1) return "saveVersion must be 1 or more";
  if (HoldsControlCharacters(out.deviceId)) return "deviceId must not hold control characters";
  if (out.schemaVersion < 0) return "schemaVersion must not be negative";
  return {};
}

CloudSaveFunctions::CloudSaveFunctions(CloudSaveStore& saves, AccountStore& accounts, const ServerSettings& settings, RateLimiter& limiter,
                                       std::function<void(const std::string& uid)> deleted)
    : saves_(saves), accounts_(accounts), settings_(settings), limiter_(limiter), deleted_(std::move(deleted)) {}

// The handlers capture `this`, so this object must outlive every call the registry makes to them.
void CloudSaveFunctions::RegisterWith(FunctionRegistry& registry) {
  registry.Register("loadCloudSave", [this](const FunctionCall& c) { return Load(c); });
  // A save waits for its group commit: the writer lane.
  registry.RegisterAsync(
      "saveCloudSave", [this](const FunctionCall& c, std::shared_ptr<FunctionCompletion> done) { Save(c, std::move(done)); },
      http::Lane::Write);
  registry.Register("deleteAccount", [this](const FunctionCall& c) { return DeleteAccount(c); });
}

FunctionReply CloudSaveFunctions::Load(const FunctionCall& call) {
  if (call.user->anonymous()) return LoadError(403, "ANONYMOUS_NOT_ALLOWED");
  LoadCloudSaveResponse r;
  r.success = true;
  // Having no save is no error: the reply is still a success, and only a found save sets `exists`.
  if (auto s = saves_.GetCloudSave(call.uid)) {
    r.exists = true;
    r.payload = std::move(s->payload);
    r.saveVersion = s->save_version;
    r.schemaVersion = s->schema_version;
    r.serverUpdatedAtMs = s->updated_ms;
    r.lastWriterDeviceId = s->device_id;
    r.summary = StoredSummary(s->summary_json);
  }
  return {200, ToJsonText(r)};
}

// Returns the refusal, or nullopt once `rec` is filled. On success the payload has moved from
// `req` into `rec`, but the summary stays in `req`, where Save still needs it.
std::optional<FunctionReply> CloudSaveFunctions::Prepare(const FunctionCall& call, SaveCloudSaveRequest& req,
                                                          CloudSaveRecord& rec) {
  if (call.user->anonymous()) return SaveError(403, "ANONYMOUS_NOT_ALLOWED");
  // Taken before the body is looked at, so malformed and refused saves use up the account's
  // allowance too.
  if (const auto d = limiter_.Take("save:" + call.uid, settings_.rates.saves_per_account, call.now_ms); !d.allowed)
    return SaveError(429, "RATE_LIMITED", d.retry_after_ms);

  if (const auto err = ParseSaveRequest(*call.body, req); !err.empty()) return SaveError(400, "INVALID_REQUEST");
  // Comes before decoding, so an oversized payload costs no decoding work.
  if (req.payload.size() > settings_.max_payload_chars) return SaveError(413, "PAYLOAD_TOO_LARGE");
  // Decoded once, as the client decodes it: what it refuses is INVALID_PAYLOAD, what it reads is
  // judged value by value.
  LocalSaveSnapshot snapshot;
  try {
    snapshot = SavePayload::Decode(req.payload);
  } catch (const std::exception& e) {
    log::Warn(kOwner, "refused the payload of user " + call.uid + ": " + e.what());
    return SaveError(400, "INVALID_PAYLOAD");
  }
  if (const auto fault = CheckSaveValues(snapshot, req.summary); !fault.ok()) {
    log::Warn(kOwner, "refused the values of user " + call.uid + ": " + fault.why);
    return SaveError(400, fault.code);
  }

  rec.uid = call.uid;
  rec.save_version = req.saveVersion;
  rec.schema_version = req.schemaVersion;
  rec.payload = std::move(req.payload);
  rec.summary_json = ToJsonText(req.summary);
  rec.device_id = req.deviceId;
  // The time of the call on the server; Load later reports it as serverUpdatedAtMs.
  rec.updated_ms = call.now_ms;
  return std::nullopt;
}

FunctionReply CloudSaveFunctions::Stored(const CloudSaveRecord& rec) {
  SaveCloudSaveResponse r;
  r.success = true;
  r.saveVersion = rec.save_version;
  r.serverUpdatedAtMs = rec.updated_ms;
  return Reply(200, r);
}

// Compare-and-set: the rules are judged against the version read, and the write succeeds only
// while that version is still the stored one. A writer that lost the race judges again.
FunctionReply CloudSaveFunctions::StoreJudged(const CloudSaveRecord& rec, bool fresh, Flush flush) {
  // Suppose version 7 is stored and two writers both bring 8. Both pass the rules, one write
  // succeeds, and the loser reads again, finds 8 and gets VERSION_NOT_ADVANCING.
  for (int attempt = 0; attempt < kCasAttempts; ++attempt) {
    const auto current = saves_.GetCloudSaveHead(rec.uid);  // the payload is not judged
    if (current) {
      // An equal schema passes; only a save written with an older schema than the stored one is
      // refused.
      if (current->schema_version > rec.schema_version) return SaveError(409, "SCHEMA_TOO_OLD");
      if (rec.save_version <= current->save_version) return SaveError(409, "VERSION_NOT_ADVANCING");
      if (!WithinSaveVersionStep(current->save_version, rec.save_version)) return SaveError(409, "VERSION_TOO_FAR");
      // Keeps a game just started, on a new device for example, from replacing stored progress
      // even though its version number is higher.
      if (fresh && !IsFreshSummary(StoredSummary(current->summary_json))) return SaveError(409, "FRESH_OVER_RICH");
    }
    // With nothing stored, the step is measured from version 0, so a first save cannot begin at an
    // arbitrarily high number.
    if (!current && !WithinSaveVersionStep(0, rec.save_version)) return SaveError(409, "VERSION_TOO_FAR");
    // nullopt stands for "no save was there when read", which is the state this write then
    // expects.
    const auto expected = current ? std::optional<std::int32_t>(current->save_version) : std::nullopt;
    if (saves_.PutCloudSave(rec, expected, flush)) return Stored(rec);
    // A failed first write has two likely causes: another writer stored a save first, which the
    // next round judges, or the account is gone, which no retry would mend.
    if (!current && !accounts_.GetUser(rec.uid)) return SaveError(410, "ACCOUNT_DELETED");
  }
  return SaveError(409, "VERSION_NOT_ADVANCING");
}

namespace {

// The answer of the called-back form, waited for on the calling thread; the rest of a resumed
// save runs there too.
class WaitedAnswer final : public FunctionCompletion {
 public:
  // A promise takes one value, so exactly one of Send and Resume may be called, and only once; a
  // second call would throw.
  void Send(FunctionReply reply) override { reply_.set_value(std::move(reply)); }
  void Resume(std::function<FunctionReply()> rest) override {
    // `rest_` is set before the promise wakes the waiter, so Wait cannot miss it. The reply set
    // here is a mere placeholder, which Wait discards in favour of what `rest_` returns.
    std::lock_guard lock(mu_);
    rest_ = std::move(rest);
    reply_.set_value(FunctionReply{});
  }
  // Can be called once only, as the future can be taken only once. An exception thrown by `rest_`
  // comes out here, on the waiting thread.
  FunctionReply Wait() {
    FunctionReply r = reply_.get_future().get();
    std::lock_guard lock(mu_);
    return rest_ ? rest_() : r;
  }

 private:
  std::promise<FunctionReply> reply_;
  std::mutex mu_;
  std::function<FunctionReply()> rest_;
};

}  // namespace

FunctionReply CloudSaveFunctions::Save(const FunctionCall& call) {
  // Shared, because the store's callback holds a copy of the pointer and may still be using the
  // object while Wait returns.
  auto answer = std::make_shared<WaitedAnswer>();
  Save(call, answer);
  return answer->Wait();
}

void CloudSaveFunctions::Save(const FunctionCall& call, std::shared_ptr<FunctionCompletion> done) {
  SaveCloudSaveRequest req;
  auto rec = std::make_shared<CloudSaveRecord>();
  // Nothing has been written at this point, so a refusal is answered at once on the calling
  // thread.
  if (auto refused = Prepare(call, req, *rec)) return done->Send(std::move(*refused));
  const Flush flush = settings_.saves_flushed ? Flush::Flushed : Flush::Unflushed;
  const bool fresh = IsFreshSummary(req.summary);
  // The rule for fresh saves needs the stored summary, so such a save has to read the head first
  // and cannot use the single write below.
  if (fresh) return done->Send(StoreJudged(*rec, true, flush));
  // A save that is not fresh passes every rule over an older stored one (a lower version, a schema
  // not above its own): written in one step and answered from the writer once it committed, no
  // thread waiting meanwhile. When that finds none or a newer one, lost a race or failed, the
  // rest runs on the save's lane: the head read and compare-and-set say why, or the failure is
  // answered as any handler's.
  saves_.PutNewerCloudSaveThen(rec, flush, [this, done, rec, flush](bool stored, std::exception_ptr error) {
    // An error outweighs `stored`: success is answered only when the write reports no failure. The
    // captured `rec` keeps the record alive until then.
    if (stored && !error) return done->Send(Stored(*rec));
    done->Resume([this, rec, flush, error] {
      // Carries the store's exception from the callback into the resumed part, where it surfaces
      // as if the handler itself had thrown it.
      if (error) std::rethrow_exception(error);
      return StoreJudged(*rec, false, flush);
    });
  });
}

FunctionReply CloudSaveFunctions::DeleteAccount(const FunctionCall& call) {
  // A concurrent deletion of the same account also ends in a deleted account: both succeed.
  // Told however the store's call ends: one that threw may have committed.
  struct Tell {
    // References are enough, as both strings and the callback outlive this local object.
    const std::function<void(const std::string&)>& deleted;
    const std::string& uid;
    // Runs on every way out, including the 500 reply and an exception. A destructor is noexcept by
    // default, so a callback that throws would end the process.
    ~Tell() {
      if (deleted) deleted(uid);
    }
  } tell{deleted_, call.uid};
  // The tombstone is looked up only when DeleteUser reports false, which tells an account already
  // deleted from a deletion that failed.
  if (accounts_.DeleteUser(call.uid, call.now_ms) || accounts_.TombstoneOf(call.uid)) {
    log::Info(kOwner, "account " + call.uid + " deleted with its cloud save");
    return {200, R"({"success":true})"};
  }
  return {500, ErrorBody("DELETE_FAILED")};
}

}  // namespace orv::server
