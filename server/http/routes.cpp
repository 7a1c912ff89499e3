/*
 * Helpers for a route's JSON: they write the answer, read the body as an object and pick out
 * string members.
 */
#include "server/http/routes.h"

#include "server/http/body_json.h"

namespace orv::server {

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

void SendJson(http::Response& res, int status, std::string body) { res.Set(status, std::move(body), "application/json"); }

std::optional<Json> BodyObject(const http::Request& req) { return http::ParseBodyObject(req.body); }

std::string StringMember(const Json& j, const char* name) {
  // On JSON that is not an object, find gives end(), so that reads as empty too.
  auto it = j.find(name);
  if (it == j.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

}  // namespace orv::server
