#pragma once
// What every route of the server shares, for each feature's api file to register its routes with:
// the wrapper that times a route and answers a store that is away (503) or failed (500) as every
// route does, the address a request counts as coming from, and the bearer's account. The server
// that wires the features implements it; the JSON answers are written with the helpers below.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/platform/json_record.h"
#include "server/http/http_front.h"
#include "server/storage/storage.h"

namespace orv::server {

// The account behind a request's bearer token.
struct BearerCaller {
  enum class Status { Valid, BadToken, Disabled, Deleted, NoSuchUser };
  Status status = Status::BadToken;
  UserRecord user;      // when Valid
  std::string session;  // the token's sign-in session, when Valid
};

class RouteHost {
 public:
  using Handler = std::function<void(const http::Request&, http::Response&, const std::string& address)>;
  virtual ~RouteHost() = default;

  virtual http::Front& front() = 0;
  // `h` timed and logged, with a store that is away (or known to be, when `uses_store`) answered
  // 503 with Retry-After and one that failed answered 500.
  virtual std::function<void(const http::Request&, http::Response&)> Wrap(Handler h, bool uses_store = true) = 0;
  // The same around a piece of a route (an answer sent later, from a writer).
  virtual void Guarded(const http::Request& req, http::Response& res, bool uses_store, const std::function<void()>& h) = 0;
  virtual void LogAnswer(const http::Request& req, const http::Response& res,
                         std::chrono::steady_clock::time_point started) const = 0;
  virtual std::string ClientAddress(const http::Request& req) const = 0;
  virtual BearerCaller Caller(const http::Request& req) = 0;
};

// JSON text of `j`, invalid UTF-8 replaced.
std::string Dump(const Json& j);
void SendJson(http::Response& res, int status, std::string body);
// The body as a JSON object; an empty body is the empty object.
std::optional<Json> BodyObject(const http::Request& req);
// A string member, else empty.
std::string StringMember(const Json& j, const char* name);

}  // namespace orv::server
