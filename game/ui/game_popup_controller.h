#pragma once
// The popup factory: the popup stack plus one show method per popup kind. Each show method picks
// the kind's template (variants are chosen when it is called), checks it, and hands the stack an
// open that builds the popup, passes it its data and initialises it. A missing template (unset,
// or an authored object since destroyed) opens nothing and logs which field is empty; dialogs
// whose callers wait for an answer are answered at once.
//
// Templates are assigned once when the popup canvas is made (`Create`), by the subsystems that
// own the popup classes. A kind with data hands it over through `PopupInput<...>`, which its
// popup class implements; a template whose popup does not take the kind's data fails to open
// (logged, nothing left behind, the completion runs).
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <stdexcept>
#include <string>

#include "game/events/asteroid/asteroid_records.h"
#include "game/events/shared/event_wire.h"
#include "game/events/dyson/dyson_records.h"
#include "game/events/exoplanet/exoplanet_records.h"
#include "game/events/gates/gates_records.h"
#include "game/events/solar/solar_records.h"
#include "game/events/terraform/terraform_records.h"
#include "game/run/block_kind.h"
#include "game/run/run_hooks.h"
#include "game/state/records.h"
#include "engine/core/hook.h"
#include "game/ui/popup_controller.h"
#include "game/ui/popup_kind.h"

namespace orv::gameui {

// A template reference: unset, set and live, or set to an authored object that has since been
// destroyed.
class TemplateRef {
 public:
  TemplateRef() = default;
  TemplateRef(Template builder) : builder_(std::move(builder)) {}  // NOLINT: a builder is a template
  // An authored object copied on every open.
  static TemplateRef Of(GameObject* prototype);

  bool IsSet() const { return static_cast<bool>(builder_) || prototype_set_; }
  bool IsLive() const { return static_cast<bool>(builder_) || (prototype_set_ && prototype_.alive()); }
  bool IsDestroyed() const { return IsSet() && !IsLive(); }
  // What an open builds from; empty when not live.
  Template Builder() const;

 private:
  Template builder_;
  Ref<GameObject> prototype_;
  bool prototype_set_ = false;
};

// The data a popup kind is handed before its Init.
template <class... A>
class PopupInput {
 public:
  virtual ~PopupInput() = default;
  virtual void SetInput(const A&... values) = 0;
};

// The handover of a kind's data: the new popup takes it through its `PopupInput<A...>`; a popup
// that does not fails the open.
template <class... A>
std::function<void(Popup&)> HandOver(A... values) {
  return [=](Popup& popup) {
    auto* input = dynamic_cast<PopupInput<A...>*>(&popup);
    if (!input) throw std::runtime_error("the template's popup does not take this kind's data");
    input->SetInput(values...);
  };
}

// The template fields, in their declared order.
#define ORV_POPUP_TEMPLATE_FIELDS(X)                                                                              \
  X(AttackSelectPopupPrefab) X(RewardedAdOfferPopupPrefab) X(CrMultiplierInfoPopupPrefab)                         \
  X(ChestRatesInfoPopupPrefab) X(WeaponInfoPopupPrefab) X(SpecialBlockInfoPopupPrefab) X(OfferPopupPrefab)        \
  X(OfflineEarningsPopupPrefab) X(PrestigeInfoPopupPrefab) X(WeaponUpgradePopupPrefab)                            \
  X(WeaponUpgradeInfoPopupPrefab) X(SupernovaInfoPopupPrefab) X(SupernovaWeaponsPopupPrefab)                      \
  X(SupernovaWeaponUpgradePopupPrefab) X(SupernovaWeaponInfoPopupPrefab) X(ExoticWeaponsPopupPrefab)              \
  X(ExoticEvolutionPopupPrefab) X(ExoticCalendarPopupPrefab) X(ExoticWeaponInfoPopupPrefab) X(SettingsPopupPrefab) \
  X(LanguageSelectPopupPrefab) X(DailyQuestPopupPrefab) X(TournamentJoinPopupPrefab) X(TournamentPopupPrefab)     \
  X(TournamentRewardClaimPopupPrefab) X(TournamentRewardsPopupPrefab) X(SolarEventEntryPopupPrefab)               \
  X(SolarEventBoardPopupPrefab) X(SolarEventRewardsPopupPrefab) X(SolarPlanetCompletedPopupPrefab)                \
  X(SolarEventResultPopupPrefab) X(SolarBoostInfoPopupPrefab) X(SolarShopPopupPrefab)                             \
  X(SolarShipUpgradesPopupPrefab) X(SolarCollectorPopupPrefab) X(SolarAttackSelectPopupPrefab)                    \
  X(SolarWeaponInfoPopupPrefab) X(DysonEventEntryPopupPrefab) X(DysonEventBoardPopupPrefab)                       \
  X(DysonEventRewardsPopupPrefab) X(DysonPlanetCompletedPopupPrefab) X(DysonEventResultPopupPrefab)               \
  X(DysonUpgradesPopupPrefab) X(DysonShopPopupPrefab) X(DysonStoragePopupPrefab) X(DysonPrestigePopupPrefab)      \
  X(DysonGeneratorInfoPopupPrefab) X(ExoplanetEventEntryPopupPrefab) X(ExoplanetEventBoardPopupPrefab)            \
  X(ExoplanetEventRewardsPopupPrefab) X(ExoplanetEventResultPopupPrefab) X(ExoplanetUpgradesPopupPrefab)          \
  X(ExoplanetShopPopupPrefab) X(ExoplanetStoragePopupPrefab) X(ExoplanetPrestigePopupPrefab)                      \
  X(ExoplanetGeneratorInfoPopupPrefab) X(AsteroidEventEntryPopupPrefab) X(AsteroidEventBoardPopupPrefab)          \
  X(AsteroidEventRewardsPopupPrefab) X(AsteroidFieldCompletedPopupPrefab) X(AsteroidEventResultPopupPrefab)       \
  X(AsteroidBoostInfoPopupPrefab) X(AsteroidShopPopupPrefab) X(AsteroidUpgradesPopupPrefab)                       \
  X(AsteroidCollectorPopupPrefab) X(AsteroidWeaponSelectPopupPrefab) X(AsteroidWeaponInfoPopupPrefab)             \
  X(AsteroidAdInfoPopupPrefab) X(TerraformEventEntryPopupPrefab) X(TerraformEventBoardPopupPrefab)                \
  X(TerraformEventRewardsPopupPrefab) X(TerraformPlanetCompletedPopupPrefab) X(TerraformEventResultPopupPrefab)   \
  X(TerraformBoostInfoPopupPrefab) X(TerraformShopPopupPrefab) X(TerraformUpgradesPopupPrefab)                    \
  X(TerraformCollectorPopupPrefab) X(TerraformAdInfoPopupPrefab) X(TerraformGeneratorInfoPopupPrefab)             \
  X(GatesEventEntryPopupPrefab) X(GatesEventBoardPopupPrefab) X(GatesEventRewardsPopupPrefab)                     \
  X(GatesLevelResultPopupPrefab) X(GatesEventResultPopupPrefab) X(GatesUpgradesPopupPrefab) X(GatesShopPopupPrefab) \
  X(GalaxyPopupPrefab) X(BattlePassPopupPrefab) X(NicknamePopupPrefab) X(AccountPopupPrefab)                      \
  X(CloudSaveConflictPopupPrefab) X(BlueprintInfoPopupPrefab) X(DroneCraftPopupPrefab)      \
  X(DroneInfoPopupPrefab) X(DroneUpgradePopupPrefab) X(MiningRarityPopupPrefab) X(AutoMinePopupPrefab)            \
  X(OmniumExchangePopupPrefab) X(SatelliteInfoPopupPrefab) X(ConstellationCompletePopupPrefab)                    \
  X(ObservatoryPopupPrefab) X(AdBreakPopupPrefab) X(PlanetCompletedNoRewardsPopupPrefab) X(AdInfoPopupPrefab)     \
  X(SolarAdInfoPopupPrefab)

// Kinds without data: (class, missing-template group, order of Init).
#define ORV_PLAIN_POPUP_KINDS(X)                          \
  X(CrMultiplierInfoPopup, Warning, InitFirst)            \
  X(SettingsPopup, Warning, InitFirst)                    \
  X(LanguageSelectPopup, Error, InitFirst)                \
  X(WeaponUpgradePopup, Warning, InitFirst)               \
  X(SupernovaInfoPopup, Error, InitFirst)                 \
  X(SupernovaWeaponsPopup, Error, InitFirst)              \
  X(ExoticWeaponsPopup, Error, ShowFirst)                 \
  X(TournamentJoinPopup, Error, ShowFirst)                \
  X(GalaxyPopup, Error, InitFirst)                        \
  X(BattlePassPopup, Error, ShowFirst)                    \
  X(TournamentPopup, Error, ShowFirst)                    \
  X(NicknamePopup, Error, ShowFirst)                      \
  X(MiningRarityPopup, Error, InitFirst)                  \
  X(OmniumExchangePopup, Error, InitFirst)                \
  X(ObservatoryPopup, Error, ShowFirst)                   \
  X(DailyQuestPopup, Warning, InitFirst)

// The event modes' popups. The asteroid and terraform kinds open through their mode's opener
// (ShowAsteroidPopup, ShowTerraformPopup), the others through the common open. A missing template
// logs the PrefabMissing error and calls nothing back, except for the completed kinds: their
// callers wait on the completion to go on, so a missing one completes at once, silently.
// Columns: (class, opener, order of Init, missing template, parameters, handover).
#define ORV_EV_NO_DATA (Action on_complete, bool close_existing)
#define ORV_EV_RESULT(record) (const events::record& result, Action on_complete, bool close_existing, bool preview)
#define ORV_EV_COMPLETION(record) (const events::record& completion, Action on_complete, bool close_existing)
#define ORV_EV_INT(name) (std::int32_t name, Action on_complete, bool close_existing)
#define ORV_EVENT_POPUP_KINDS(X)                                                                                 \
  X(AsteroidEventEntryPopup, Asteroid, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                             \
  X(AsteroidEventBoardPopup, Asteroid, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                             \
  X(AsteroidEventRewardsPopup, Asteroid, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                           \
  X(AsteroidFieldCompletedPopup, Asteroid, ShowFirst, Completes, ORV_EV_COMPLETION(AsteroidFieldCompletion),      \
    (HandOver(completion)))                                                                                       \
  X(AsteroidEventResultPopup, Asteroid, ShowFirst, Logged,                                                        \
    (const std::optional<events::ResultRecord>& result, Action on_complete, bool close_existing, bool preview),   \
    (HandOver(result, preview)))                                                                                  \
  X(AsteroidBoostInfoPopup, Asteroid, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                              \
  X(AsteroidShopPopup, Asteroid, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                   \
  X(AsteroidUpgradesPopup, Asteroid, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                               \
  X(AsteroidCollectorPopup, Asteroid, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                              \
  X(AsteroidWeaponSelectPopup, Asteroid, ShowFirst, Logged, ORV_EV_INT(ship), (HandOver(ship)))                   \
  X(AsteroidWeaponInfoPopup, Asteroid, ShowFirst, Logged, ORV_EV_INT(weapon), (HandOver(weapon)))                 \
  X(DysonEventEntryPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                     \
  X(DysonEventBoardPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                     \
  X(DysonEventRewardsPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                   \
  X(DysonPlanetCompletedPopup, Own, ShowFirst, Completes, ORV_EV_COMPLETION(DysonPlanetCompletion),               \
    (HandOver(completion)))                                                                                       \
  X(DysonEventResultPopup, Own, ShowFirst, Logged, ORV_EV_RESULT(DysonResultDTO), (HandOver(result, preview)))    \
  X(DysonUpgradesPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                       \
  X(DysonShopPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                           \
  X(DysonStoragePopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                        \
  X(DysonPrestigePopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                       \
  X(DysonGeneratorInfoPopup, Own, InitFirst, Logged, ORV_EV_INT(generator), (HandOver(generator)))                \
  X(ExoplanetEventEntryPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                 \
  X(ExoplanetEventBoardPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                 \
  X(ExoplanetEventRewardsPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                               \
  X(ExoplanetEventResultPopup, Own, ShowFirst, Logged, ORV_EV_RESULT(ExoplanetResultDTO),                         \
    (HandOver(result, preview)))                                                                                  \
  X(ExoplanetUpgradesPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                   \
  X(ExoplanetShopPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                       \
  X(ExoplanetStoragePopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                    \
  X(ExoplanetPrestigePopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                   \
  X(ExoplanetGeneratorInfoPopup, Own, InitFirst, Logged, ORV_EV_INT(generator), (HandOver(generator)))            \
  X(SolarBoostInfoPopup, Own, InitFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                      \
  X(SolarEventEntryPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                     \
  X(SolarEventBoardPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                     \
  X(SolarEventRewardsPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                   \
  X(SolarPlanetCompletedPopup, Own, ShowFirst, Completes, ORV_EV_COMPLETION(SolarStopCompletion),                 \
    (HandOver(completion)))                                                                                       \
  X(SolarEventResultPopup, Own, ShowFirst, Logged, ORV_EV_RESULT(SolarResultDTO), (HandOver(result, preview)))    \
  X(SolarShopPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                           \
  X(SolarShipUpgradesPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                   \
  X(SolarCollectorPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                      \
  X(TerraformEventEntryPopup, Terraform, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                           \
  X(TerraformEventBoardPopup, Terraform, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                           \
  X(TerraformEventRewardsPopup, Terraform, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                         \
  X(TerraformPlanetCompletedPopup, Terraform, ShowFirst, Completes, ORV_EV_COMPLETION(TerraformPlanetCompletion), \
    (HandOver(completion)))                                                                                       \
  X(TerraformEventResultPopup, Terraform, ShowFirst, Logged, ORV_EV_RESULT(TerraformResultDTO),                   \
    (HandOver(result, preview)))                                                                                  \
  X(TerraformBoostInfoPopup, Terraform, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                            \
  X(TerraformShopPopup, Terraform, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                 \
  X(TerraformUpgradesPopup, Terraform, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                             \
  X(TerraformCollectorPopup, Terraform, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                            \
  X(TerraformGeneratorInfoPopup, Terraform, ShowFirst, Logged, ORV_EV_INT(station), (HandOver(station)))          \
  X(GatesEventEntryPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                     \
  X(GatesEventBoardPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                     \
  X(GatesEventRewardsPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                   \
  X(GatesLevelResultPopup, Own, ShowFirst, Logged,                                                                \
    (const events::GatesRunOutcome& outcome, Action on_complete, bool close_existing), (HandOver(outcome)))       \
  X(GatesEventResultPopup, Own, ShowFirst, Logged,                                                                \
    (const events::GatesResultDTO& result, Action on_complete, bool close_existing), (HandOver(result)))          \
  X(GatesUpgradesPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))                                       \
  X(GatesShopPopup, Own, ShowFirst, Logged, ORV_EV_NO_DATA, (NoData()))

// The boost-ad info popup's kinds; the factory picks the template by them.
enum class AdInfoKind : std::int32_t { CreditBoost = 0, SolarBoost = 1, Prestige = 2, AsteroidBoost = 3, TerraformBoost = 4 };

class GamePopupController final : public PopupController {
 public:
  using MissingGroup = gameui::MissingGroup;

  // The persistent popup canvas with the factory on it (one; a second call returns it), installed
  // as the shell's popup stack.
  static GamePopupController* Create();
  static GamePopupController* Instance() { return instance_.get(); }

  // What the variant rules and guards read; the subsystems install them (neutral defaults).
  static inline std::function<bool()> InEventEconomy;
  static inline std::function<bool()> IsAwayFromOwnPlanet;

  // ---- templates by id ----------------------------------------------------------------------------
  // The owner's installation of its kind's template; the handle's end removes it. A second install
  // of an id held by another install is refused and logged; one set by hand (scenarios, tests)
  // stays, and the install is refused quietly.
  [[nodiscard]] HookHandle Install(const PopupKind& kind, TemplateRef templ);
  // The template under `id`, or null.
  const TemplateRef* Find(std::string_view id) const;
  bool IsLive(std::string_view id) const {
    const TemplateRef* t = Find(id);
    return t && t->IsLive();
  }
  // Opens the kind's template: tests it by the kind's missing group (a completed kind completes at
  // once when missing), then opens it in the kind's order, handing over its data. False when missing.
  bool Open(const PopupKind& kind, Action on_complete = {}, bool close_existing = false,
            std::function<void(Popup&)> handover = {});
  // The same by id, with the traits it was installed or declared with.
  bool Open(std::string_view id, Action on_complete = {}, bool close_existing = false,
            std::function<void(Popup&)> handover = {});

#define ORV_FIELD(name) TemplateRef name;
  ORV_POPUP_TEMPLATE_FIELDS(ORV_FIELD)
#undef ORV_FIELD
  // The template slot of an id ("SettingsPopup", or its authored name "SettingsPopupPrefab"), made
  // on demand, for scenarios and tests that set a template by hand; null for an empty name.
  TemplateRef* Field(std::string_view name);

  // True (logged as an error naming the field and why) when the template is unset or destroyed.
  bool PrefabMissing(const TemplateRef& templ, std::string_view field_name);

  // The common open of a kind: ActivateDarkImage, build, hand over, Init/push/Show in `order`.
  // `handover` throws to fail the open.
  void OpenKind(const TemplateRef& templ, InitOrder order, Action on_complete, bool close_existing,
                std::function<void(Popup&)> handover = {}, float dark_alpha = kDarkAlpha);

#define ORV_SHOW(kind, group, order) void Show##kind(Action on_complete, bool close_existing);
  ORV_PLAIN_POPUP_KINDS(ORV_SHOW)
#undef ORV_SHOW
  void ShowExoticCalendarPopup(Action on_complete);
  void ShowAttackSelectPopup(Action on_complete, bool close_existing);
  void ShowWeaponInfoPopup(AttackKind weapon, Action on_complete, bool close_existing);
  void ShowChestRatesInfoPopup(ChestType chest, Action on_complete, bool close_existing);
  void ShowSpecialBlockInfoPopup(BlockKind block, Action on_complete, bool close_existing);
  void ShowBlueprintInfoPopup(LegendaryBlueprintModel blueprint, std::function<void(InventoryItemModel)> on_crafted,
                              Action on_complete, bool close_existing);
  // The caller hands in its template (and has tested it).
  void ShowPlanetCompletedPopup(const TemplateRef& templ, ChestType type, std::string title, Action on_complete,
                                bool close_existing);
  void ShowPrestigeInfoPopup(Action on_complete, bool close_existing, std::int32_t travel_to_galaxy);
  void ShowWeaponUpgradeInfoPopup(AttackKind weapon, Action on_complete, bool close_existing);
  void ShowSupernovaWeaponUpgradePopup(AttackKind weapon, Action on_complete, bool close_existing);
  void ShowExoticEvolutionPopup(AttackKind weapon, std::int32_t tier, Action on_complete, bool close_existing);
  void ShowOfferPopup(OfferPopupKind kind, std::string trigger, Action on_complete, bool close_existing);
  bool ShowAdBreakPopup(float seconds, Action on_finished);
  bool ShowPlanetCompletedNoRewardsPopup(std::int32_t planet, Action on_complete);
  void ShowTournamentRewardsPopup(std::int32_t league_index, Action on_complete, bool close_existing);
  void ShowAutoMinePopup(std::function<void(std::int32_t)> on_start, Action on_complete, bool close_existing);
  // The answer goes to on_result; a missing dialog counts as a refusal.
  void ShowConfirmPopup(std::string title, std::string body, std::string confirm_label, std::string cancel_label,
                        std::function<void(bool)> on_result);

  // The boost-ad dialog; false when its template is missing.
  bool ShowAdInfoPopup(AdInfoKind kind, std::function<void(float)> on_rewarded, float speed_multiplier,
                       std::int32_t boost_minutes, Action on_complete);

  // The event modes' popups (the table above); data arguments first.
#define ORV_SHOW(kind, opener, order, missing, params, handover) void Show##kind params;
  ORV_EVENT_POPUP_KINDS(ORV_SHOW)
#undef ORV_SHOW
  // The asteroid and terraform opener: tests the template (`name` is its field), then opens it
  // show-first, with `setup` writing the handed values into the new popup before it is stacked.
  void ShowAsteroidPopup(const TemplateRef& templ, std::string_view name, Action on_complete, bool close_existing,
                         std::function<void(Popup&)> setup = {});
  void ShowTerraformPopup(const TemplateRef& templ, std::string_view name, Action on_complete, bool close_existing,
                          std::function<void(Popup&)> setup = {});

  // Which template a variant kind uses, and the field its warning names.
  struct Choice {
    const TemplateRef* templ;
    std::string_view warning_field;
  };
  Choice ChooseAttackSelect();
  Choice ChooseWeaponInfo(AttackKind weapon);
  Choice ChooseAdInfo(AdInfoKind kind);

  void Awake() override;
  void OnDestroy() override;

 private:
  // The kind's template test by its group; true when the show must stop.
  bool Missing(const TemplateRef& templ, std::string_view field, MissingGroup group);
  bool OpenWith(std::string_view id, const PopupTraits& traits, Action on_complete, bool close_existing,
                std::function<void(Popup&)> handover);
  struct TemplateTable;
  TemplateTable& Table();
  const TemplateTable* TableIfAny() const { return table_.get(); }
  std::shared_ptr<TemplateTable> table_;
  HookHandle confirm_;
  static inline Ref<GamePopupController> instance_;
};

}  // namespace orv::gameui
