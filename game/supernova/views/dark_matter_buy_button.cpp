/*
 * Connects a button to a dark-matter purchase and keeps its price display in step with the
 * balance. Bind handles the presses, ShowPrice sets caption, tint and interactability from the
 * current balance, and Follow calls the owner's refresh when that balance or a weapon ladder
 * changes. ShowPrice subscribes to nothing, so the refresh given to Follow has to call it again.
 */
#include "game/supernova/views/dark_matter_buy_button.h"

#include "engine/ui/kit/kit.h"
#include "game/analytics/analytics_events.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_ui.h"
#include "game/supernova/views/supernova_view.h"
#include "game/ui/cost_text_tint.h"

namespace orv::supernova {

namespace kit = ui::kit;

void DarkMatterBuyButton::Bind(ui::Button* button, const Object* owner, Purchase purchase) {
  if (!button) return;
  // Both handlers share this one copy, which lives as long as either of them does.
  auto shared = std::make_shared<Purchase>(std::move(purchase));
  kit::Rebind(button->onClick, owner, [shared] {
    SupernovaRefusal why = SupernovaRefusal::None;
    if (!shared->buy || !shared->buy(&why)) WarnRefusal(why);
    else if (shared->bought) shared->bought();
  });
  kit::Rebind(button->onDisabledTap, owner, [shared] {
    // Without can_fall_short the tap counts as a shortfall; without a price nothing is reported.
    if (!shared->price || (shared->can_fall_short && !shared->can_fall_short())) return;
    AnalyticsEvents::CurrencyShort("dark_matter", shared->sink, shared->price(), PlayerData::DarkMatter());
  });
}

bool DarkMatterBuyButton::ShowPrice(ui::Label* caption, ui::Button* button, const char* key, std::int64_t cost,
                                    bool buyable) {
  const bool affordable = PlayerData::DarkMatter() >= cost;
  if (caption) Loc::Set(*caption, key, SupernovaUi::Amount(cost));
  if (button) button->setInteractable(buyable && affordable);
  gameui::CostTextTint::Apply(caption, affordable);
  return affordable;
}

void DarkMatterBuyButton::Follow(const Object* owner, bool& following, std::function<void()> refresh) {
  // The flag lives with the caller and must persist between calls, or each call would connect the
  // refresh again.
  if (following) return;
  following = true;
  PlayerData::DarkMatterChanged.Connect(owner, [refresh](std::int64_t) { refresh(); });
  PlayerData::WeaponUpgradesChanged.Connect(owner, [refresh] { refresh(); });
}

}  // namespace orv::supernova
