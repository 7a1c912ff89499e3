#pragma once
// The framework's identity of an event mode, shared with the server (its descriptors, the store's
// mode column) and with every feature that asks a mode something. Header only, no engine objects.
#include <cstddef>
#include <cstdint>

namespace orv::events {

// The numbers are stored (the server's mode column, saved records) and never reused. The names are
// the built modes'; the set is open: a new mode takes a free number below kMaxEventModes in its own
// folder and registers its descriptor there, and the tables indexed by id hold every number.
enum class EventModeId : std::int32_t { Tournament = 0, Solar, Gates, Dyson, Exoplanet, Asteroid, Terraform };
inline constexpr std::size_t kMaxEventModes = 16;

}  // namespace orv::events
