#pragma once
// What every idle mode's configuration shares, written once over the mode's own record types (each
// keeps its content file's member names): the bounds of the members every idle mode has (unlock,
// schedule, generators' prices and payouts, upgrades, prestige, storage, boosts, bundles, time
// warps, the rank-band preview, reward icons), the default preview bands, and the configuration
// class: the generators as the economy's ladder, the prestige curve, lookups and display texts,
// and overrides read over the current values (a list given replaces the list it names, a member
// of the wrong type refuses the whole text with the reason, every value bounded after reading).
//
// Traits give: Generator, Upgrade, Kind; `static constexpr auto kGenerators` (the data's list of
// generators); `kContent` ("Dyson": "Content.<kContent>.Upgrade...."), `kGeneratorFallback` (the
// name without a definition); `static void Normalise(Data&)`, `static bool IsKind(std::int32_t)`,
// `static const char* KindName(Kind)`.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/json_record.h"
#include "game/events/framework/config_file.h"
#include "game/events/framework/economy/generator_ladder.h"
#include "game/events/framework/economy/prestige_curve.h"
#include "game/events/framework/input_bounds.h"
#include "game/localization/localization.h"
#include "wire/events/rank_bands.h"

namespace orv::events {

namespace idle_config {

// Longer than any authored list; a longer one is outside input gone wrong.
inline constexpr std::size_t kMaxGenerators = 32;
inline constexpr std::size_t kMaxUpgrades = 16;
inline constexpr std::size_t kMaxBands = 32;
inline constexpr std::size_t kMaxRewards = 16;
inline constexpr std::size_t kMaxIcons = 64;
inline constexpr std::size_t kMaxColors = 64;
inline constexpr double kHuge = 1e300;

// RGBA in 0..1; a channel out of range is held to it, one not a number reads 1.
inline void BoundColor(std::array<float, 4>& c) {
  for (float& x : c) bounds::Bound(x, 0.f, 1.f, 1.f);
}

}  // namespace idle_config

// The records every idle mode's content file has under the same names; a mode declares their
// reading with ORV_RECORD for its kind and reward types.
template <class K>
struct IdleUpgradeDef {
  K Kind{};
  std::string Name = "Upgrade";
  std::string Description;
  std::string Icon;
  double BaseCost = 1;
  double CostGrowth = 1.2;
  double Step = 1;
  std::int32_t MaxLevel = 0;  // 0 or less: no cap
};
#define ORV_IDLE_UPGRADE_RECORD(KindType) \
  ORV_RECORD(IdleUpgradeDef<KindType>, Kind, Name, Description, Icon, BaseCost, CostGrowth, Step, MaxLevel)

template <class Reward>
struct IdleRankBand {
  std::string Id = "first";
  std::int32_t Rank = 0;  // a single rank when 1 or more
  float ToPercent = 0;    // else the band reaches down to this percentage of the bucket
  std::vector<Reward> Rewards;
};
#define ORV_IDLE_RANK_BAND_RECORD(Reward) ORV_RECORD(IdleRankBand<Reward>, Id, Rank, ToPercent, Rewards)

struct IdleRewardIcon {
  std::string Type;
  std::string Icon;
};
ORV_RECORD(IdleRewardIcon, Type, Icon)

// The preview bands every idle mode ships with.
template <class Band>
std::vector<Band> IdleDefaultRankBands() {
  // What the server's shipped schedule pays, so the preview is what a window pays.
  const auto band = [](const char* id, std::int32_t rank, float to, std::int32_t gems, const char* chest) {
    return Band{id, rank, to, {{"Gem", gems}, {chest, 1}}};
  };
  return {band("first", 1, 0, 800, "ChestTournament"),  band("second", 2, 0, 650, "ChestTournament"),
          band("third", 3, 0, 500, "ChestTournament"),  band("top10", 0, 10, 350, "ChestTournament"),
          band("top20", 0, 20, 250, "ChestTournament"), band("top50", 0, 50, 200, "ChestLarge"),
          band("bottom50", 0, 100, 100, "ChestSmall")};
}

// Bounds a configuration's rank-band preview and reward icons: list lengths, ranks, percentages
// and amounts.
template <class Band, class Icon>
void NormaliseIdleBands(std::vector<Band>& bands, std::vector<Icon>& icons) {
  using bounds::Bound;
  using bounds::Cap;
  using namespace idle_config;
  Cap(bands, kMaxBands);
  for (auto& b : bands) {
    Bound(b.Rank, 0, 1'000'000);
    Bound(b.ToPercent, 0.f, 100.f, 100.f);
    Cap(b.Rewards, kMaxRewards);
    for (auto& r : b.Rewards) Bound(r.Amount, 0, 1'000'000'000);
  }
  Cap(icons, kMaxIcons);
}

// Bounds the members every idle mode has; `generators` is the data's list, `is_kind` says which
// upgrade kinds exist (others are dropped), `points` is the bundles' points member. The window's
// hours and the mode's own members are the mode's to bound.
template <class Data, class Generators, class IsKind, class Bundle>
void NormaliseIdleConfig(Data& d, Generators& generators, IsKind is_kind, std::int32_t Bundle::*points) {
  using bounds::Bound;
  using bounds::Cap;
  using namespace idle_config;
  Bound(d.PlanetsToUnlock, 0, 1'000'000);
  Bound(d.StartHourUtc, 0, 23);
  Bound(d.JoinCutoffMinutes, 0, 24 * 60 * 365);
  Bound(d.BucketSize, 1, 100'000);
  Cap(generators, kMaxGenerators);
  for (auto& g : generators) {
    BoundColor(g.Color);
    Bound(g.BaseCost, 0.0, kHuge, 4.0);
    Bound(g.CostGrowth, 0.0, 1000.0, 1.07);
    Bound(g.BasePayout, 0.0, kHuge, 1.0);
    Bound(g.CycleSeconds, 1e-3, 1e9, 1.0);
  }
  Bound(d.PayoutDoublingEvery, 0, 1'000'000);
  Bound(d.FastCycleSeconds, 0.f, 1e6f, 0.5f);
  Bound(d.GainScaler, 1.0, kHuge, 100.0);
  Bound(d.GainExponent, 1e-6, 10.0, 0.46);
  // A kind no upgrade has would be sold under no name; it is dropped.
  std::erase_if(d.Upgrades, [&](const auto& u) { return !is_kind(static_cast<std::int32_t>(u.Kind)); });
  Cap(d.Upgrades, kMaxUpgrades);
  for (auto& u : d.Upgrades) {
    Bound(u.BaseCost, 0.0, kHuge, 1.0);
    Bound(u.CostGrowth, 0.0, 1000.0, 1.2);
    Bound(u.Step, -1e6, 1e6, 1.0);
    Bound(u.MaxLevel, 0, 1'000'000);
  }
  Bound(d.StorageBaseHours, 0.f, 24.f * 365, 2.f);
  Bound(d.StoragePopupMinSeconds, 0, 1'000'000'000);
  Bound(d.BoostX2Multiplier, 1.f, 1e6f, 2.f);
  Bound(d.BoostX5Multiplier, 1.f, 1e6f, 5.f);
  Bound(d.BoostX2Seconds, 0, 1'000'000'000);
  Bound(d.BoostX5Seconds, 0, 1'000'000'000);
  Bound(d.BoostX2GemCost, 0, 1'000'000'000);
  Bound(d.BoostX5GemCost, 0, 1'000'000'000);
  for (Bundle* b : {&d.BundleA, &d.BundleB}) {
    Bound(b->PrestigeMultiplier, 1.0, 1e6, 2.0);
    Bound(b->*points, 0, 1'000'000'000);
    Bound(b->Gems, 0, 1'000'000'000);
    Bound(b->FreeBoostX2, 0, 10'000);
    Bound(b->FreeBoostX5, 0, 10'000);
  }
  for (float* h : {&d.TimeWarpSmallHours, &d.TimeWarpMediumHours, &d.TimeWarpLargeHours})
    Bound(*h, 0.f, 24.f * 365, 0.f);
  NormaliseIdleBands(d.RankRewardsPreview, d.RewardIcons);
}

template <class Data, class Traits>
class IdleModeConfig {
 public:
  using GeneratorDef = typename Traits::Generator;
  using UpgradeDef = typename Traits::Upgrade;
  using Kind = typename Traits::Kind;

  IdleModeConfig() : IdleModeConfig(Data{}) {}
  explicit IdleModeConfig(Data data) : data_(std::move(data)) { Rebuild(); }

  const Data& data() const { return data_; }
  const Data* operator->() const { return &data_; }
  // The built-in values without generators and upgrade definitions: what a reader without a
  // stored configuration sees.
  static Data AbsentData() {
    Data d;
    (d.*Traits::kGenerators).clear();
    d.Upgrades.clear();
    return d;
  }

  const GeneratorDef* Generator(std::int32_t index) const {
    return index >= 0 && index < GeneratorCount() ? &Generators()[index] : nullptr;
  }
  std::int32_t GeneratorCount() const { return static_cast<std::int32_t>(Generators().size()); }
  // The first definition of the kind in list order; none for a value that names no kind.
  const UpgradeDef* Upgrade(Kind kind) const {
    for (const auto& u : data_.Upgrades)
      if (u.Kind == kind) return &u;
    return nullptr;
  }
  const UpgradeDef* Upgrade(std::int32_t kind_value) const {
    return Traits::IsKind(kind_value) ? Upgrade(static_cast<Kind>(kind_value)) : nullptr;
  }
  // The icon of the first entry of exactly that type (letter case counts); empty: none.
  std::string RewardIconFor(std::string_view type) const { return IconOfType(data_.RewardIcons, type); }

  // Display texts: the language table's, the configured name when the table has none.
  std::string GeneratorName(std::int32_t index) const {
    const GeneratorDef* g = Generator(index);
    return Loc::GetOr(Content() + ".Generator." + std::to_string(index), g ? g->Name : Traits::kGeneratorFallback);
  }
  std::string UpgradeName(Kind kind) const {
    const UpgradeDef* u = Upgrade(kind);
    return Loc::GetOr(Content() + ".Upgrade." + Traits::KindName(kind) + ".Name", u ? u->Name : Traits::KindName(kind));
  }
  std::string UpgradeDescription(Kind kind) const {
    const UpgradeDef* u = Upgrade(kind);
    return Loc::GetOr(Content() + ".Upgrade." + Traits::KindName(kind) + ".Desc", u ? u->Description : "");
  }
  std::string BundleName(bool second) const {
    return Loc::GetOr(Content() + (second ? ".Bundle.B.Name" : ".Bundle.A.Name"),
                      second ? data_.BundleB.Name : data_.BundleA.Name);
  }

  // The preview bands in the framework's form.
  std::vector<RankBand> PreviewBands() const { return ToRankBands(data_.RankRewardsPreview); }

  // The generators as the economy's ladder, and the prestige curve.
  const GeneratorLadder& Ladder() const { return ladder_; }
  PrestigeCurve Prestige() const { return {data_.GainScaler, data_.GainExponent}; }

  // Reads JSON text over the current values; false (nothing changed, the reason in `why` when
  // given) when the text is too long, not an object or a member has the wrong type.
  bool ApplyOverrides(std::string_view json, std::string* why = nullptr) {
    auto next = ReadConfigOver(json, data_, why);
    if (!next) return false;
    data_ = std::move(*next);
    Rebuild();
    return true;
  }

 private:
  const auto& Generators() const { return data_.*Traits::kGenerators; }
  static std::string Content() { return std::string("Content.") + Traits::kContent; }
  void Rebuild() {
    Traits::Normalise(data_);
    std::vector<GeneratorParams> params;
    params.reserve(Generators().size());
    for (const auto& g : Generators()) params.push_back({g.BaseCost, g.CostGrowth, g.BasePayout, g.CycleSeconds});
    ladder_ = GeneratorLadder(std::move(params), {data_.PayoutDoublingEvery, data_.FastCycleSeconds});
  }

  Data data_;
  GeneratorLadder ladder_;
};

}  // namespace orv::events
