#include "server/http/functions.h"

#include <stdexcept>

namespace orv::server {

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void FunctionRegistry::Register(const std::string& name, FunctionHandler handler, http::Lane lane,
                                UnreadableHandler unreadable) {
  Put(name, FunctionEntry{std::move(handler), nullptr, lane, std::move(unreadable)});
}

void FunctionRegistry::RegisterAsync(const std::string& name, AsyncFunctionHandler handler, http::Lane lane) {
  Put(name, FunctionEntry{nullptr, std::move(handler), lane});
}

void FunctionRegistry::Put(const std::string& name, FunctionEntry entry) {
  if (name.size() > kMaxNameBytes) throw std::invalid_argument("function name too long: " + name);
  auto e = std::make_shared<const FunctionEntry>(std::move(entry));
  std::lock_guard lock(mu_);
  entries_[LowerAscii(name)] = std::move(e);
}

namespace {

// Function names are short: lower-cased on the stack, no allocation per call.
bool LowerShort(std::string_view name, char (&out)[FunctionRegistry::kMaxNameBytes], std::string_view& lowered) {
  if (name.size() > sizeof(out)) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  lowered = std::string_view(out, name.size());
  return true;
}

}  // namespace

std::shared_ptr<const FunctionEntry> FunctionRegistry::Find(std::string_view name) const {
  char buf[kMaxNameBytes];
  std::string_view key;
  if (!LowerShort(name, buf, key)) return nullptr;  // no registered name is this long
  std::lock_guard lock(mu_);
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second;
}

http::Lane FunctionRegistry::LaneOf(std::string_view name) const {
  const auto e = Find(name);
  return e ? e->lane : http::Lane::Worker;
}

std::string ErrorBody(const std::string& code, const std::string& message) {
  Json j = {{"success", false}, {"error", code}};
  if (!message.empty()) j["message"] = message;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orv::server
