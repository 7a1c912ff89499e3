/*
 * Turns a completed store purchase into main-game gems, bundle ownership and Terra Gems. Grant
 * pays a bundle's main-game gems itself, then sends the rest either to GrantToRun or to the
 * carried counts in the saved state; ApplyCarriedGrants later feeds those counts through
 * GrantToRun. Because GrantToRun pays no main-game gems, a carried bundle does not pay them a
 * second time.
 */
#include "game/events/terraform/terraform_shop.h"

#include <limits>

#include "engine/platform/log.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "TerraformEvent";

}  // namespace

bool TerraformShop::IsShopProduct(const std::string& id) {
  return IsBundle(id) || id == kPackSmall || id == kPackMedium || id == kPackLarge;
}

const TerraformBundleDef& TerraformShop::Bundle(bool second) const {
  return second ? economy_.config()->BundleB : economy_.config()->BundleA;
}

const TerraformGemPackDef* TerraformShop::Pack(const std::string& id) const {
  const auto& d = economy_.config().data();
  if (id == kPackSmall) return &d.PackSmall;
  if (id == kPackMedium) return &d.PackMedium;
  if (id == kPackLarge) return &d.PackLarge;
  return nullptr;
}

bool TerraformShop::Grant(const std::string& id) {
  if (!IsShopProduct(id)) return false;
  auto& state = economy_.state();
  if (IsBundle(id)) {
    const TerraformBundleDef& d = Bundle(id == kBundleB);
    if (d.Gems > 0 && host_.award_gems) host_.award_gems(d.Gems, kGemSource);
  }
  const std::string key = RunningKey();
  if (!key.empty()) {
    // Moves the state to the running window's run first, or the purchase would land in the
    // previous window's run. With the key unchanged this does nothing, so a second purchase does
    // not reset progress.
    state.StartRunFor(key, economy_.config());
    GrantToRun(id);
  } else if (state.CarryGrant(id)) {
    log::Info(kOwner, id + " arrived with no event running — kept for the next one.");
  } else {
    log::Error(kOwner, id + " arrived with no event running and could not be kept.");
  }
  if (host_.track) host_.track({"bundle_granted", {state.RunKey(), id}});
  RaiseChanged();
  return true;
}

void TerraformShop::GrantToRun(const std::string& id, std::int64_t count) {
  if (count < 1 || !IsShopProduct(id)) return;
  std::int64_t each = 0;
  if (IsBundle(id)) {
    const bool second = id == kBundleB;
    if (!economy_.state().HasBundle(second)) economy_.state().SetBundleOwned(second);
    each = Bundle(second).TerraGems;
  } else if (const TerraformGemPackDef* pack = Pack(id)) {
    each = pack->TerraGems;
  }
  if (each <= 0) return;
  // Bought Terra Gems are not multiplied by the bundles' income.
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  // Dividing first avoids an overflowing product: 300 gems bought 3 times give 900, while a
  // product above the 64-bit maximum is held at that maximum.
  economy_.AwardDirect(each > max / count ? max : each * count);
}

void TerraformShop::ApplyCarriedGrants() {
  const std::string key = RunningKey();
  auto& state = economy_.state();
  // StartRunFor has to come first at entry: until the stored run has the running key, the carried
  // counts stay where they are.
  if (key.empty() || key != state.RunKey()) return;
  const auto carried = state.TakeCarriedGrants();
  if (carried.empty()) return;
  for (const auto& [id, count] : carried) GrantToRun(id, count);
  RaiseChanged();
}

void TerraformShop::RaiseChanged() {
  Changed();
  economy_.RaiseMultiplierChanged();
}

}  // namespace orv::events
