#pragma once
// The analytics service as the game's analytics controller sees it: events of named parameters
// in the service's three types, the user id and user properties. Implementations: the queue that
// sends batches to the game server's /analytics (queued_analytics.h) and a recording sink.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orv::analytics {

using ParamValue = std::variant<std::int64_t, double, std::string>;

struct Param {
  std::string name;
  ParamValue value;
};

struct Event {
  std::string name;
  std::vector<Param> params;
  std::int64_t ts_ms = 0;  // the device's time of the event
};

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void LogEvent(Event event) = 0;
  virtual void SetUserId(const std::string& uid) = 0;
  virtual void SetUserProperty(const std::string& name, const std::optional<std::string>& value) = 0;
};

// Keeps what it is given, for tests and the headless client.
class RecordingAnalytics final : public AnalyticsService {
 public:
  void LogEvent(Event event) override { events.push_back(std::move(event)); }
  void SetUserId(const std::string& uid) override { user_id = uid; }
  void SetUserProperty(const std::string& name, const std::optional<std::string>& value) override {
    properties.emplace_back(name, value);
  }

  std::vector<Event> events;
  std::string user_id;
  std::vector<std::pair<std::string, std::optional<std::string>>> properties;
};

}  // namespace orv::analytics
