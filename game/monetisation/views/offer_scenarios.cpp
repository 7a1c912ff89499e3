// The paid offers' scenarios over the HUD: the Starter Pack's popup as the session offer shows it,
// the no-ads popup with its perk list and the HUD's offer buttons once their offers were met (the
// drone-mining bundle opens from the shaft's auto-mine, with the shaft's scenarios).
#include <memory>
#include <optional>

#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/monetisation/offer_kinds.h"
#include "game/monetisation/views/offer_button_ui.h"
#include "game/monetisation/views/offer_contents.h"
#include "game/monetisation/views/offer_popup.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_view.h"
#include "game/hud/icons_ui.h"
#include "game/monetisation/views/offer_open.h"

namespace orv {
namespace {

using monetisation::OfferButtonMode;
using monetisation::OfferButtonUI;
using monetisation::OfferPopup;

// Stands in for the store with four fixed products. Any other id gets no price, so its popup reads
// "Not available" and its buy button is disabled.
std::optional<StorePrice> ScenarioPrice(const std::string& product) {
  static const std::pair<const char*, const char*> prices[] = {
      {"brasko.starterpack", "$2.99"}, {"brasko.epicpack", "$14.99"}, {"brasko.noads", "$4.99"},
      {"brasko.lifetimeboost", "$9.99"}};
  for (const auto& [id, price] : prices)
    if (product == id) return StorePrice{price, "USD"};
  return std::nullopt;
}

// Sets up what the offer scenarios share. The controller comes first because the popup template is
// installed into it, and the hooks are in place before any popup's Init reads them.
gameui::GameplayUI* OffersHud() {
  ui::kit::MakeMainCamera();
  gameui::GamePopupController* popups = gameui::GamePopupController::Create();
  OfferPopup::InstallTemplate(*popups);
  // Static, so the hooks outlive this call. Clearing first removes the previous handles before the
  // same hooks are installed again.
  static HookHandles contents;
  contents.Clear();
  monetisation::InstallOfferContents(contents);
  gameui::HudViewOptions options;
  options.tabs = gameui::DefaultTabs();
  gameui::GameplayUI* hud = gameui::BuildHud(std::move(options));
  hud->Init(nullptr);
  return hud;
}

// The scene's callback keeps `trigger` as a bare pointer, so callers must pass text that lives on,
// such as the string literals used below.
void OpenOffer(const char* scene, OfferPopupKind kind, const char* trigger) {
  // Set before the scene loads, so the price is there when the popup first asks for it.
  StoreFront::PriceOf = &ScenarioPrice;
  SceneManager::Register(scene, [kind, trigger](Scene&) {
    OffersHud();
    // Looked up only after OffersHud, which creates the controller.
    if (auto* popups = gameui::GamePopupController::Instance()) monetisation::OpenOfferPopup(*popups, kind, trigger, {}, false);
  });
  SceneManager::LoadScene(scene);
}

}  // namespace

ORV_SCENARIO(OfferStarterScenario, "offer-starter", "the Starter Pack's offer popup as the session offer, $2.99") {
  // Fixes the language before any text is looked up, so the captions do not depend on the device.
  ctx.prefs.SetString("loc_language", "en");
  OpenOffer("Scenario.OfferStarter", OfferPopupKind::StarterPack, "session_start");
}

ORV_SCENARIO(OfferNoAdsScenario, "offer-noads", "the no-ads offer popup with its perk list (the new layout on)") {
  ctx.prefs.SetString("loc_language", "en");
  // Has to be on before the popup opens, because Init chooses the layout once and does not look
  // again.
  monetisation::OfferKinds::ShowNewNoAdsPopup = true;
  OpenOffer("Scenario.OfferNoAds", OfferPopupKind::NoAds, "debug");
}

ORV_SCENARIO(OfferButtonsScenario, "offer-buttons",
             "the HUD's offer buttons: the Starter Pack, no-ads and the tournament's (its window open), each offer met once") {
  ctx.prefs.SetString("loc_language", "en");
  // A button stays hidden until its offer has been met, so all three are marked before the buttons
  // exist.
  PlayerData::MarkOfferSeen(static_cast<std::int32_t>(OfferPopupKind::StarterPack));
  PlayerData::MarkOfferSeen(static_cast<std::int32_t>(OfferPopupKind::NoAds));
  PlayerData::MarkOfferSeen(static_cast<std::int32_t>(OfferPopupKind::TournamentOffer));
  // Answers that the tournament offer is running, whatever the real event state.
  monetisation::OfferHooks::TournamentOfferActive = [] { return true; };
  SceneManager::Register("Scenario.OfferButtons", [](Scene&) {
    gameui::GameplayUI* hud = OffersHud();
    OfferButtonUI* pack = OfferButtonUI::Build(OfferButtonMode::Sequential, OfferPopupKind::StarterPack);
    OfferButtonUI* no_ads = OfferButtonUI::Build(OfferButtonMode::Fixed, OfferPopupKind::NoAds);
    OfferButtonUI* tournament = OfferButtonUI::Build(OfferButtonMode::Fixed, OfferPopupKind::TournamentOffer);
    // Held for the scenario's process, as the offers feature holds them for its scene.
    static HookHandles entries;
    // Lets go of the entries from an earlier load before the slots are registered again with new
    // buttons.
    entries.Clear();
    // The order must match kOfferIconSlots: sequential, no-ads, tournament. A swap would let one
    // button's rule decide whether another shows.
    entries = monetisation::RegisterOfferIconEntries({Ref<OfferButtonUI>(pack), Ref<OfferButtonUI>(no_ads), Ref<OfferButtonUI>(tournament)});
    OfferButtonUI* buttons[] = {pack, no_ads, tournament};
    // Uses the same index for slot and button as the registration did, so each slot holds the
    // button its entry asks about.
    for (std::size_t i = 0; i < monetisation::kOfferIconSlots.size(); ++i)
      hud->Icons->SetButton(monetisation::kOfferIconSlots[i], buttons[i]->gameObject());
  });
  SceneManager::LoadScene("Scenario.OfferButtons");
}

}  // namespace orv
