/*
 * Shows the one dark-matter pack on offer and hides the card when there is none. Init subscribes
 * Refresh to pack, balance, store and layer changes and runs it once; Refresh asks SupernovaSystem
 * for the pack, rebinds the offer row and emits Changed only when the pack differs from the last
 * one shown.
 */
#include "game/supernova/views/dark_matter_pack_card.h"

#include "engine/platform/format.h"
#include "game/localization/localization.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_system.h"
#include "game/supernova/supernova_ui.h"

namespace orv::monetisation {

DarkMatterPackCardUI* DarkMatterPackCardUI::Build(ui::kit::Parent parent, float height) {
  OfferElementUI* row = OfferElementUI::BuildRow(parent, ui::kit::Theme::Current().palette.action, height);
  row->gameObject()->setName("DarkMatterPackCard");
  auto* card = row->gameObject()->AddComponent<DarkMatterPackCardUI>();
  // Offer must be set before Init, whose closing Refresh binds texts only when it has an offer
  // row.
  card->Offer = Ref<OfferElementUI>(row);
  card->Init();
  return card;
}

void DarkMatterPackCardUI::Init() {
  if (inited_) return;
  inited_ = true;
  auto refresh = [this] { Refresh(); };
  subs_.emplace_back(PlayerData::DarkMatterPacksChanged.Connect(this, refresh));
  subs_.emplace_back(PlayerData::DarkMatterChanged.Connect(this, [this](std::int64_t) { Refresh(); }));
  subs_.emplace_back(StoreFront::ProductsReady.Connect(this, refresh));
  subs_.emplace_back(SupernovaSystem::EnabledChanged.Connect(this, refresh));
  Refresh();
}

void DarkMatterPackCardUI::Refresh() {
  const std::int32_t pack = SupernovaSystem::OfferedPack();
  // A negative pack means nothing is on offer, and the whole card object is switched off.
  if (gameObject()->activeSelf() != (pack >= 0)) gameObject()->SetActive(pack >= 0);
  if (pack >= 0 && Offer) {
    const bool epic = pack == 1;
    const double mult = SupernovaSystem::PackMultiplierOf(epic);
    std::string desc = Loc::Get("UI.Store.DarkMatterPackDescription", SupernovaUi::MultiplierText1(mult));
    // What buying it now pays for the supernovas already done.
    if (const std::int64_t instant = SupernovaSystem::PackInstantDarkMatter(epic); instant > 0)
      desc += " " + Loc::Get("UI.Store.DarkMatterPackInstant", SupernovaUi::Amount(instant));
    Offer->Bind(ProductOf(epic), Loc::Get(epic ? "UI.Store.EpicDarkMatterPackTitle" : "UI.Store.DarkMatterPackTitle"),
                desc);
  }
  // Since shown_ starts at -2, a first result of -1, 0 or 1 counts as a change. It is stored
  // before the signal goes out, so listeners that call Showing() get the new state.
  if (pack != shown_) {
    shown_ = pack;
    Changed.Emit();
  }
}

void DarkMatterPackCardUI::OnDestroy() { subs_.clear(); }

}  // namespace orv::monetisation
