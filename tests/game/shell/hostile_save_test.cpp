// Saves (a cloud restore, the local store) whose values no play produces: what reads them stays
// bounded. A highest galaxy of INT_MAX once made the battle pass build a tier per galaxy and the
// galaxy browser step past the integer range.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "engine/platform/prefs.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/run/screens/galaxy_popup.h"
#include "game/run/sector_progress.h"
#include "game/seams/saved_keys.h"
#include "game/state/local_save.h"
#include "game/state/save_payload.h"
#include "tests/game/shell/shell_fixture.h"
#include "game/monetisation/monetisation_saved_keys.h"

namespace orv {
namespace {

using progression::BattlePassConfig;
using progression::BattlePassSystem;
using progression::BattlePassTier;
using run::SectorProgress;

class HostileSaveTest : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    auto c = std::make_shared<BattlePassConfig>();
    for (int p : {1, 5, 10}) c->Tiers.push_back(BattlePassTier::Make(1, p, {}, {}));
    c->LoopTierCount = 3;
    c->LookaheadGalaxies = 5;
    BattlePassSystem::SetConfig(c);
    // As the run driver leaves it, whatever an earlier test in this process read.
    SectorProgress::DropCache();
    SectorProgress::Install();
    LocalSave::DropCaches();
  }
  void TearDown() override {
    BattlePassSystem::SetConfig(nullptr);
    LocalSave::DropCaches();
    ShellTest::TearDown();
  }
  // What the run, the battle pass and the galaxy browser make of the store now.
  void ExpectBounded() {
    EXPECT_EQ(SectorProgress::HighestUnlockedGalaxy(), SavedBounds::kMaxGalaxy);
    EXPECT_EQ(SectorProgress::Galaxy(), SavedBounds::kMaxGalaxy);
    EXPECT_EQ(SectorProgress::Current(), SavedBounds::kMaxSector);
    EXPECT_EQ(SectorProgress::BestCompletedIn(1), 0) << "a negative best reads as none";
    EXPECT_EQ(run::GalaxyPopup::LastBrowsableGalaxy(), SavedBounds::kMaxGalaxy + 1);
    EXPECT_LE(BattlePassSystem::Tiers().size(), 3u * (SavedBounds::kMaxGalaxy + 5));
  }
};

TEST_F(HostileSaveTest, ACloudSaveWithAbsurdValuesIsAppliedClamped) {
  LocalSaveSnapshot s;
  s.Entries = {LocalSaveEntry::Int(SavedKeys::kHighestGalaxy, INT_MAX), LocalSaveEntry::Int(SavedKeys::kGalaxy, INT_MAX),
               LocalSaveEntry::Int(SavedKeys::kSector, INT_MAX), LocalSaveEntry::Int(SavedKeys::kBestSector, INT_MIN),
               LocalSaveEntry::Int(MonetisationSavedKeys::kRewardedOfferCount, -9)};
  LocalSave::Apply(SavePayload::Decode(SavePayload::Encode(s)));
  EXPECT_EQ(Prefs().GetInt(SavedKeys::kHighestGalaxy, 0), SavedBounds::kMaxGalaxy) << "stored clamped";
  EXPECT_EQ(Prefs().GetInt(MonetisationSavedKeys::kRewardedOfferCount, 7), 0);
  ExpectBounded();
  // The next upload carries the clamped values.
  EXPECT_EQ(LocalSave::CurrentSummary().highestGalaxy, SavedBounds::kMaxGalaxy);
  EXPECT_EQ(SaveKeyRegistry::ImplausibleValue(LocalSave::Capture(false)), "");
}

TEST_F(HostileSaveTest, ALocalStoreWithAbsurdValuesReadsClamped) {
  Prefs().SetInt(SavedKeys::kHighestGalaxy, INT_MAX);
  Prefs().SetInt(SavedKeys::kGalaxy, INT_MAX);
  Prefs().SetInt(SavedKeys::kSector, INT_MAX);
  Prefs().SetInt(SavedKeys::kBestSector, -5);
  LocalSave::DropCaches();
  ExpectBounded();
  SectorProgress::UnlockGalaxy(SavedBounds::kMaxGalaxy + 1);
  EXPECT_EQ(SectorProgress::HighestUnlockedGalaxy(), SavedBounds::kMaxGalaxy);
}

}  // namespace
}  // namespace orv
