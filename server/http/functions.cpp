#include "server/http/functions.h"

namespace orv::server {

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void FunctionRegistry::Register(const std::string& name, FunctionHandler handler, http::Lane lane) {
  std::lock_guard lock(mu_);
  handlers_[LowerAscii(name)] = std::move(handler);
  lanes_[LowerAscii(name)] = lane;
}

http::Lane FunctionRegistry::LaneOf(const std::string& name) const {
  std::lock_guard lock(mu_);
  auto it = lanes_.find(LowerAscii(name));
  return it == lanes_.end() ? http::Lane::Worker : it->second;
}

std::optional<FunctionHandler> FunctionRegistry::Find(const std::string& name) const {
  std::lock_guard lock(mu_);
  auto it = handlers_.find(LowerAscii(name));
  if (it == handlers_.end()) return std::nullopt;
  return it->second;
}

std::string ErrorBody(const std::string& code, const std::string& message) {
  Json j = {{"success", false}, {"error", code}};
  if (!message.empty()) j["message"] = message;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orv::server
