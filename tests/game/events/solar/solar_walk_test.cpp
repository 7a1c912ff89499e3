// The solar event walked on the real run driver through the gameplay scene's feature list (the
// solar entry alone) over the scripted server: join, enter, the stop's planet is the generated
// one, the solar weapons fire and break cells, credits grow with the event's multipliers, leaving
// mid-stop and entering again brings the same cells back, a cleared planet completes the stop,
// and leaving returns the main run as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/events/framework/scripted_event_server.h"
#include "game/events/solar/solar_planet_generator.h"
#include "game/events/solar/solar_weapon_set.h"
#include "game/events/solar/solar_weapons.h"
#include "game/events/solar/scene/solar_weapon_fx.h"
#include "game/events/solar/solar_ads.h"
#include "game/events/solar/solar_event_system.h"
#include "game/events/solar/scene/solar_mode_session.h"
#include "game/events/solar/scene/solar_run_stops.h"
#include "game/features/gameplay_features.h"
#include "game/monetisation/boost_ads.h"
#include "game/seams/event_mode_hooks.h"
#include "game/seams/event_run_hooks.h"
#include "game/state/player_data.h"
#include "game/weapons/fx/area_weapon_fx.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1800316800;  // a weekday slot start

// The five kinds with a solar variant and the variant each becomes.
struct Variant {
  AttackKind kind;
  const std::type_info& type;
};
const Variant kVariants[] = {
    {AttackKind::RotatingStar, typeid(SolarTendrilsAttack)},
    {AttackKind::DrillLance, typeid(CometDrillAttack)},
    {AttackKind::OrbitingSaw, typeid(FlareLashAttack)},
    {AttackKind::TreeLightning, typeid(ConstellationAttack)},
    {AttackKind::Shuriken, typeid(CrescentBoomerangAttack)},
};

class SolarWalk : public test::DriverTest {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    EventModeHooks::Reset();
    std::string error;
    schedule = *ParseEventsConfig(R"({"lineup": {"weekend": "solar", "weekday": "solar"}})", &error);
    server = std::make_unique<ScriptedEventServer>(EventModeId::Solar);
    state = std::make_unique<SolarEventState>();
    SolarEventSystem::Sources s;
    s.functions = &server->functions();
    s.clock = {[this] { return now; }, [this] { return real; }};
    s.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
    s.planets_completed = [] { return 10; };
    s.ignore_unlock = [] { return false; };
    s.in_event_economy = [] { return PlayerData::InEventEconomy(); };
    solar = std::make_unique<SolarEventSystem>(schedule, config, *state, s);
    server->SetBucket(solar->system().Window(), {.members = 3, .own_rank = 2});
    weapons = SolarRunWeapons{[this] { return solar->InEvent(); }, [this] { return &config->EventWeapons; },
                              [](AttackKind k) { return k == AttackKind::RotatingStar ? std::string("Solar Tendrils") : std::string(); }}
                  .Install();
    collector_hook = SolarModeSession::ShowCollector.Install([this] { ++collector_popups; });
    features = features::GameplayFeatures::Create({});
  }
  void TearDown() override {
    if (features) Destroy(features->gameObject());
    Frames(1);
    weapons.Clear();
    collector_hook = HookHandle{};
    solar.reset();
    state.reset();
    test::DriverTest::TearDown();
    EventModeHooks::Reset();
  }

  void Join() {
    bool ok = false;
    solar->Join([&](const BoardReply& r) { ok = r.answer.success; });
    ASSERT_TRUE(ok);
  }
  // The run's arsenal holds the five solar kinds at level 1 (the record is the run's own).
  void OwnSolarKinds() {
    auto& arsenal = state->Economy()->AttackStates;
    std::int32_t step = 1;
    for (const Variant& v : kVariants) {
      auto it = std::find_if(arsenal.begin(), arsenal.end(), [&](const AttackState& a) { return a.Kind == v.kind; });
      const AttackState owned{v.kind, true, step++, 1};
      if (it == arsenal.end()) arsenal.push_back(owned);
      else *it = owned;
    }
  }
  SolarPlanetGenerator::Result Generated(std::int32_t stop, int grid_size) const {
    const SolarConfigStops stops(config);
    return SolarPlanetGenerator::Generate(&stops, stop, grid_size,
                                          static_cast<float>(solar->economy().upgrades.SpecialBlockFreqMult()));
  }
  struct Damage {
    std::vector<std::int32_t> idx;
    std::vector<double> hp;
    std::vector<std::uint8_t> kind;
    friend bool operator==(const Damage&, const Damage&) = default;
    friend void PrintTo(const Damage& d, std::ostream* os) { *os << d.idx.size() << " damaged cell(s)"; }
  };
  static Damage DamageOf(const run::MiningGrid& g) {
    Damage d;
    g.CaptureDamage(d.idx, d.hp, d.kind);
    return d;
  }
  // Breaks `n` plain (normal) solid cells.
  static void BreakPlain(run::PlanetMiningSetup* d, int n) {
    run::MiningGrid* g = d->Planet()->Grid();
    for (int i = 0, broken = 0; i < g->Size() * g->Size() && broken < n; ++i) {
      const int x = i % g->Size(), y = i / g->Size();
      if (g->IsSolid(x, y) && g->GetKind(x, y) == BlockKind::Normal && g->ForceDestroy(x, y)) ++broken;
    }
  }
  // The first plain solid cell.
  static std::optional<run::Cell> PlainCell(run::MiningGrid& g) {
    for (int i = 0; i < g.Size() * g.Size(); ++i)
      if (g.IsSolid(i % g.Size(), i / g.Size()) && g.GetKind(i % g.Size(), i / g.Size()) == BlockKind::Normal)
        return run::Cell{i % g.Size(), i / g.Size()};
    return std::nullopt;
  }
  std::vector<std::string> SolarKindsOnShip(run::PlanetMiningSetup* d) const {
    std::vector<std::string> out;
    for (const auto& w : d->Ship()->Logic().Attacks()) out.push_back(typeid(*w).name());
    return out;
  }
  Json LastSubmit() const {
    for (std::size_t i = server->Calls().size(); i-- > 0;)
      if (server->Calls()[i] == "submitsolarscore") return ParseJson(server->Bodies()[i]).value();
    return Json();
  }

  EventsConfig schedule;
  SolarEventConfig config;
  std::unique_ptr<ScriptedEventServer> server;
  std::unique_ptr<SolarEventState> state;
  std::unique_ptr<SolarEventSystem> solar;
  HookHandles weapons;
  HookHandle collector_hook;
  features::GameplayFeatures* features = nullptr;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  int collector_popups = 0;
};

TEST_F(SolarWalk, JoinEnterMineLeaveReturnAndCompleteAStop) {
  run::PlanetMiningSetup* d = StartDriver();
  BreakPlain(d, 25);
  Frames(2);
  const int main_solid = d->Planet()->Grid()->SolidCount();
  const Damage main_damage = DamageOf(*d->Planet()->Grid());
  const BigDouble main_credits = PlayerData::Credits();
  const std::vector<std::string> main_weapons = SolarKindsOnShip(d);
  const int size = d->Planet()->Grid()->Size();

  EXPECT_FALSE(solar->TryEnter()) << "not joined";
  Join();
  OwnSolarKinds();
  ASSERT_TRUE(solar->TryEnter());
  ASSERT_TRUE(d->InSolarEvent());
  EXPECT_EQ(collector_popups, 0) << "the first entry of a run shows no collector";

  // The stop's planet is the generated one, cell for cell.
  {
    const auto want = Generated(1, size);
    const run::MiningGrid& g = *d->Planet()->Grid();
    EXPECT_EQ(g.MaxHpArray(), want.Hp);
    EXPECT_TRUE(d->Planet()->HasRegionColors());
    EXPECT_GT(d->Ship()->Logic().Position().magnitude(), d->Planet()->Frame().CellSize() * want.OuterRadiusCells)
        << "spawned outside the stop's planet";
  }
  // Every owned solar kind is its variant, named by the mode.
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(static_cast<int>(v.kind));
    const auto& attacks = d->Ship()->Logic().Attacks();
    const auto it = std::find_if(attacks.begin(), attacks.end(), [&](const auto& w) {
      auto* a = dynamic_cast<weapons::Attack*>(w.get());
      return a && a->Kind == v.kind;
    });
    ASSERT_NE(it, attacks.end());
    EXPECT_EQ(typeid(**it), v.type);
    if (v.kind == AttackKind::RotatingStar) { EXPECT_EQ(dynamic_cast<weapons::Attack&>(**it).Name, "Solar Tendrils"); }
  }

  // Their looks are the mode's view, and none of them is drawn as its main weapon too.
  auto* fx = d->Ship()->GetComponent<SolarWeaponFx>();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->WeaponCount(), 5);
  if (auto* area = d->Ship()->GetComponent<weapons::AreaWeaponFx>()) { EXPECT_EQ(area->WeaponCount(), 0); }

  // The solar weapons fire into the stop: cells break, each variant is drawn and the event's
  // credits grow.
  const int stop_solid = d->Planet()->Grid()->SolidCount();
  std::vector<const weapons::Attack*> solar_weapons;
  for (const auto& w : d->Ship()->Logic().Attacks())
    if (SolarWeaponFx::Draws(dynamic_cast<const weapons::Attack*>(w.get())))
      solar_weapons.push_back(dynamic_cast<const weapons::Attack*>(w.get()));
  std::vector<int> most_lines(solar_weapons.size(), 0);
  for (int f = 0; f < 20 * 60; ++f) {
    Frames(1);
    for (std::size_t i = 0; i < solar_weapons.size(); ++i)
      most_lines[i] = std::max(most_lines[i], fx->VisibleLines(solar_weapons[i]));
  }
  for (std::size_t i = 0; i < solar_weapons.size(); ++i)
    EXPECT_GT(most_lines[i], 0) << typeid(*solar_weapons[i]).name() << " never drawn";
  EXPECT_LT(d->Planet()->Grid()->SolidCount(), stop_solid);
  EXPECT_GT(solar->Score(), BigDouble::Zero());
  EXPECT_GT(state->Run().Eaten, BigDouble::Zero());
  EXPECT_TRUE(state->PlanetFor(1)) << "the first frame inside snapshots the stop";

  // Leave mid-stop: the main run comes back as it was at entry.
  const Damage stop_damage = DamageOf(*d->Planet()->Grid());
  const Vec2 ship_at = d->Ship()->Logic().Position();
  const BigDouble scr = solar->Score();
  solar->Leave();
  ASSERT_FALSE(d->InSolarEvent());
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), main_solid);
  EXPECT_EQ(DamageOf(*d->Planet()->Grid()), main_damage);
  EXPECT_EQ(PlayerData::Credits(), main_credits);
  EXPECT_EQ(SolarKindsOnShip(d), main_weapons);
  EXPECT_FALSE(d->Planet()->HasRegionColors());

  // Enter again: the same cells, the ship where it was, the same credits; the collector shows.
  ASSERT_TRUE(solar->TryEnter());
  EXPECT_EQ(DamageOf(*d->Planet()->Grid()), stop_damage);
  EXPECT_EQ(d->Ship()->Logic().Position(), ship_at);
  EXPECT_EQ(solar->Score(), scr);
  EXPECT_EQ(collector_popups, 1);

  // Clearing the planet completes stop 1 once and builds stop 2.
  BreakAllBut(d, 0);
  EXPECT_EQ(state->Stop(), 2);
  EXPECT_EQ(state->Run().MilestonesPaidThrough, 1);
  for (int i = 0; i < 20 * 60 && d->IsCompletionRunning(); ++i) Frames(1);
  Frames(2);
  ASSERT_TRUE(d->InSolarEvent());
  EXPECT_EQ(d->Planet()->Grid()->MaxHpArray(), Generated(2, size).Hp);
  EXPECT_EQ(DamageOf(*d->Planet()->Grid()), Damage{}) << "a new stop starts whole";

  solar->Leave();
  ASSERT_FALSE(d->InSolarEvent());
  EXPECT_EQ(DamageOf(*d->Planet()->Grid()), main_damage);
  EXPECT_EQ(PlayerData::Credits(), main_credits);
  EXPECT_EQ(SolarKindsOnShip(d), main_weapons);
}

// The run reads the event's upgrades, bundles and boosts while inside and 1 outside; a plain
// cell pays its HP times the event's credit multiplier.
TEST_F(SolarWalk, TheRunReadsTheEventsFactorsOnlyInside) {
  run::PlanetMiningSetup* d = StartDriver();
  Join();
  using K = SolarShipUpgradeKind;
  for (K k : {K::DamageMultiplier, K::AttackSpeed, K::MoveSpeed, K::CreditMultiplier, K::GoldBlockValue,
              K::SpecialBlockFrequency})
    state->SetUpgradeLevel(static_cast<std::int32_t>(k), 3);
  state->SetBundleOwned(false);
  struct Factor {
    const char* name;
    std::function<double()> run_reads;
    std::function<double()> event_value;
  };
  SolarEconomy& e = solar->economy();
  const std::vector<Factor> factors = {
      {"damage", [] { return EventRunHooks::DamageMult(); }, [&] { return e.upgrades.Value(K::DamageMultiplier); }},
      {"attack speed", [] { return EventRunHooks::AttackSpeedMult(); }, [&] { return e.upgrades.Value(K::AttackSpeed); }},
      {"move speed", [] { return EventRunHooks::MoveSpeedMult(); }, [&] { return e.upgrades.Value(K::MoveSpeed); }},
      {"gold value", [] { return EventRunHooks::GoldBlockValueMult(); }, [&] { return e.upgrades.Value(K::GoldBlockValue); }},
      {"ship credits", [] { return EventRunHooks::ShipCreditMult(); }, [&] { return e.upgrades.Value(K::CreditMultiplier); }},
      {"shop credits", [] { return EventRunHooks::ShopCreditMultiplier(); }, [&] { return e.shop.ScrMultiplier(); }},
      {"event credits", [] { return CreditEconomy::EventCreditMultiplier(); }, [&] { return e.CreditMultiplier(); }},
  };
  for (const Factor& f : factors) EXPECT_EQ(f.run_reads(), 1.0) << f.name << " outside";
  ASSERT_TRUE(solar->TryEnter());
  for (const Factor& f : factors) {
    EXPECT_NEAR(f.run_reads(), f.event_value(), 1e-6) << f.name;
    EXPECT_GT(f.event_value(), 1.0) << f.name;
  }
  // The stop was generated with the special block upgrade as its gold frequency.
  EXPECT_EQ(d->Planet()->Grid()->KindArray(), Generated(1, d->Planet()->Grid()->Size()).Kinds);

  run::MiningGrid& g = *d->Planet()->Grid();
  const auto cell = PlainCell(g);
  ASSERT_TRUE(cell);
  const double hp = g.Hp(g.Index(cell->x, cell->y));
  const BigDouble before = solar->Score();
  ASSERT_TRUE(g.ForceDestroy(cell->x, cell->y));
  EXPECT_NEAR((solar->Score() - before).ToDouble(), hp * e.CreditMultiplier(), hp * e.CreditMultiplier() * 1e-9);

  solar->Leave();
  for (const Factor& f : factors) EXPECT_EQ(f.run_reads(), 1.0) << f.name << " after leaving";
}

// After a completed stop the ship arrives from outside the next stop's planet, however much
// larger than the main planet it is.
TEST_F(SolarWalk, TheShipArrivesFromOutsideTheNextStop) {
  ASSERT_TRUE(config.ApplyOverrides(
      R"({"Stops": [{"Name": "Pebble", "RadiusCells": 6, "TotalHp": 50}, {"Name": "Giant", "RadiusCells": 60, "TotalHp": 9000}]})"));
  run::PlanetMiningSetup* d = StartDriver();
  Join();
  ASSERT_TRUE(solar->TryEnter());
  const int size = d->Planet()->Grid()->Size();
  const int giant = Generated(2, size).OuterRadiusCells;
  ASSERT_GT(giant, 55);
  // A close camera: the arrival starts just off its view, which is well inside the giant.
  ASSERT_NE(d->Follow(), nullptr);
  d->Follow()->BaseOrthoSize = 1;
  BreakAllBut(d, 0);
  for (int i = 0; i < 20 * 60 && d->IsCompletionRunning(); ++i) Frames(1);
  Frames(2);
  ASSERT_EQ(state->Stop(), 2);
  EXPECT_GT(d->Ship()->Logic().Position().magnitude(), d->Planet()->Frame().CellSize() * static_cast<float>(giant));
}

// Leaving while a cleared stop's completion runs keeps no snapshot of the cleared planet for the
// next stop: entering again finds the next stop whole.
TEST_F(SolarWalk, LeavingDuringACompletionKeepsTheNextStopWhole) {
  run::PlanetMiningSetup* d = StartDriver();
  Join();
  ASSERT_TRUE(solar->TryEnter());
  BreakAllBut(d, 0);
  ASSERT_TRUE(d->IsCompletionRunning());
  ASSERT_EQ(state->Stop(), 2);
  solar->Leave();
  ASSERT_FALSE(d->InSolarEvent());
  EXPECT_FALSE(state->PlanetFor(2));
  ASSERT_TRUE(solar->TryEnter());
  EXPECT_EQ(DamageOf(*d->Planet()->Grid()), Damage{});
  EXPECT_EQ(d->Planet()->Grid()->MaxHpArray(), Generated(2, d->Planet()->Grid()->Size()).Hp);
  solar->Leave();
}

// The gameplay scene ending inside the stop (the driver destroyed) keeps the stop as it stands,
// not as the last periodic snapshot had it.
TEST_F(SolarWalk, ADriverGoneInsideKeepsTheStopAsItStands) {
  run::PlanetMiningSetup* d = StartDriver();
  Join();
  ASSERT_TRUE(solar->TryEnter());
  Frames(2);  // the first frame's snapshot
  BreakPlain(d, 40);
  const Damage now_damage = DamageOf(*d->Planet()->Grid());
  ASSERT_GE(now_damage.idx.size(), 40u);
  DestroyImmediate(d->gameObject());
  const auto snap = state->PlanetFor(1);
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->cell_index, now_damage.idx);
  EXPECT_EQ(snap->cell_hp, now_damage.hp);
}

// Weapon stars inside pay solar gems, the solar ad ladder counts in the run's record, and the
// score a cell's break reports already holds that cell's credits (the router pays before the
// mode's listener reports).
TEST_F(SolarWalk, StarsLadderAndTheReportOfABreak) {
  run::PlanetMiningSetup* d = StartDriver();
  Join();
  EventRunHooks::OnWeaponStars(3);
  EXPECT_EQ(solar->economy().gems.Balance(), 0) << "no gems outside";
  ASSERT_TRUE(solar->TryEnter());
  EventRunHooks::OnWeaponStars(3);
  EXPECT_EQ(solar->economy().gems.Balance(), 3 * config->GemsPerWeaponStar);

  const auto ladder = monetisation::AdMultiplierLadder::For(solar::kBoostLadder);
  EXPECT_EQ(ladder.Watches(), 0);
  ladder.RegisterWatch();
  ladder.RegisterWatch();
  EXPECT_EQ(state->Run().AdBoostWatches, 2);
  EXPECT_EQ(ladder.Watches(), 2);
  EXPECT_EQ(monetisation::AdMultiplierLadder::For(AdLadderKind::CreditBoost).Watches(), 0) << "the main ladder's own";

  // A report is due: the break that triggers it reports the credits it paid.
  Frames(1);
  real += 400;
  run::MiningGrid& g = *d->Planet()->Grid();
  const auto cell = PlainCell(g);
  ASSERT_TRUE(cell);
  const auto submits = std::count(server->Calls().begin(), server->Calls().end(), "submitsolarscore");
  ASSERT_TRUE(g.ForceDestroy(cell->x, cell->y));
  ASSERT_EQ(std::count(server->Calls().begin(), server->Calls().end(), "submitsolarscore"), submits + 1);
  const Json sent = LastSubmit();
  const EventScore live = EventScore::From(solar->Score());
  EXPECT_DOUBLE_EQ(sent["sm"].get<double>(), live.sm);
  EXPECT_EQ(sent["se"].get<std::int64_t>(), live.se);
  solar->Leave();
}

}  // namespace
}  // namespace orv::events
