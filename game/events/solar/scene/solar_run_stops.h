#pragma once
// The configuration's trip of stops as the stop planet generator reads it: each stop's definition
// turned into the generator's planet record (colour texts read, an unreadable one keeps the
// record's default) and the stop's total health as the configuration grows it.
#include <cstdint>

#include "game/events/solar/solar_stop_source.h"
#include "game/events/solar/solar_config.h"

namespace orv::events {

class SolarConfigStops final : public SolarStopSource {
 public:
  explicit SolarConfigStops(const SolarEventConfig& config) : config_(config) {}

  // The planet of `stop`, valid until the next call (each call converts afresh, so a configuration
  // read again in between is never answered from its old lists).
  const SolarStopPlanet* StopDef(std::int32_t stop) const override;
  BigDouble StopTotalHp(std::int32_t stop) const override { return config_.StopTotalHp(stop); }

  static SolarStopPlanet ToPlanet(const SolarStopDef& def);

 private:
  const SolarEventConfig& config_;
  mutable SolarStopPlanet last_;
};

}  // namespace orv::events
