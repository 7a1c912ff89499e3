#pragma once
// Cloud functions: POST /functions/<name>, the name compared case-insensitively, the caller
// known only by its verified id token. Features register their functions here; the front does
// the token check, the limits and the JSON parsing before a handler runs.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/json_record.h"
#include "server/core/rate_limiter.h"
#include "server/core/server_clock.h"
#include "server/http/http_front.h"
#include "server/storage/storage.h"

namespace orv::server {

struct FunctionCall {
  std::string uid;        // from the verified token, never from the body
  const UserRecord* user;  // the caller's record as it stood when the token was checked
  Json* body;  // the request body, a JSON object; a handler may take members out of it
  std::string client_address;
  std::int64_t now_ms = 0;
  // The sign-in the id token belongs to (its "sid" claim, naming the refresh family); empty for
  // tokens issued before sessions were named.
  std::string session{};
};

struct FunctionReply {
  int status = 200;
  std::string body;  // JSON text
};

using FunctionHandler = std::function<FunctionReply(const FunctionCall&)>;

// The answer of a function that returns before it is ready (a save answered from the store's
// writer once it committed). Exactly one Send or Resume, from any thread; the call's members are
// gone once the handler returned, so whatever comes later keeps its own copies.
class FunctionCompletion {
 public:
  virtual ~FunctionCompletion() = default;
  virtual void Send(FunctionReply reply) = 0;
  // Runs `rest` on the function's lane, where it may wait on the store; the store's failures are
  // answered as a handler's are.
  virtual void Resume(std::function<FunctionReply()> rest) = 0;
};
using AsyncFunctionHandler = std::function<void(const FunctionCall&, std::shared_ptr<FunctionCompletion>)>;

// What a function answers to a body the JSON reader refused (raw text), where it has a word of
// its own for it; nullopt leaves the front's 400 INVALID_REQUEST. Runs where the body is read:
// no store, no waiting.
using UnreadableHandler = std::function<std::optional<FunctionReply>(std::string_view body)>;

struct FunctionEntry {
  FunctionHandler handler;      // or
  AsyncFunctionHandler async;
  http::Lane lane = http::Lane::Worker;
  UnreadableHandler unreadable{};
};

class FunctionRegistry {
 public:
  static constexpr std::size_t kMaxNameBytes = 64;

  // The name is stored lower-cased; registering a name twice replaces the handler. The lane is
  // where the front runs it: a handler that waits on a durable write declares Lane::Write.
  void Register(const std::string& name, FunctionHandler handler, http::Lane lane = http::Lane::Worker,
                UnreadableHandler unreadable = nullptr);
  void RegisterAsync(const std::string& name, AsyncFunctionHandler handler, http::Lane lane);
  // Held by the caller, so a handler replaced meanwhile stays whole for a call already in it.
  std::shared_ptr<const FunctionEntry> Find(std::string_view name) const;
  http::Lane LaneOf(std::string_view name) const;

 private:
  void Put(const std::string& name, FunctionEntry entry);

  mutable std::mutex mu_;
  std::map<std::string, std::shared_ptr<const FunctionEntry>, std::less<>> entries_;
};

// ASCII lower case (function names are ASCII identifiers).
std::string LowerAscii(std::string s);

// {"success":false,"error":code} with extra members appended in order.
std::string ErrorBody(const std::string& code, const std::string& message = {});

class RouteHost;

// POST /functions/NAME: the bearer's function from the registry, on the lane it was registered
// with, each account's calls bounded by `rule`.
void RegisterFunctionRoute(RouteHost& host, FunctionRegistry& functions, RateLimiter& limiter, BucketRule rule,
                           NowMs now);

}  // namespace orv::server
