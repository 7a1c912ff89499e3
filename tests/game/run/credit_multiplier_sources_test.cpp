// The credit multiplier's one change signal follows each of its sources, once per change, also
// after a reset cleared the process-wide source signals under its forwarding.
#include <gtest/gtest.h>

#include "game/mining/credit_multiplier_sources.h"
#include "game/mining/sector_progress.h"
#include "game/seams/drone_hooks.h"
#include "game/seams/loadout_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/satellite_hooks.h"
#include "game/state/player_data.h"
#include "game/state/records.h"

namespace orv::run {
namespace {

Signal<>* const kSources[] = {&PlayerData::BoostChanged,  &PlayerData::InventoryChanged, &DroneHooks::Changed,
                              &SatelliteHooks::Changed,   &PrestigeEffects::Changed,     &SkillBuffs::Changed,
                              &SectorProgress::GalaxyChanged()};

int HeardPerSource() {
  int heard = 0;
  ScopedConnection c = CreditMultiplierSources::Changed().Connect([&] { ++heard; });
  for (Signal<>* s : kSources) s->Emit();
  return heard;
}

TEST(CreditMultiplierSources, FollowsEverySourceOnceAlsoAfterTheSourcesWereCleared) {
  EXPECT_EQ(HeardPerSource(), 7);
  EXPECT_EQ(HeardPerSource(), 7) << "asking again adds no second forward";
  for (Signal<>* s : kSources) s->Clear();  // a fixture's reset of the process-wide signals
  EXPECT_EQ(HeardPerSource(), 7);
  // One source cleared alone is re-wired alone.
  PlayerData::BoostChanged.Clear();
  EXPECT_EQ(HeardPerSource(), 7);
}

}  // namespace
}  // namespace orv::run
