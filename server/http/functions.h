#pragma once
// Cloud functions: POST /functions/<name>, the name compared case-insensitively, the caller
// known only by its verified id token. Features register their functions here; the front does
// the token check, the limits and the JSON parsing before a handler runs.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/platform/json_record.h"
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
  std::string session;
};

struct FunctionReply {
  int status = 200;
  std::string body;  // JSON text
};

using FunctionHandler = std::function<FunctionReply(const FunctionCall&)>;

class FunctionRegistry {
 public:
  // The name is stored lower-cased; registering a name twice replaces the handler. The lane is
  // where the front runs it: a handler that waits on a durable write declares Lane::Write.
  void Register(const std::string& name, FunctionHandler handler, http::Lane lane = http::Lane::Worker);
  std::optional<FunctionHandler> Find(const std::string& name) const;
  http::Lane LaneOf(const std::string& name) const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, FunctionHandler> handlers_;
  std::map<std::string, http::Lane> lanes_;
};

// ASCII lower case (function names are ASCII identifiers).
std::string LowerAscii(std::string s);

// {"success":false,"error":code} with extra members appended in order.
std::string ErrorBody(const std::string& code, const std::string& message = {});

}  // namespace orv::server
