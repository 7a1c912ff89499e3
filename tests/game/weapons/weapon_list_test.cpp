// The weapon list's logic: hold-to-repeat timing on a weapon row, star laps, the row's texts and
// purchases, the unlock row's conditions, the pick's hand and reroll rules, the info popup's values.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../state/state_fixture.h"
#include "game/weapons/rotating_star_attack.h"
#include "game/localization/localization.h"
#include "game/mining/player_ship.h"
#include "game/weapons/line_attacks.h"
#include "game/state/notation.h"
#include "game/weapons/ui/pick_hand_model.h"
#include "game/weapons/ui/unlock_row_model.h"
#include "game/weapons/ui/weapon_info_texts.h"
#include "game/weapons/ui/weapon_row_model.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::test {
namespace {

using namespace orv::weapons;

class WeaponListTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    SectorProgressHooks::CurrentPlanetHandler = [] { return 1; };
    WeaponDamageAttribution::Reset();
  }
  void TearDown() override {
    WeaponDamageAttribution::Reset();
    StateTest::TearDown();
  }
  void Rich() { PlayerData::GrantStartingCredits(BigDouble::FromParts(1, 60)); }
  void StoreBasicAt(std::int32_t level) {
    StoreRecord([level](PlayerDataDto& d) {
      d.SaveVersion = 3;
      d.AttackStates = {AttackState{AttackKind::Basic, true, 1, level}};
    });
    PlayerData::DropCache();
  }
  std::int32_t BasicLevel() { return PlayerData::GetAttackState(AttackKind::Basic).Level; }
};

// Holds the button for `hold` seconds at `dt` a frame, releases it and clicks as the release would.
struct HoldResult {
  int repeats = 0;
  bool click_bought = false;
};
HoldResult HoldAndRelease(const WeaponRowModel& row, HoldRepeat& hold, float seconds, float dt) {
  HoldResult r;
  hold.PointerDown({0, 0});
  for (float t = 0; t + dt <= seconds + 1e-4f; t += dt)
    if (hold.Tick(dt, true) && row.DoUpgrade().bought) ++r.repeats;
  hold.PointerUp();
  if (auto p = row.OnUpgradeClicked(hold)) r.click_bought = p->bought;
  return r;
}

TEST_F(WeaponListTest, HoldTimelinesBuyByTheClickOrByTheRepeat) {
  struct Case {
    float seconds, dt;
    int repeats;
    bool click;
  };
  const Case cases[] = {
      {0.29f, 1 / 60.f, 0, true},  // released before the first repeat: the click buys
      {0.40f, 1 / 60.f, 1, false},  // the repeat bought; the release click buys nothing
      {2.0f, 0.5f, 4, false},       // frames longer than the interval buy one level each
  };
  Rich();
  const WeaponRowModel row(AttackKind::Basic);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    HoldRepeat hold;
    const std::int32_t before = BasicLevel();
    const HoldResult r = HoldAndRelease(row, hold, c.seconds, c.dt);
    EXPECT_EQ(r.repeats, c.repeats);
    EXPECT_EQ(r.click_bought, c.click);
    EXPECT_EQ(BasicLevel() - before, c.repeats + (c.click ? 1 : 0));
  }
}

TEST_F(WeaponListTest, HoldRateRampsFromStartToMax) {
  HoldRepeat hold;
  hold.PointerDown({0, 0});
  std::vector<float> fire_times;
  const float dt = 0.001f;
  for (int i = 0; i < 2500; ++i)
    if (hold.Tick(dt, true)) fire_times.push_back(hold.heldTime());
  ASSERT_GE(fire_times.size(), 3u);
  EXPECT_NEAR(fire_times[0], 0.3f, 0.002f);
  EXPECT_NEAR(fire_times[1] - fire_times[0], 1 / 6.f, 0.002f);  // the start rate
  EXPECT_NEAR(fire_times.back() - fire_times[fire_times.size() - 2], 1 / 20.f, 0.002f);  // past the ramp
  // A button that turns non-interactable ends the hold.
  EXPECT_FALSE(hold.Tick(10, false));
  EXPECT_FALSE(hold.held());
  EXPECT_FALSE(hold.Tick(10, true));
}

TEST_F(WeaponListTest, DragHandsOffOnlyPastTheSlopAndBeforeARepeat) {
  HoldRepeat hold;
  hold.PointerDown({100, 100});
  EXPECT_FALSE(hold.ShouldHandOffDrag({110, 100}, 160));  // 10 px inside the 16 px slop
  EXPECT_TRUE(hold.ShouldHandOffDrag({100, 120}, 160));   // 20 px at 160 DPI
  EXPECT_TRUE(hold.ShouldHandOffDrag({100, 120}, 0));     // no DPI reads as 160
  EXPECT_FALSE(hold.ShouldHandOffDrag({100, 120}, 480));  // 48 px slop
  for (int i = 0; i < 40; ++i) hold.Tick(0.01f, true);
  ASSERT_TRUE(hold.repeatFired());
  EXPECT_FALSE(hold.ShouldHandOffDrag({100, 200}, 160));  // the hold wins once it repeated
}

TEST_F(WeaponListTest, StarsFillOneLapAtATimeOverThePreviousLap) {
  const StarLaps laps;
  const Color empty = StarLaps::DefaultEmptyColor();
  const Color l0 = laps.LapColor(0), l1 = laps.LapColor(1);
  struct Case {
    int stars;
    std::vector<Color> want;
  };
  const Case cases[] = {
      {0, {empty, empty, empty, empty, empty}}, {3, {l0, l0, l0, empty, empty}}, {5, {l0, l0, l0, l0, l0}},
      {6, {l1, l0, l0, l0, l0}},                {7, {l1, l1, l0, l0, l0}},       {-4, {empty, empty, empty, empty, empty}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stars);
    EXPECT_EQ(laps.Colors(c.stars, 5), c.want);
  }
  EXPECT_EQ(laps.LapColor(5), l0);  // the colours wrap
  EXPECT_EQ(laps.LapColor(0), (Color{4 / 255.f, 243 / 255.f, 254 / 255.f, 1}));
  StarLaps none;
  none.LapColors.clear();
  EXPECT_EQ(none.LapColor(2), (Color{1, 1, 1, 1}));
  EXPECT_TRUE(laps.Colors(3, 0).empty());
  EXPECT_EQ(StarLaps::StarIndex(0, 5), 0);
  EXPECT_EQ(StarLaps::StarIndex(5, 5), 4);
  EXPECT_EQ(StarLaps::StarIndex(6, 5), 0);
  EXPECT_EQ(StarLaps::StarIndex(3, 0), -1);
}

TEST_F(WeaponListTest, RowAtTheMaximumReadsMaxWithAnInertButton) {
  StoreBasicAt(PlayerData::kMaxAttackLevel);
  Rich();
  const WeaponRowModel row(AttackKind::Basic);
  EXPECT_TRUE(row.AtMax());
  EXPECT_EQ(row.CostText(), Loc::Get("Common.Max"));
  EXPECT_FALSE(row.ButtonInteractable());
  EXPECT_TRUE(row.AffordableFace());
  EXPECT_FALSE(row.DoUpgrade().bought);
  EXPECT_EQ(BasicLevel(), PlayerData::kMaxAttackLevel);
}

TEST_F(WeaponListTest, RowAffordabilityAndTexts) {
  StoreBasicAt(5);
  const WeaponRowModel row(AttackKind::Basic);
  EXPECT_FALSE(row.ButtonInteractable());
  EXPECT_FALSE(row.AffordableFace());
  EXPECT_FALSE(row.DoUpgrade().bought);  // a refused upgrade changes nothing
  EXPECT_EQ(BasicLevel(), 5);
  EXPECT_EQ(row.LevelText(), "Lv. 5");
  EXPECT_EQ(WeaponRowModel::DpsText(std::nullopt), Loc::Get("UI.Main.WeaponDpsNone"));
  EXPECT_EQ(WeaponRowModel::DpsText(1500.0), "1.50K DPS");
  Rich();
  EXPECT_TRUE(row.ButtonInteractable());
  EXPECT_EQ(WeaponRowModel::MilestoneToastText("Laser"), "Laser reached a milestone: damage x2");
}

TEST_F(WeaponListTest, MilestonePurchaseFliesGemsOnlyWhenStarsAreGained) {
  const std::int32_t first = Balance::MilestoneLevelAt(0);
  ASSERT_GT(first, 2);
  StoreBasicAt(first - 2);
  Rich();
  const WeaponRowModel row(AttackKind::Basic);
  WeaponRowModel::Purchase plain = row.DoUpgrade();
  EXPECT_TRUE(plain.bought);
  EXPECT_EQ(plain.fly_gems, 0);
  WeaponRowModel::Purchase star = row.DoUpgrade();
  EXPECT_TRUE(star.bought);
  EXPECT_EQ(star.stars_after - star.stars_before, 1);
  EXPECT_EQ(star.fly_gems, PlayerData::GemsPerAttackMilestone);
}

TEST_F(WeaponListTest, UpgradeHintOnlyOnTheBasicRowAndOnlyEarly) {
  UpgradeHint hint;
  UpgradeHint::Inputs in{true, true};
  EXPECT_EQ(hint.Tick(1.9f, in), UpgradeHint::Step::None);
  EXPECT_EQ(hint.Tick(0.2f, in), UpgradeHint::Step::Show);
  in.affordable = false;
  EXPECT_EQ(hint.Tick(0.1f, in), UpgradeHint::Step::Hide);
  struct Case {
    UpgradeHint::Inputs in;
  };
  const UpgradeHint::Inputs never[] = {
      {false, true},                      // not the basic weapon
      {true, true, false, 3},             // shown three times already
      {true, true, false, 0, 300},        // past the play-time window
      {true, true, false, 0, 0, 5},       // bought enough levels
      {true, true, true},                 // onboarding skipped
  };
  for (const auto& n : never) {
    UpgradeHint h;
    EXPECT_EQ(h.Tick(10, n), UpgradeHint::Step::None);
    EXPECT_EQ(h.Tick(10, n), UpgradeHint::Step::None);
    // Closed, the row leaves `affordable` unpriced: either value answers the same.
    if (!n.basic_row) continue;
    EXPECT_TRUE(h.Closed(n));
    UpgradeHint::Inputs unpriced = n;
    unpriced.affordable = false;
    EXPECT_EQ(h.Tick(10, unpriced), UpgradeHint::Step::None);
    EXPECT_EQ(h.Tick(10, n), UpgradeHint::Step::None);
  }
  // Open inputs, or a pointer on screen (it hides when the level stops being affordable, even
  // past the window), need the price.
  EXPECT_FALSE(UpgradeHint{}.Closed({true, true}));
  UpgradeHint shown;
  ASSERT_EQ(shown.Tick(5, {true, true}), UpgradeHint::Step::Show);
  const UpgradeHint::Inputs late{true, false, false, 3};
  EXPECT_FALSE(shown.Closed(late));
  EXPECT_EQ(shown.Tick(0.1f, late), UpgradeHint::Step::Hide);
  EXPECT_TRUE(shown.Closed(late));
}

TEST_F(WeaponListTest, UnlockRowConditions) {
  // A new player: the price, enabled once credits cover it.
  EXPECT_STREQ(UnlockRowModel::CostKey(), "UI.Main.UnlockWeapon");
  EXPECT_FALSE(UnlockRowModel::ButtonInteractable());
  Rich();
  EXPECT_TRUE(UnlockRowModel::ButtonInteractable());
  EXPECT_NE(UnlockRowModel::CostText().find(GameUtilities::FormatCost(PlayerData::UnlockCost())), std::string::npos);
  EXPECT_EQ(UnlockRowModel::OnTap(), UnlockRowModel::Tap::OpenPick);
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::Mortar));
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::ChainArc));
  // Every slot used: prestige for more, or a supernova once the slot upgrade is maxed.
  EXPECT_STREQ(UnlockRowModel::CostKey(), "UI.Main.UnlockSlotsWithPrestige");
  EXPECT_FALSE(UnlockRowModel::ButtonInteractable());
  EXPECT_TRUE(UnlockRowModel::Blocked());
  UnlockRowModel::SlotsUpgradeMaxed = [] { return true; };
  EXPECT_STREQ(UnlockRowModel::CostKey(), "UI.Main.UnlockMoreWithSupernova");
  EXPECT_FALSE(UnlockRowModel::ButtonInteractable());
  EXPECT_TRUE(UnlockRowModel::Visible());
}

// The rows keep their prices between frames (the credits change nearly every frame, a price does
// not): a change of any input of a price, announced or not, must price again. Each case primes a
// weapon row's model and a kept unlock price, changes one input, and sets the credits between the
// old and the new price, so a stale price answers the wrong way.
TEST_F(WeaponListTest, KeptPricesFollowEveryInputOfThePrice) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<void()> before = [] {};  // run before the prices are primed
  };
  std::int32_t planet = 3;
  auto basic = [] { return PlayerData::GetAttackState(AttackKind::Basic); };
  auto basic_state = [](auto edit) {
    for (AttackState& s : PlayerData::Arsenal())
      if (s.Kind == AttackKind::Basic) edit(s);
  };
  const Case cases[] = {
      {"a level bought", [] { PlayerData::Wallet() = BigDouble::FromParts(1, 60); ASSERT_TRUE(PlayerData::TryUpgrade(AttackKind::Basic)); }},
      {"a level set without a signal", [&] { basic_state([](AttackState& s) { s.Level += 7; }); }},
      {"another unlock step", [&] { basic_state([](AttackState& s) { s.UnlockStep = 2; }); }},
      {"a weapon unlocked", [] { PlayerData::Wallet() = BigDouble::FromParts(1, 60); ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::Mortar)); }},
      {"the next planet", [&] { planet = 4; }},
      {"the level growth", [] { Balance::LevelCostGrowth = 1.2; }},
      {"the planet cost base", [] { Balance::PlanetCostBase = 2.5; }},
      {"the planet cost growth", [] { Balance::PlanetCostGrowth = 1.3; }},
      {"a tier base cost in place", [] { for (double& c : Balance::TierBaseCostTable) c *= 3; }},
      {"the tier table replaced", [] { Balance::ApplyRemoteOverrides({40, 400}, {}, 0); }},
      {"an event economy", [] { PlayerData::EnterEventEconomy(std::make_shared<WeaponEconomy>(), 9, 10, nullptr); }},
      {"the event's cost planet", [] { PlayerData::SetEventCostPlanet(12); },
       [] { PlayerData::EnterEventEconomy(std::make_shared<WeaponEconomy>(), 9, 10, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    planet = 3;
    Balance::ResetToDefaults();
    StoreBasicAt(5);
    SectorProgressHooks::CurrentPlanetHandler = [&planet] { return planet; };
    c.before();
    const WeaponRowModel row(AttackKind::Basic);
    KeptPrice unlock;
    const BigDouble old_cost = row.NextCost(), old_unlock = PlayerData::UnlockCost();
    PlayerData::Wallet() = BigDouble::Zero();
    EXPECT_FALSE(row.Face().interactable);
    ASSERT_FALSE(UnlockRowModel::Blocked()) << "the unlock price is read";
    EXPECT_FALSE(UnlockRowModel::ButtonInteractable(unlock));
    c.change();
    const BigDouble fresh = PlayerData::UpgradeCostFor(basic().UnlockStep, basic().Level);
    const BigDouble fresh_unlock = PlayerData::UnlockCost();
    const bool cost_moved = fresh != old_cost, unlock_moved = fresh_unlock != old_unlock;
    EXPECT_TRUE(cost_moved || unlock_moved) << "the case changes no price";
    EXPECT_EQ(row.NextCost(), fresh);
    for (const BigDouble& credits : {old_cost, fresh}) {
      PlayerData::Wallet() = credits;
      EXPECT_EQ(row.Face().interactable, credits >= fresh);
    }
    for (const BigDouble& credits : {old_unlock, fresh_unlock}) {
      PlayerData::Wallet() = credits;
      EXPECT_EQ(UnlockRowModel::ButtonInteractable(unlock), UnlockRowModel::ButtonInteractable());
    }
    PlayerData::ExitEventEconomy();
  }
}

TEST_F(WeaponListTest, PickShowsTheSavedHandAndRerollsOnce) {
  PickHandModel pick(3);
  ASSERT_TRUE(pick.Bind());
  ASSERT_EQ(pick.Cards().size(), 3u);
  for (const auto& c : pick.Cards()) EXPECT_FALSE(c.interactable);  // credits below the price
  const auto first = pick.Cards();
  PickHandModel reopened(3);
  ASSERT_TRUE(reopened.Bind());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(reopened.Cards()[i].kind, first[i].kind);

  // Without ads loaded the button waits; with no-ads it is free.
  auto b = pick.Reroll(false, false);
  EXPECT_TRUE(b.shown);
  EXPECT_FALSE(b.interactable);
  EXPECT_STREQ(b.key, "Common.Loading");
  b = pick.Reroll(false, true);
  EXPECT_TRUE(b.interactable);
  EXPECT_TRUE(b.ad_icon);
  EXPECT_FALSE(pick.Reroll(true, false).ad_icon);

  // While the ad plays, cards and the backdrop do nothing; no reward keeps the hand.
  ASSERT_EQ(pick.OnRerollTapped(false), PickHandModel::RerollStart::NeedsAd);
  pick.LockForAd();
  EXPECT_FALSE(pick.CloseOnBackdrop());
  EXPECT_EQ(pick.OnCardTapped(first[0].kind), PickHandModel::Pick::Ignored);
  EXPECT_EQ(pick.OnRerollTapped(false), PickHandModel::RerollStart::Ignored);
  pick.UnlockAfterAd();
  EXPECT_TRUE(pick.CloseOnBackdrop());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(pick.Cards()[i].kind, first[i].kind);
  EXPECT_TRUE(pick.Reroll(false, true).shown);

  // The reward: fresh kinds, and no second reroll for this hand.
  pick.RerollNow();
  for (const auto& c : pick.Cards())
    for (const auto& old : first) EXPECT_NE(c.kind, old.kind);
  EXPECT_FALSE(pick.Reroll(true, true).shown);
  EXPECT_EQ(pick.OnRerollTapped(true), PickHandModel::RerollStart::Ignored);

  // A refused unlock keeps the cards; a paid one clears the hand and a new hand rerolls again.
  EXPECT_EQ(pick.OnCardTapped(pick.Cards()[0].kind), PickHandModel::Pick::Refused);
  Rich();
  ASSERT_TRUE(pick.Bind());
  for (const auto& c : pick.Cards()) EXPECT_TRUE(c.interactable);
  EXPECT_EQ(pick.OnCardTapped(pick.Cards()[0].kind), PickHandModel::Pick::Unlocked);
  ASSERT_TRUE(pick.Bind());
  EXPECT_TRUE(pick.Reroll(true, true).shown);
}

TEST_F(WeaponListTest, PickWithFewerKindsThanCardsHidesTheRest) {
  PrestigeEffects::Installed.weapon_slot_bonus = [] { return 10; };
  Rich();
  for (AttackKind k : {AttackKind::RotatingStar, AttackKind::DrillLance, AttackKind::Mortar, AttackKind::OrbitingSaw,
                       AttackKind::ChainArc, AttackKind::ScatterBurst, AttackKind::ShockwaveNova})
    ASSERT_TRUE(PlayerData::TryUnlock(k));
  PickHandModel pick(3);
  ASSERT_TRUE(pick.Bind());
  EXPECT_EQ(pick.Cards().size(), 2u);
  EXPECT_FALSE(pick.Reroll(true, true).shown);  // no other kind could come up
  for (AttackKind k : {pick.Cards()[0].kind, pick.Cards()[1].kind}) ASSERT_TRUE(PlayerData::TryUnlock(k));
  EXPECT_FALSE(pick.Bind());  // nothing left: the popup closes
}

TEST_F(WeaponListTest, InfoValues) {
  struct Case {
    std::int32_t level;
    const char* mult;
  };
  const std::int32_t m0 = Balance::MilestoneLevelAt(0), m2 = Balance::MilestoneLevelAt(2);
  const Case cases[] = {{1, nullptr}, {m2, "x8"}};
  for (const Case& c : cases) {
    StoreBasicAt(c.level);
    const WeaponInfoTexts t = WeaponInfoTexts::For(AttackKind::Basic, nullptr);
    EXPECT_EQ(t.MilestoneMult, c.mult ? std::string(c.mult) : Loc::Get("Common.Disabled"));
    EXPECT_EQ(t.Level, std::to_string(c.level));
    // Outside a run the live values read a dash and the description is empty.
    EXPECT_EQ(t.Damage, "\xE2\x80\x94");
    EXPECT_EQ(t.AttackSpeed, "\xE2\x80\x94");
    EXPECT_EQ(t.DpsShare, "\xE2\x80\x94");
    EXPECT_TRUE(t.Description.empty());
    EXPECT_EQ(t.Title, Loc::WeaponName(AttackKind::Basic));
  }
  StoreBasicAt(1);
  EXPECT_EQ(WeaponInfoTexts::For(AttackKind::Basic, nullptr).NextMilestone, std::to_string(m0));
  EXPECT_STREQ(WeaponInfoTexts::For(AttackKind::Basic, nullptr).LifetimeHeaderKey, "Popups.WeaponInfo.LifetimeDamage");
}

TEST_F(WeaponListTest, InfoShowsTheFleetsDamageUnderTheirOwnSources) {
  StoreBasicAt(1);
  EXPECT_EQ(WeaponInfoTexts::For(AttackKind::Basic, nullptr).FleetDamage, "0 / 0");
  for (auto [source, hp] : {std::pair{FleetSource::Drones, 1500.0}, std::pair{FleetSource::Satellites, 20.0}}) {
    WeaponDamageAttribution::BeginFleet(source);
    WeaponDamageAttribution::ReportDamage(hp);
    WeaponDamageAttribution::End();
  }
  const WeaponInfoTexts t = WeaponInfoTexts::For(AttackKind::Basic, nullptr);
  EXPECT_EQ(t.FleetDamage, Methods::NotateInt(BigDouble(1500), 2) + " / " + Methods::NotateInt(BigDouble(20), 2));
  EXPECT_EQ(t.LifetimeDamage, "0") << "the fleets' damage is not the weapon's";
}

TEST_F(WeaponListTest, InfoPastTheLastMilestoneReadsMax) {
  Balance::MilestoneTable = {10, 20};
  Balance::MilestoneTailStep = 0;
  StoreBasicAt(25);
  EXPECT_EQ(WeaponInfoTexts::For(AttackKind::Basic, nullptr).NextMilestone, Loc::Get("Common.Max"));
}

TEST_F(WeaponListTest, InfoShareAndSpeedOnTheShip) {
  StoreBasicAt(10);
  run::PlayerShip ship;
  auto laser = std::make_shared<BasicLineAttack>();
  laser->SetLevel(10);
  ship.AddAttack(laser);
  const WeaponInfoTexts t = WeaponInfoTexts::For(AttackKind::Basic, &ship);
  EXPECT_EQ(t.DpsShare, "100.0%");
  EXPECT_EQ(t.AttackSpeed, fmt::Format(laser->LiveFireRate(&ship), "0.00") + "/s");
  EXPECT_FALSE(t.Description.empty());
  EXPECT_EQ(WeaponInfoTexts::FormatDpsShare(nullptr, &ship), "\xE2\x80\x94");
  EXPECT_EQ(fmt::Format(2.5f, "0.00") + "/s", "2.50/s");
}

// A weapon that grinds cells every frame states its damage as a rate, so it reads beside its best
// hit (one frame's grinding) instead of dwarfing it as "per hit"; a weapon that fires keeps per hit.
TEST_F(WeaponListTest, InfoStatesAGrindingWeaponsDamageAsARate) {
  StoreBasicAt(10);
  run::PlayerShip ship;
  auto laser = std::make_shared<BasicLineAttack>();
  laser->SetLevel(10);
  ship.AddAttack(laser);
  auto star = std::make_shared<RotatingAoeAttack>();
  star->SetLevel(10);
  ship.AddAttack(star);
  const struct {
    AttackKind kind;
    const Attack* attack;
    const char* key;
    const char* suffix;
  } cases[] = {{AttackKind::Basic, laser.get(), "Popups.WeaponInfo.DamagePerHit", ""},
               {AttackKind::RotatingStar, star.get(), "Popups.WeaponInfo.DamagePerSecondPerCell", "/s"}};
  for (const auto& c : cases) {
    const WeaponInfoTexts t = WeaponInfoTexts::For(c.kind, &ship);
    EXPECT_STREQ(t.DamageHeaderKey, c.key);
    EXPECT_EQ(t.Damage, Methods::NotateInt(BigDouble(c.attack->Damage()), 2) + c.suffix);
  }
  EXPECT_NE(Loc::Get("Popups.WeaponInfo.DamagePerSecondPerCell"), "Popups.WeaponInfo.DamagePerSecondPerCell");
}

}  // namespace
}  // namespace orv::test
