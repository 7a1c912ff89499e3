#pragma once
// The satellites' tuning and content: the satellites, the sky of constellations (stars joined by
// prerequisite lines, one keystone each that awards the constellation's satellite), the zenith
// star, the offers, the orbit and the three strike weapons. Defaults hold every tuning value; the
// content lists come from assets/satellites/satellites.json. Lookups over the sky are indexed on
// first use.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/json_record.h"
#include "game/state/records.h"

namespace orv::satellites {

using ItemRarity = ::orv::ItemRarity;
enum class SatelliteFlavour : std::int32_t { ShipDamage = 0, ObservatoryIncome = 1, Credits = 2 };
enum class SatelliteWeaponType : std::int32_t { Drill = 0, Nova = 1, Bomber = 2 };
enum class SkyPosition : std::int32_t { Center = 0, Left = 1, Right = 2 };
enum class SkyStarKind : std::int32_t { Entry = 0, Star = 1, Keystone = 2, Side = 3 };
enum class SkyStarEffect : std::int32_t {
  Satellite = 0,
  SatelliteDamage = 1,
  ShipDamage = 2,
  ObservatoryIncome = 3,
  SatelliteCredits = 4
};

struct RgbaColor {
  float r = 1, g = 1, b = 1, a = 1;
};
ORV_RECORD(RgbaColor, r, g, b, a)

struct SatelliteDefinition {
  std::string Id, DisplayName, ConstellationId;
  ItemRarity Rarity = ItemRarity::Common;
  float DamageSharePercent = 0;
  float CreditMultPercent = 0;
  SatelliteFlavour Flavour = SatelliteFlavour::ShipDamage;
  float FlavourValuePercent = 0;
  std::string Icon;  // sprite factory name of the satellite's look
  SatelliteWeaponType Weapon = SatelliteWeaponType::Drill;
};
ORV_RECORD(SatelliteDefinition, Id, DisplayName, ConstellationId, Rarity, DamageSharePercent, CreditMultPercent,
           Flavour, FlavourValuePercent, Icon, Weapon)

struct SkyStar {
  std::string Id, Key;
  SkyStarKind Kind = SkyStarKind::Star;
  float X = 0, Y = 0;
  std::int32_t Cost = 0;
  SkyStarEffect Effect = SkyStarEffect::Satellite;
  float Value = 0;
};
ORV_RECORD(SkyStar, Id, Key, Kind, X, Y, Cost, Effect, Value)

struct SkyLine {
  std::string From, To;
};
ORV_RECORD(SkyLine, From, To)

struct SkyConstellation {
  std::string Id, DisplayName;
  std::int32_t Order = 0;
  ItemRarity Rarity = ItemRarity::Common;
  std::int32_t Floor = 1;
  SkyPosition Position = SkyPosition::Center;
  std::vector<std::string> OpenedBy;
  std::string SatelliteId;
  std::vector<SkyStar> Stars;
  std::vector<SkyLine> Lines;
};
ORV_RECORD(SkyConstellation, Id, DisplayName, Order, Rarity, Floor, Position, OpenedBy, SatelliteId, Stars, Lines)

struct SkyZenith {
  std::string OpensAfter = "orion";
  std::int32_t FirstCost = 285;
  double CostGrowth = 1.08;
  std::int32_t RoundCostTo = 5;
  float Value = 1;
};
ORV_RECORD(SkyZenith, OpensAfter, FirstCost, CostGrowth, RoundCostTo, Value)

struct SatelliteOfferDef {
  std::int32_t Currency = 0;
  float ObservatoryMultiplier = 1;
  std::int32_t Gems = 0;
};
ORV_RECORD(SatelliteOfferDef, Currency, ObservatoryMultiplier, Gems)

// The strike weapons' settings (the satellites share one of each).
struct DrillSettings {
  float FireInterval = 2;
  std::int32_t PierceCount = 8;
  float CascadeInterval = 0.08f;
  float BeamWidth = 0.08f;
  float BeamDuration = 0.16f;
  float BlastSize = 0.85f;
  float LanceWidthScale = 0.7f;
  float FinalBlastSize = 1.4f;
};
ORV_RECORD(DrillSettings, FireInterval, PierceCount, CascadeInterval, BeamWidth, BeamDuration, BlastSize,
           LanceWidthScale, FinalBlastSize)

struct NovaSettings {
  float FireInterval = 4;
  std::int32_t Rows = 4;
  std::int32_t RowWidth = 9;
  float ShotInterval = 0.04f;
  float RowPause = 0.1f;
  float BeamWidth = 0.06f;
  float BeamDuration = 0.07f;
};
ORV_RECORD(NovaSettings, FireInterval, Rows, RowWidth, ShotInterval, RowPause, BeamWidth, BeamDuration)

struct BomberSettings {
  float FireInterval = 3;
  std::int32_t ShellCount = 3;
  float SpreadDegrees = 15;
  float RadiusCells = 2.5f;
  std::int32_t BuryDepthCells = 2;
  float ShellSpeed = 12;
  float ArcHeight = 0.75f;
  float ShellSize = 0.42f;
  float BlastScale = 0.5f;
};
ORV_RECORD(BomberSettings, FireInterval, ShellCount, SpreadDegrees, RadiusCells, BuryDepthCells, ShellSpeed,
           ArcHeight, ShellSize, BlastScale)

struct SatelliteConfigData {
  std::int32_t UnlockGalaxy = 3;
  std::int32_t SlotCount = 3;
  std::vector<std::int32_t> SlotGemCosts{0, 500, 1000};
  float ObservatoryMinutesPerUnit = 12;
  std::int32_t ObservatoryCap = 20;
  SatelliteOfferDef SatelliteOffer{1000, 2, 0};
  SatelliteOfferDef LargeSatelliteOffer{3000, 3, 1500};
  std::int32_t SmallPackCurrency = 300;
  std::int32_t MediumPackCurrency = 750;
  std::int32_t LargePackCurrency = 1500;
  std::string CurrencyIcon;
  std::int32_t CurrencySpriteIndex = 0;
  float CreditsFlavourMultiplier = 1.5f;
  std::vector<SatelliteDefinition> Satellites;
  std::vector<SkyConstellation> Constellations;
  SkyZenith Zenith;
  float OrbitGap = 12;
  float OrbitSpeed = 4;
  float OrbitRespaceSeconds = 0.8f;
  RgbaColor OrbitDashColor{1, 1, 1, 0.16f};
  float OrbitDashWidth = 0.18f;
  float OrbitDashLength = 0.9f;
  float OrbitDashGap = 0.6f;
  DrillSettings Drill;
  NovaSettings Nova;
  BomberSettings Bomber;
  float SatelliteWorldScale = 0.6f;
  std::int32_t SatelliteSortingOrder = 6;
  std::int32_t OrbitLineSortingOrder = -1;
  float SpawnScaleInSeconds = 0.3f;
};
ORV_RECORD(SatelliteConfigData, UnlockGalaxy, SlotCount, SlotGemCosts, ObservatoryMinutesPerUnit, ObservatoryCap,
           SatelliteOffer, LargeSatelliteOffer, SmallPackCurrency, MediumPackCurrency, LargePackCurrency,
           CurrencyIcon, CurrencySpriteIndex, CreditsFlavourMultiplier, Satellites, Constellations, Zenith,
           OrbitGap, OrbitSpeed, OrbitRespaceSeconds, OrbitDashColor, OrbitDashWidth, OrbitDashLength,
           OrbitDashGap, Drill, Nova, Bomber, SatelliteWorldScale, SatelliteSortingOrder, OrbitLineSortingOrder,
           SpawnScaleInSeconds)

// The configuration with its lookups. Pointers it hands out stay valid until the data changes;
// edit through `Edit()`, which drops the index.
class SatelliteConfig {
 public:
  SatelliteConfig() = default;
  explicit SatelliteConfig(SatelliteConfigData data) : data_(std::move(data)) {}
  SatelliteConfig(const SatelliteConfig& o) : data_(o.data_) {}
  SatelliteConfig& operator=(const SatelliteConfig& o) {
    data_ = o.data_;
    DropIndex();
    return *this;
  }

  const SatelliteConfigData& Data() const { return data_; }
  const SatelliteConfigData* operator->() const { return &data_; }
  SatelliteConfigData& Edit() {
    DropIndex();
    return data_;
  }

  const SatelliteDefinition* GetSatellite(const std::string& id) const;
  const SkyConstellation* GetConstellation(const std::string& id) const;
  const SkyStar* GetStar(const std::string& key) const;
  const SkyConstellation* ConstellationOf(const SkyStar* star) const;
  const SkyConstellation* ConstellationOf(const SatelliteDefinition* satellite) const;
  // The star's prerequisites; a shared empty list for a star in no constellation.
  const std::vector<const SkyStar*>& IncomingOf(const SkyStar* star) const;
  const SkyStar* KeystoneOf(const SkyConstellation* constellation) const;
  int MainStarCount(const SkyConstellation* constellation) const;
  int TotalStars() const;
  // The gem price of opening a slot, the index clamped into the list; 0 for an empty list.
  int GetSlotGemCost(int slot) const;
  int SlotCount() const { return data_.SlotCount < 1 ? 1 : data_.SlotCount; }

 private:
  struct Index {
    std::unordered_map<std::string, const SatelliteDefinition*> satellite_by_id;
    std::unordered_map<std::string, const SkyConstellation*> constellation_by_id;
    std::unordered_map<std::string, const SkyStar*> star_by_key;
    std::unordered_map<const SkyStar*, const SkyConstellation*> owner_of_star;
    std::unordered_map<const SkyStar*, std::vector<const SkyStar*>> incoming;
    std::unordered_map<const SkyConstellation*, const SkyStar*> keystone;
    std::unordered_map<const SkyConstellation*, int> main_star_count;
    int total_stars = 0;
  };
  const Index& EnsureIndex() const;
  void DropIndex() { index_built_ = false; }

  SatelliteConfigData data_;
  mutable Index index_;
  mutable bool index_built_ = false;
};

// Reads assets/satellites/satellites.json over the defaults; a missing or unreadable file gives
// the defaults with no content (logged), so satellites stay without content rather than break.
SatelliteConfig LoadSatelliteConfig(const std::string& assets_dir);

}  // namespace orv::satellites
