// Every kind's tuning, each field moved off its default in the loadout's configuration, arrives
// whole in the weapon the ship gets from that loadout: no field of any kind keeps its default on
// the way.
#include <gtest/gtest.h>

#include "engine/platform/json_record.h"
#include "weapons_fixture.h"

namespace orv::test {
namespace {

using namespace weapons;

// The record with every number moved off its value (integers and floats alike, colour channels
// included), so that a field left at its default shows.
Json MovedOffDefaults(const Json& j) {
  if (j.is_object()) {
    Json out = Json::object();
    for (const auto& [key, value] : j.items()) out[key] = MovedOffDefaults(value);
    return out;
  }
  if (j.is_number_integer()) return j.get<std::int64_t>() * 3 + 7;
  if (j.is_number()) return j.get<double>() * 1.5 + 0.25;
  return j;
}

template <typename AttackT>
class TuningTest : public WeaponsTest {};

using AllKinds = ::testing::Types<BasicLineAttack, DrillLanceAttack, RotatingAoeAttack, MortarAttack,
                                  OrbitingSawAttack, ChainArcAttack, ScatterBurstAttack, ShockwaveNovaAttack,
                                  TreeLightningAttack, ShurikenAttack>;
TYPED_TEST_SUITE(TuningTest, AllKinds);

TYPED_TEST(TuningTest, EveryFieldSetInTheConfigurationArrivesInTheBuiltWeapon) {
  using Config = KindConfig<TypeParam>;
  AttackLoadoutConfig loadout;
  // The loadout is a local, non-const object: its configurations may be written through Get.
  auto* cfg = const_cast<Config*>(dynamic_cast<const Config*>(loadout.Get(TypeParam::kKind)));
  ASSERT_NE(cfg, nullptr) << "the loadout holds the kind's configuration";

  const Json defaults = cfg->Tuning;
  ASSERT_TRUE(defaults.is_object());
  ASSERT_FALSE(defaults.empty());
  from_json(MovedOffDefaults(defaults), cfg->Tuning);
  const Json set = cfg->Tuning;
  for (const auto& [field, value] : defaults.items()) EXPECT_NE(set[field], value) << field << " was not moved";

  const auto built = std::dynamic_pointer_cast<TypeParam>(
      BuildAndAddAttack(loadout, this->ship, AttackState{TypeParam::kKind, true, 2, 7}));
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->Kind, TypeParam::kKind);
  EXPECT_EQ(built->Level, 7);
  EXPECT_EQ(built->UnlockStep, 2);
  ASSERT_EQ(built->LevelSpecs.size(), 1u);
  for (const auto& [field, value] : set.items()) EXPECT_EQ(Json(built->Tuning)[field], value) << field;
  EXPECT_TRUE(built->Tuning == cfg->Tuning);
}

// A tuning read from text starts from the kind's defaults and takes the members it is given,
// colours as {"r", "g", "b", "a"}.
TEST(TuningRecordTest, ReadsOverItsDefaults) {
  const auto t = FromJsonText<MortarTuning>(R"({"FlightTime": 0.9, "ShellColor": {"g": 0.25}})");
  ASSERT_TRUE(t);
  EXPECT_FLOAT_EQ(t->FlightTime, 0.9f);
  EXPECT_EQ(t->ShellColor, (Color{1, 0.25f, 0.3f, 1}));
  EXPECT_EQ(t->BuryDepthCells, MortarTuning{}.BuryDepthCells);
  EXPECT_FALSE(FromJsonText<MortarTuning>(R"({"ShellColor": 3})")) << "a colour of the wrong type is no record";
}

}  // namespace
}  // namespace orv::test
