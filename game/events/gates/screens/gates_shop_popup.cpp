/*
 * Turns the event's config and economy state into five card records, then paints them onto the
 * popup's card widgets. Render replaces the whole snapshot in shown_, and a tap looks its card up
 * there by index, so it acts on what was last painted. Bundles fill slots 0 and 1 and packs the
 * rest; the view builder and Render both rely on that order.
 */
#include "game/events/gates/screens/gates_shop_popup.h"

#include <cmath>
#include <cstdio>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/kit/theme.h"
#include "game/localization/localization.h"
#include "game/monetisation/views/offer_element_ui.h"

namespace orv::gates {
namespace {

namespace kit = ui::kit;
using events::GatesEconomy;

std::string TokensText(std::int32_t n) { return Loc::Get("Events.Gates.Shop.Tokens", n); }

GatesShopCard BundleCard(events::GatesEventSystem& system, bool deluxe) {
  const GatesEventConfig& c = system.config();
  const GatesBundleDef& def = deluxe ? c.DeluxeBundle : c.CheapBundle;
  GatesShopCard card;
  card.product = deluxe ? GatesEconomy::kDeluxeBundle : GatesEconomy::kCheapBundle;
  card.name = Loc::Get(deluxe ? "Content.Gates.Bundle.Deluxe.Name" : "Content.Gates.Bundle.Cheap.Name");
  card.detail = GatesMultiplierText(def.GateGemMultiplier) + "   " + TokensText(def.Tokens);
  if (def.Gems > 0) card.detail += "   " + ui::kit::SpriteTag(kIconGem) + std::to_string(def.Gems);
  card.owned = system.economy().OwnsBundle(deluxe);
  // Ownership wins over an open shop: a bundle already held cannot be bought again in the run.
  card.buyable = !card.owned && system.economy().IsOpen();
  return card;
}

}  // namespace

std::string GatesMultiplierText(double multiplier) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", std::round(multiplier * 100) / 100);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return "x" + s;
}

GatesShopView GatesShopViewOf(events::GatesEventSystem& system) {
  GatesShopView v;
  v.cards[0] = BundleCard(system, false);
  v.cards[1] = BundleCard(system, true);
  // Paired by index with kPacks, so both lists must keep the same order.
  const char* names[3] = {"Content.Gates.Pack.Small.Name", "Content.Gates.Pack.Medium.Name", "Content.Gates.Pack.Large.Name"};
  const bool open = system.economy().IsOpen();
  for (int i = 0; i < 3; ++i) {
    GatesShopCard& card = v.cards[2 + i];
    card.product = GatesEconomy::kPacks[i];
    card.name = Loc::Get(names[i]);
    const GatesTokenPackDef* pack = system.economy().Pack(card.product);
    card.detail = TokensText(pack ? pack->Tokens : 0);
    card.buyable = open;
  }
  return v;
}

Template GatesShopPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("GatesShopPopup");
    auto* popup = root->AddComponent<GatesShopPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, {620, 1080}, false);
    popup->SetTitle("Events.Gates.Shop.Title");
    if (ui::Label* l = popup->TimerText.get()) Loc::Set(*l, "Events.Gates.Shop.Description");
    // The label stays on screen with the description, but nothing can reach it through TimerText
    // and overwrite it. The text must be set before the ref is dropped.
    popup->TimerText = Ref<ui::Label>();
    popup->BuildCards(panel, 72 + sp.l + 40 + sp.m, sp.l, kCards, 150, true, kit::Accent::Gems);
    // The cards scroll: a short screen shows fewer of them rather than smaller ones.
    popup->shortest_panel = 72 + sp.l + 40 + sp.m + 2 * 150 + sp.s + sp.l;
    return root;
  };
}

void GatesShopPopup::Render() {
  events::GatesEventSystem* e = events::GatesEventSystem::Instance();
  if (!e) return;
  shown_ = GatesShopViewOf(*e);
  for (std::size_t i = 0; i < shown_.cards.size(); ++i) {
    const GatesShopCard& c = shown_.cards[i];
    const char* description = i < 2 ? "Events.Gates.Shop.BundleDescription" : "Events.Gates.Shop.PackDescription";
    ShowCard(i, c.name, Loc::Get(description), c.owned ? Loc::Get("Common.Active") : c.detail, "-", c.buyable);
    if (i >= Cards.size()) continue;
    // Runs after ShowCard, whose "-" would otherwise replace the store price.
    if (ui::Label* price = Cards[i].ButtonText.get()) monetisation::OfferElementUI::SetPrice(*price, c.product);
    if (ui::Button* b = Cards[i].Button.get()) {
      b->gameObject()->SetActive(!c.owned);
      // Captures the index, not the card, since the next Render overwrites shown_.
      kit::Rebind(b->onClick, this, [this, i] {
        if (i < shown_.cards.size() && shown_.cards[i].buyable) monetisation::OfferElementUI::Buy(shown_.cards[i].product);
      });
    }
  }
}

}  // namespace orv::gates
