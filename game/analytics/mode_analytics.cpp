/*
 * Keeps one analytics schema per event mode in a process-wide registry, plus a flat event list
 * rebuilt on each Register or Unregister. Of and Events hand out access to the registry's own
 * storage, so specs read through them must not be held across a later change.
 */
#include "game/analytics/mode_analytics.h"

#include <algorithm>
#include <limits>


namespace orv {

ModeAnalytics::Registry& ModeAnalytics::Get() {
  static Registry r;
  return r;
}

namespace {
// Walks the slots by mode index, so the list's order doesn't depend on registration order. Specs
// are copied but their names are string_views, whose text must outlive the registry.
void Rebuild(const std::array<std::optional<ModeAnalyticsSchema>, events::kMaxEventModes>& schemas,
             std::vector<ModeEventSpec>& events) {
  events.clear();
  for (const auto& s : schemas)
    if (s) events.insert(events.end(), s->events.begin(), s->events.end());
}
}  // namespace

void ModeAnalytics::Register(ModeAnalyticsSchema schema) {
  const auto i = static_cast<std::size_t>(schema.mode);
  if (i >= events::kMaxEventModes) return;
  Registry& r = Get();
  r.schemas[i] = std::move(schema);
  Rebuild(r.schemas, r.events);
}

void ModeAnalytics::Unregister(events::EventModeId mode) {
  const auto i = static_cast<std::size_t>(mode);
  if (i >= events::kMaxEventModes) return;
  Registry& r = Get();
  r.schemas[i].reset();
  Rebuild(r.schemas, r.events);
}

const ModeAnalyticsSchema* ModeAnalytics::Of(events::EventModeId mode) {
  const auto i = static_cast<std::size_t>(mode);
  if (i >= events::kMaxEventModes) return nullptr;
  const auto& s = Get().schemas[i];
  return s ? &*s : nullptr;
}

const std::vector<ModeEventSpec>& ModeAnalytics::Events() { return Get().events; }

std::string ModeAnalytics::EventName(events::EventModeId mode, std::string_view event) {
  const std::string_view name = ModeName ? ModeName(mode) : std::string_view();
  if (name.empty()) return {};
  return std::string(name) + "_" + std::string(event);
}

std::int32_t ModeAnalytics::Figure(const events::EventSystem& s, const char* name) {
  const std::int64_t v = FigureOf ? FigureOf(s, name) : 0;
  // Clamped before narrowing: 3,000,000,000 becomes 2,147,483,647 instead of wrapping to a
  // negative number.
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace orv
