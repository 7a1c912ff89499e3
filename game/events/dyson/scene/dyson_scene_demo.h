#pragma once
// A full bucket of made-up members for the scene's scenario, benchmark and tests: 100 seats at star
// 3, most of them draining, some with gap claims, the player in seat 37 with a few gap cells.
#include <cstdint>
#include <vector>

#include "game/events/dyson/scene/dyson_ring_source.h"
#include "game/events/dyson/scene/dyson_scene_look.h"

namespace orv::events {

class DysonRingDemo final : public DysonRingSource {
 public:
  struct Options {
    std::int32_t seats = 100;
    std::int32_t planet = 3;
    std::int32_t own_seat = 37;
    float energy_left = 0.62f;
    std::uint32_t seed = 7;
  };
  DysonRingDemo() : DysonRingDemo(Options{}) {}
  explicit DysonRingDemo(Options options);

  DysonRingLayout Layout() const override { return layout_; }
  std::int32_t Height() const override { return height_; }
  std::int32_t CurrentPlanet() const override { return options_.planet; }
  float EnergyLeft01() const override { return options_.energy_left; }
  std::span<const DysonMemberView> Others() const override { return others_; }
  DysonMemberView Own() const override { return own_; }
  std::int64_t ClaimROf(std::int32_t seat) const override;
  std::optional<DysonStarLook> Star(std::int32_t planet) const override { return look_.Star(planet); }
  std::uint64_t Revision() const override { return revision_; }

  // Changes as the event system's would: a member's cells, the star's energy.
  void SetCells(std::int32_t seat, std::int64_t cells);
  void SetEnergyLeft(float e) {
    options_.energy_left = e;
    ++revision_;
  }
  std::vector<DysonMemberView>& MutableOthers() {
    ++revision_;
    return others_;
  }
  DysonMemberView& MutableOwn() {
    ++revision_;
    return own_;
  }

 private:
  Options options_;
  DysonSceneLook look_;
  DysonRingLayout layout_;
  std::int32_t height_ = 4;
  std::vector<DysonMemberView> others_;
  DysonMemberView own_;
  std::uint64_t revision_ = 1;
};

}  // namespace orv::events
