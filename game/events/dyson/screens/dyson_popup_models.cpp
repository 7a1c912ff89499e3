/*
 * Gives the Dyson screens their texts and view data, mostly by forwarding to the idle modes'
 * shared models bound to DysonEvent and DysonScreenNames. Upgrade and Unlock start from the shared
 * view and overwrite what depends on ring cells, while ExpandWarning turns a claim's outcome into
 * a text key.
 */
#include "game/events/dyson/screens/dyson_popup_models.h"

#include "engine/platform/format.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

using Models = IdleScreenModels<DysonEvent, DysonScreenNames>;

}  // namespace

std::string DysonPopupModels::ProductOf(bool bundle_b) { return Models::ProductOf(bundle_b); }

std::string DysonPopupModels::ProductOf(DysonWarpSize size) { return Models::ProductOf(size); }

std::string DysonPopupModels::BundleMultiplier(double value) { return IdleScreenTexts::BundleMultiplier(value); }

std::string DysonPopupModels::PrestigeMultiplier(double value) { return IdleScreenTexts::PrestigeMultiplier(value); }

std::string DysonPopupModels::WarpHours(double hours) { return IdleScreenTexts::WarpHours(hours); }

std::string DysonPopupModels::GeneratorName(const DysonEvent& event, std::int32_t index) {
  return Models::GeneratorName(event, index);
}

std::string DysonPopupModels::GeneratorDescription(std::int32_t index) { return Models::GeneratorDescription(index); }

DysonBundleView DysonPopupModels::Bundle(DysonEvent& event, bool b) { return Models::Bundle(event, b); }

DysonBoostView DysonPopupModels::Boost(DysonEvent& event, bool x5) { return Models::Boost(event, x5); }

DysonWarpView DysonPopupModels::Warp(DysonEvent& event, DysonWarpSize size) { return Models::Warp(event, size); }

DysonShopView DysonPopupModels::Shop(DysonEvent& event) { return Models::ShopView(event); }

DysonOffers DysonPopupModels::Offers(DysonEvent& event) { return Models::Offers(event); }

std::string DysonPopupModels::StorageDescription(DysonEvent& event) { return Models::StorageDescription(event); }

DysonPrestigeView DysonPopupModels::Prestige(DysonEvent& event) { return Models::Prestige(event); }

std::vector<DysonUpgradeKind> DysonPopupModels::UpgradeKinds(const DysonEvent& event) { return Models::UpgradeKinds(event); }

// Only the expand row uses `busy` and `capacity`; other kinds return the shared view unchanged.
DysonUpgradeRowView DysonPopupModels::Upgrade(DysonEvent& event, DysonUpgradeKind kind, bool busy, std::int64_t capacity) {
  DysonUpgradeRowView v = Models::Upgrade(event, kind);
  if (kind != DysonUpgradeKind::Expand) return v;
  // The expand row counts ring cells against the next generator's need, and waits for a claim.
  DysonEconomy& e = event.economy();
  v.busy = busy;
  const std::int32_t next = e.NextLocked();
  const DysonGeneratorDef* g = next >= 0 ? event.config().Generator(next) : nullptr;
  // With no locked generator left, or none configured at that index, the count runs towards the
  // seat's capacity. With 6 cells owned and a next generator unlocking at 9, the text gets 6 and
  // 9.
  const std::int64_t target = g ? g->UnlockCells : capacity;
  v.effect = Loc::Get("Events.Dyson.Upgrades.Cells", fmt::ToInvariant(static_cast<std::int64_t>(e.Cells())),
                      fmt::ToInvariant(target));
  // The effect was just replaced, so the maxed form has to be applied again, to the new text.
  if (v.maxed) v.effect = Models::Maxed(v.effect);
  // While a claim or another write is out, the row shows the loading text in place of its cost and
  // can't be pressed. A maxed row keeps its cost and state, as there is nothing left to claim.
  if (!v.maxed && v.busy) {
    v.cost = Loc::Get("Common.Loading");
    v.interactable = false;
    v.tinted = false;
  }
  return v;
}

// Returns a localization key, not shown text; the caller looks it up. Outcomes not listed, success
// among them, give an empty key, which means no warning.
std::string DysonPopupModels::ExpandWarning(DysonExpandOutcome outcome) {
  switch (outcome) {
    case DysonExpandOutcome::NotEnoughPoints: return "Messages.Dyson.NotEnoughDysonPoints";
    case DysonExpandOutcome::NoRoom: return "Messages.Dyson.NoRoom";
    case DysonExpandOutcome::Failed: return "Messages.ConnectionFailed";
    case DysonExpandOutcome::NotInEvent: return "Events.Dyson.EventOver";
    default: return {};
  }
}

std::int32_t DysonPopupModels::BuiltCount(DysonEvent& event) { return Models::BuiltCount(event); }

DysonGeneratorRowView DysonPopupModels::GeneratorRow(DysonEvent& event, std::int32_t index) {
  return Models::GeneratorRow(event, index);
}

DysonUnlockView DysonPopupModels::Unlock(DysonEvent& event) {
  DysonUnlockView v = Models::Unlock(event);
  // Without a next generator, or once it is no longer locked, the shared text stands.
  if (v.next < 0 || !v.locked) return v;
  const std::int32_t missing = event.economy().CellsMissing(v.next);
  // One missing cell has its own text without a number; 3 missing cells pass "3" to the other.
  v.text = missing == 1 ? Loc::Get("Events.Dyson.Generator.ExpandOnce")
                        : Loc::Get("Events.Dyson.Generator.ExpandMore", fmt::ToInvariant(static_cast<std::int64_t>(missing)));
  return v;
}

DysonGeneratorInfoView DysonPopupModels::GeneratorInfo(DysonEvent& event, std::int32_t index) {
  return Models::GeneratorInfo(event, index);
}

}  // namespace orv::events
