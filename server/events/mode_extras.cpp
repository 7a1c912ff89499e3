/*
 * Holds the helpers that modes share for reading reports and kept results, and builds the table of
 * extras, one slot per mode id.
 */
#include "server/events/mode_extras.h"

#include "server/events/dyson_extras.h"
#include "server/events/exoplanet_extras.h"

namespace orv::server {

bool ModeExtras::NoPoints(const Json& body) {
  auto it = body.find("points");
  // Both 0 and 0.0 count as no points; a string such as "0" does not.
  return it == body.end() || it->is_null() || (it->is_number() && it->get<double>() == 0);
}

bool ModeExtras::PutKept(Json& out, const std::string& kept) {
  if (kept.empty()) return false;
  const auto j = ParseJson(kept);
  // Unreadable text is treated like none kept, so the caller falls back to its rows.
  if (!j || !j->is_object()) return false;
  // A kept member replaces one of the same name already in the answer.
  for (auto it = j->begin(); it != j->end(); ++it) out[it.key()] = it.value();
  return true;
}

std::array<std::unique_ptr<ModeExtras>, events::kMaxEventModes> MakeModeExtras(EventSeatStore& seats, const events::EventsConfig& config) {
  using Make = std::unique_ptr<ModeExtras> (*)(EventSeatStore&, const events::EventsConfig&);
  struct Entry {
    events::EventModeId mode;
    Make make;
  };
  static const Entry kEntries[] = {
      {events::EventModeId::Dyson,
       [](EventSeatStore& s, const events::EventsConfig& c) -> std::unique_ptr<ModeExtras> {
         return std::make_unique<DysonExtras>(s, c);
       }},
      {events::EventModeId::Exoplanet,
       [](EventSeatStore& s, const events::EventsConfig& c) -> std::unique_ptr<ModeExtras> {
         return std::make_unique<ExoplanetExtras>(s, c);
       }},
  };
  std::array<std::unique_ptr<ModeExtras>, events::kMaxEventModes> out;
  // The mode's enum value is the index, so it must stay below kMaxEventModes.
  for (const Entry& e : kEntries) out[static_cast<std::size_t>(e.mode)] = e.make(seats, config);
  return out;
}

}  // namespace orv::server
