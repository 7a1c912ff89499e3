#include "server/analytics/analytics_intake.h"

#include <cmath>

namespace orv::server {
namespace {

bool IsSnakeName(const std::string& s) {
  if (s.empty() || s.size() > AnalyticsIntake::kMaxNameChars || !(s[0] >= 'a' && s[0] <= 'z')) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

AnalyticsBatch AnalyticsIntake::Read(const Json& body) {
  AnalyticsBatch b;
  const auto list = body.find("events");
  if (list == body.end() || !list->is_array()) {
    b.error = "events must be a list";
    return b;
  }
  if (list->size() > kMaxEvents) {
    b.too_large = true;
    b.error = "a batch holds at most " + std::to_string(kMaxEvents) + " events";
    return b;
  }
  b.events.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& e = (*list)[i];
    auto refuse = [&](const std::string& why) {
      b.events.clear();
      b.error = "event " + std::to_string(i) + ": " + why;
      return b;
    };
    if (!e.is_object()) return refuse("not an object");
    const auto name = e.find("name");
    if (name == e.end() || !name->is_string() || !IsSnakeName(name->get<std::string>()))
      return refuse("name must be lower snake_case of at most 64 characters");
    const auto ts = e.find("ts");
    if (ts == e.end() || !ts->is_number_integer() || ts->get<std::int64_t>() < 0)
      return refuse("ts must be a non-negative integer");
    Json params = Json::object();
    if (const auto p = e.find("params"); p != e.end()) {
      if (!p->is_object() || p->size() > kMaxParams) return refuse("params must be an object of at most 40 members");
      for (auto it = p->begin(); it != p->end(); ++it) {
        if (!IsSnakeName(it.key())) return refuse("parameter names are lower snake_case");
        const Json& v = it.value();
        if (v.is_string()) {
          if (v.get_ref<const std::string&>().size() > kMaxTextChars) return refuse(it.key() + " is too long");
        } else if (v.is_number_float()) {
          if (!std::isfinite(v.get<double>())) return refuse(it.key() + " is not a finite number");
        } else if (!v.is_number_integer() && !v.is_boolean()) {
          return refuse(it.key() + " must be text, a number or a flag");
        }
        params[it.key()] = v.is_boolean() ? Json(v.get<bool>() ? 1 : 0) : v;
      }
    }
    b.events.push_back({name->get<std::string>(),
                        params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), ts->get<std::int64_t>()});
  }
  return b;
}

}  // namespace orv::server
