#include "services/analytics/queued_analytics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/stored_text.h"
#include "engine/platform/utf.h"
#include "services/analytics/analytics_limits.h"

namespace orv::analytics {
namespace {

constexpr const char* kOwner = "Analytics";
constexpr std::int64_t kFirstBackoffMs = 5'000;

Json EventJson(const Event& e) {
  Json params = Json::object();
  for (const auto& p : e.params)
    std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
  return {{"name", e.name}, {"ts", e.ts_ms}, {"params", std::move(params)}};
}

// The server's form of event and parameter names: lower snake_case, at most 64 bytes.
bool IsWireName(const std::string& s) {
  if (s.empty() || s.size() > AnalyticsLimits::kMaxNameBytes || !(s[0] >= 'a' && s[0] <= 'z')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// A kept event read member by member, as the server would take it: a parameter it would refuse
// (sent, it would take the whole batch with it) is dropped and counted in `faults`, a time that
// cannot be read is 0, absent parameters are none; an event without a name it takes is dropped.
std::optional<Event> EventFrom(const Json& j, std::size_t& faults) {
  if (!j.is_object()) return std::nullopt;
  Event e;
  const auto name = j.find("name");
  if (name == j.end() || !name->is_string() || !IsWireName(name->get_ref<const std::string&>())) return std::nullopt;
  e.name = name->get<std::string>();
  const auto ts = j.find("ts");
  const bool ts_ok = ts != j.end() && ts->is_number_integer() &&
                     (ts->is_number_unsigned() ? ts->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)
                                               : ts->get<std::int64_t>() >= 0);
  if (ts_ok) e.ts_ms = ts->get<std::int64_t>();
  else ++faults;
  const auto params = j.find("params");
  if (params == j.end()) return e;
  if (!params->is_object()) {
    ++faults;
    return e;
  }
  for (auto it = params->begin(); it != params->end(); ++it) {
    const Json& v = it.value();
    const bool fits = e.params.size() < AnalyticsLimits::kMaxParams && IsWireName(it.key());
    if (fits && v.is_number_integer() &&
        !(v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)))
      e.params.push_back({it.key(), v.get<std::int64_t>()});
    else if (fits && v.is_number_float() && std::isfinite(v.get<double>()))
      e.params.push_back({it.key(), v.get<double>()});
    else if (fits && v.is_string() && v.get_ref<const std::string&>().size() <= AnalyticsLimits::kMaxTextBytes)
      e.params.push_back({it.key(), v.get<std::string>()});
    else
      ++faults;
  }
  return e;
}

// Valid UTF-8 (each ill-formed part one U+FFFD, as the sender's JSON writer would make it) of at
// most `limit` bytes, cut before a character that would pass it.
std::string FitText(const std::string& text, std::size_t limit) {
  if (text.size() <= limit && utf::IsValidUtf8(text)) return text;
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t before = out.size();
    utf::AppendUtf8(out, utf::NextCodePoint(text, pos));
    if (out.size() > limit) {
      out.resize(before);
      break;
    }
  }
  return out;
}

}  // namespace

bool QueuedAnalytics::Conform(Event& e) {
  if (!IsWireName(e.name)) return false;
  if (e.ts_ms < 0) e.ts_ms = 0;
  std::vector<Param> kept;
  kept.reserve(std::min(e.params.size(), AnalyticsLimits::kMaxParams));
  for (Param& p : e.params) {
    if (kept.size() >= AnalyticsLimits::kMaxParams) {
      log::Warn(kOwner, e.name + ": more than " + std::to_string(AnalyticsLimits::kMaxParams) + " parameters; " +
                            p.name + " and those after it dropped");
      break;
    }
    if (!IsWireName(p.name)) {
      log::Warn(kOwner, e.name + ": a parameter name is not lower snake_case of at most " +
                            std::to_string(AnalyticsLimits::kMaxNameBytes) + " bytes; dropped");
      continue;
    }
    if (const double* d = std::get_if<double>(&p.value); d && !std::isfinite(*d)) {
      log::Warn(kOwner, e.name + "." + p.name + " is not a finite number; dropped");
      continue;
    }
    if (auto* text = std::get_if<std::string>(&p.value)) {
      std::string fit = FitText(*text, AnalyticsLimits::kMaxTextBytes);
      if (fit.size() != text->size()) {
        log::Warn(kOwner, e.name + "." + p.name + " is " + std::to_string(text->size()) + " bytes; cut to " +
                              std::to_string(fit.size()));
      }
      *text = std::move(fit);
    }
    kept.push_back(std::move(p));
  }
  e.params = std::move(kept);
  return true;
}

QueuedAnalytics::QueuedAnalytics(PreferenceStore* store, std::string key, std::size_t capacity)
    : store_(store), key_(std::move(key)), capacity_(std::max<std::size_t>(capacity, 1)) {
  Load();
}

void QueuedAnalytics::Load() {
  if (!store_) return;
  // The queue is only a buffer, but its events are read as any stored record is: text that is no
  // list is set aside (the queue starts empty instead of blocking the rest), and within the list
  // an event's bad member takes its default.
  std::size_t dropped = 0, faults = 0;
  auto loaded = LoadStored<std::vector<Event>>(*store_, kOwner, key_, [&](std::string_view text) {
    dropped = faults = 0;
    std::optional<std::vector<Event>> events;
    const auto j = ParseJson(text);
    if (!j || !j->is_array()) return events;
    events.emplace();
    for (const auto& e : *j) {
      if (auto ev = EventFrom(e, faults)) events->push_back(std::move(*ev));
      else ++dropped;
    }
    return events;
  });
  if (dropped > 0 || faults > 0)
    log::Warn(kOwner, "the stored event queue: " + std::to_string(dropped) + " event(s) without a name the server takes dropped, " +
                          std::to_string(faults) + " member(s) that cannot be sent left out");
  if (!loaded.value) return;
  for (Event& e : *loaded.value) queue_.push_back(std::move(e));
  while (queue_.size() > capacity_) {
    queue_.pop_front();
    ++dropped_;
  }
}

void QueuedAnalytics::LogEvent(Event event) {
  if (!Conform(event)) {
    log::Warn(kOwner, "an event named \"" + event.name.substr(0, 80) + "\" is not lower snake_case of at most " +
                          std::to_string(AnalyticsLimits::kMaxNameBytes) + " bytes; dropped");
    ++dropped_;
    return;
  }
  if (queue_.size() >= capacity_) {
    queue_.pop_front();
    ++dropped_;
    // The batch in flight lost its oldest event: its answer pops one fewer.
    if (in_flight_ > 0) --in_flight_;
  }
  queue_.push_back(std::move(event));
  dirty_ = true;
}

void QueuedAnalytics::SetUserProperty(const std::string& name, const std::optional<std::string>& value) {
  Event e;
  e.name = "user_property";
  e.ts_ms = now_ms_;
  e.params.push_back({"property", name});
  e.params.push_back({"value", value.value_or(std::string())});
  e.params.push_back({"cleared", std::int64_t{value ? 0 : 1}});
  LogEvent(std::move(e));
}

std::string QueuedAnalytics::BatchBody(const std::deque<Event>& events, std::size_t count) {
  Json list = Json::array();
  for (std::size_t i = 0; i < count && i < events.size(); ++i) list.push_back(EventJson(events[i]));
  return Json{{"events", std::move(list)}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::size_t QueuedAnalytics::BatchCount(const std::deque<Event>& events) {
  // {"events":[ ... ]} around the events, one comma between two.
  std::size_t bytes = 13, n = 0;
  for (; n < events.size() && n < kBatch; ++n) {
    bytes += EventJson(events[n]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size() + (n ? 1 : 0);
    if (bytes > AnalyticsLimits::kMaxBodyBytes && n > 0) break;
  }
  return n;
}

void QueuedAnalytics::Tick(std::int64_t now_ms) {
  now_ms_ = now_ms;
  if (dirty_ && now_ms >= next_persist_ms_) {
    Persist(false);
    next_persist_ms_ = now_ms + kPersistEveryMs;
  }
  if (!sender_ || in_flight_ > 0 || queue_.empty()) return;
  // A full batch goes at once; a partial one waits for the interval.
  if (now_ms < next_send_ms_ && !(queue_.size() >= kBatch && backoff_ms_ == 0)) return;
  // A batch over the body limit would be refused whole (413) and dropped: it takes fewer events.
  in_flight_ = BatchCount(queue_);
  sender_(BatchBody(queue_, in_flight_), [this, now_ms](long status) { Answered(status, now_ms); });
}

void QueuedAnalytics::Answered(long status, std::int64_t sent_at) {
  const std::size_t n = std::min(in_flight_, queue_.size());
  in_flight_ = 0;
  if (status == 200 || status == 400 || status == 413) {
    if (status != 200) log::Warn(kOwner, "the server refused a batch of " + std::to_string(n) + " events; dropped");
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    dirty_ = true;
    backoff_ms_ = 0;
    next_send_ms_ = sent_at + kSendEveryMs;
    return;
  }
  backoff_ms_ = backoff_ms_ == 0 ? kFirstBackoffMs : std::min(backoff_ms_ * 2, kMaxBackoffMs);
  next_send_ms_ = sent_at + backoff_ms_;
}

void QueuedAnalytics::Persist(bool flush) {
  if (!store_) return;
  Json list = Json::array();
  for (const auto& e : queue_) list.push_back(EventJson(e));
  store_->SetString(key_, list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (flush) store_->Save();
  dirty_ = false;
}

}  // namespace orv::analytics
