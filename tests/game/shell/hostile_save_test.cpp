// Saves (a cloud restore, the local store) whose values no play produces: what reads them stays
// bounded. A highest galaxy of INT_MAX once made the battle pass build a tier per galaxy and the
// galaxy browser step past the integer range.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/prefs.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/run/screens/galaxy_popup.h"
#include "game/mining/sector_progress.h"
#include "wire/save/saved_keys.h"
#include "game/state/local_save.h"
#include "game/state/player_data.h"
#include "wire/save/save_payload.h"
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

// The player record with values no play reaches, from the local store or a cloud save: each reads
// back bounded, and the record written again holds the bounded value.
TEST_F(HostileSaveTest, APlayerRecordWithAbsurdAmountsReadsAndWritesBounded) {
  struct Case {
    const char* what;
    const char* fields;  // members of the stored record
    std::function<bool()> bounded;
  };
  const Case cases[] = {
      {"credits at 5e5000000", R"("Credits":{"mantissa":5,"exponent":5000000})",
       [] { return PlayerData::Credits().exponent() <= 1000000 && PlayerData::Credits().Sign() > 0; }},
      {"credits this prestige at 5e5000000", R"("CreditsThisPrestige":{"mantissa":5,"exponent":5000000})",
       [] { return PlayerData::CreditsThisPrestige().exponent() <= 1000000; }},
      {"gems at 9.2e18", R"("Gems":9200000000000000000)", [] { return PlayerData::Gems() <= PlayerData::kMaxGems; }},
      // Play reaches this one: the gain saturates once credits pass the double range.
      {"prestige at 9.2e18 is kept", R"("Prestige":9200000000000000000)",
       [] { return PlayerData::Prestige() == 9200000000000000000; }},
      {"energy at 1e308", R"("Energy":1e308)", [] { return PlayerData::Energy() <= PlayerData::kMaxStoredEnergy; }},
  };
  for (const Case& c : cases) {
    for (const bool cloud : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (cloud ? " from a cloud save" : " from the local store"));
      Prefs().DeleteAll();
      PlayerData::DropCache();
      const std::string text = std::string("{") + c.fields + "}";
      if (cloud) {
        LocalSaveSnapshot s;
        s.Entries = {LocalSaveEntry::String(SavedKeys::kPlayerData, text)};
        LocalSave::Apply(SavePayload::Decode(SavePayload::Encode(s)));
      } else {
        Prefs().SetString(SavedKeys::kPlayerData, text);
      }
      PlayerData::DropCache();
      EXPECT_TRUE(c.bounded()) << "read";
      PlayerData::Save();
      PlayerData::DropCache();
      EXPECT_TRUE(c.bounded()) << "written again";
    }
  }
}

// An event's wallet is read from the event's own record and bounded like the main one.
TEST_F(HostileSaveTest, AnEventWalletWithAbsurdAmountsIsEnteredBounded) {
  auto economy = std::make_shared<WeaponEconomy>();
  economy->Credits = BigDouble::FromParts(5, 5000000);
  economy->Earned = BigDouble::FromParts(5, 5000000);
  economy->GlobalUnlockCount = INT_MAX;
  economy->AttackStates.push_back(AttackState{AttackKind::Basic, true, INT_MAX, INT_MAX});
  PlayerData::EnterEventEconomy(economy, 1, 10, nullptr);
  EXPECT_LE(PlayerData::Credits().exponent(), 1000000);
  EXPECT_GT(PlayerData::Credits().Sign(), 0);
  EXPECT_LE(economy->Earned.exponent(), 1000000);
  EXPECT_LE(economy->GlobalUnlockCount, PlayerData::kMaxAttackLevel);
  for (const AttackState& a : economy->AttackStates) EXPECT_LE(a.Level, PlayerData::kMaxAttackLevel);
  PlayerData::ExitEventEconomy();
}

}  // namespace
}  // namespace orv
