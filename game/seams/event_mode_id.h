#pragma once
// The framework's identity of an event mode, shared with the server (its descriptors, the store's
// mode column) and with every feature that asks a mode something. Header only, no engine objects.
#include <cstddef>
#include <cstdint>

namespace orv::events {

enum class EventModeId : std::int32_t { Tournament = 0, Solar, Gates, Dyson, Exoplanet, Asteroid, Terraform };
inline constexpr std::size_t kEventModeCount = 7;

}  // namespace orv::events
