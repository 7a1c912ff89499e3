#pragma once
// The event modes' analytics schemas. Each mode registers its own from its folder: the catalogue
// of its events (sent as "<mode name>_<event>") and the values it adds to the life-cycle events
// the framework reports. The catalogue is read by GameAnalytics, which names no mode; the screen
// tracker names a registered mode's layout after its descriptor.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/hook.h"
#include "game/analytics/analytics_controller.h"
#include "wire/events/event_mode_id.h"

namespace orv {
namespace events {
class EventSystem;
struct ResultRecord;
}  // namespace events

// How a catalogue value is sent.
enum class ModeEventKind { Int, Number, Text, RoundedNumber, RoundedSeconds };

struct ModeEventSpec {
  ModeEventSpec(std::string_view n, std::vector<std::pair<std::string_view, ModeEventKind>> p, bool milestones = false)
      : name(n), params(std::move(p)), milestone_levels(milestones) {}

  std::string_view name;
  // Parameter names in order, with "event_key" where it stands.
  std::vector<std::pair<std::string_view, ModeEventKind>> params;
  // Sent only for "level" 1 and multiples of 25 (the generators' purchases).
  bool milestone_levels = false;
};

struct ModeAnalyticsSchema {
  events::EventModeId mode{};
  std::vector<ModeEventSpec> events;
  // The values after "event_key" of the framework's life-cycle events; unset, the framework's
  // own: joined none, entered {stage}, claimed {final rank, stage}. The claim's stage is the
  // level for a level-scored mode.
  std::function<std::vector<AnalyticsValue>(const events::EventSystem&, const std::string& variant)> joined;
  std::function<std::vector<AnalyticsValue>(const events::EventSystem&, std::int32_t stage)> entered;
  std::function<std::vector<AnalyticsValue>(const events::EventSystem&, const events::ResultRecord&,
                                            std::int32_t stage)>
      claimed;
  // The values after "event_key" of the mode's leave, the reason last; unset: {stage, reason}.
  std::function<std::vector<AnalyticsValue>(const events::EventSystem&, std::int32_t stage, const std::string& reason)>
      left;
};

class ModeAnalytics {
 public:
  // A second schema of the same mode replaces the first.
  static void Register(ModeAnalyticsSchema schema);
  static void Unregister(events::EventModeId mode);
  static const ModeAnalyticsSchema* Of(events::EventModeId mode);
  // Every registered mode's events, in mode order.
  static const std::vector<ModeEventSpec>& Events();
  // The event's name under its mode ("" for a mode outside the descriptors).
  static std::string EventName(events::EventModeId mode, std::string_view event);
  // A named figure of the mode (its client mode's analytics_value), bounded to 32 bits.
  static std::int32_t Figure(const events::EventSystem& system, const char* name);

  // What the names and figures are read from, answered by the event framework: a mode's wire
  // name and a system's named figure (0 while unanswered).
  static inline Hook<std::string_view(events::EventModeId)> ModeName{"ModeAnalytics::ModeName"};
  static inline Hook<std::int64_t(const events::EventSystem&, const char* name)> FigureOf{"ModeAnalytics::FigureOf"};

 private:
  struct Registry {
    std::array<std::optional<ModeAnalyticsSchema>, events::kMaxEventModes> schemas;
    std::vector<ModeEventSpec> events;
  };
  static Registry& Get();
};

// A mode's registration file holds one of these at namespace scope (linked whole into the client
// by `orv_registrations`).
struct ModeAnalyticsRegistration {
  explicit ModeAnalyticsRegistration(ModeAnalyticsSchema schema) { ModeAnalytics::Register(std::move(schema)); }
};

}  // namespace orv
