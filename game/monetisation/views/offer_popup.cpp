/*
 * Builds the offer popup's object tree once as a template and fills it for one kind at each Init.
 * Init turns away invalid and owned kinds, then writes the texts, sizes the panel, wires the
 * buttons and subscribes to store and player signals. From then on, price signals lead to
 * RefreshPrice, while purchase and boost signals feed outcome_, which decides whether the popup
 * closes. OnHide drops the subscriptions and reports the showing once, using the time and show
 * count that Init stored. The popup must have its input before Init, since everything there
 * depends on Kind.
 */
#include "game/monetisation/views/offer_popup.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/platform/format.h"
#include "engine/platform/log.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/analytics/game_analytics.h"
#include "game/localization/localization.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/seams/product_grants.h"
#include "game/monetisation/purchase_controller.h"
#include "game/progression/offline_earnings.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/popup_panel_fit.h"

namespace orv::monetisation {

namespace kit = ui::kit;

namespace {

constexpr Vec2 kPanel{620, 860};
constexpr Vec2 kAlternatePanel{620, 900};
// The number of content labels built, and the most lines Layout makes room for; further entries in
// the contents are not shown.
constexpr int kContentLines = 3;

struct Perk {
  const char* key;
  // An empty string, unlike null, means the argument is worked out when the text is made.
  const char* arg;  // null: no highlighted argument
};
// The order here is the order on screen. The template builds one label per entry and sizes the
// list from the count, so a new perk needs only a new row.
constexpr Perk kPerks[] = {
    {"Popups.Offer.NoAds.Perk.NoForcedAds", nullptr},   {"Popups.Offer.NoAds.Perk.SpeedBoost", "x2"},
    {"Popups.Offer.NoAds.Perk.PrestigeBoost", "x2"},    {"Popups.Offer.NoAds.Perk.AttackReroll", nullptr},
    {"Popups.Offer.NoAds.Perk.OfflineEarnings", ""},    {"Popups.Offer.NoAds.Perk.FlyingRewards", nullptr},
    {"Popups.Offer.NoAds.Perk.DroneRefills", nullptr},  {"Popups.Offer.NoAds.Perk.AdQuests", nullptr},
};

int HeroGlyph(OfferPopupKind kind) {
  switch (kind) {
    case OfferPopupKind::StarterPack:
    case OfferPopupKind::EpicPack: return kIconPrestige;
    case OfferPopupKind::LifetimeCr: return kIconCredits;
    case OfferPopupKind::NoAds: return kIconPlay;
    case OfferPopupKind::DroneMiningOffer:
    case OfferPopupKind::LargeDroneMiningOffer: return kIconEnergy;
    case OfferPopupKind::SatelliteOffer:
    case OfferPopupKind::LargeSatelliteOffer: return kIconSatelliteCurrency;
    default: return kIconUpgrade;
  }
}

// Hides the whole object for an empty text, so that the column closes up instead of leaving a
// blank line.
void SetLine(ui::Label* label, const std::string& text) {
  if (!label) return;
  Loc::SetText(*label, text);
  label->gameObject()->SetActive(!text.empty());
}

}  // namespace

// Gives one string per entry of kPerks in the same order, which lets Init match them to PerkLines
// by index.
std::vector<std::string> OfferPopup::NoAdsPerks() {
  std::vector<std::string> out;
  for (const Perk& p : kPerks) {
    if (!p.arg) {
      out.push_back(Loc::Get(p.key));
      continue;
    }
    // The offline claim's ad multiplier as it is in force (the remote configuration may change it).
    const std::string arg =
        *p.arg ? p.arg : "x" + fmt::Format(static_cast<double>(OfflineEarnings::AdClaimMultiplier), "0.##");
    out.push_back(Loc::Get(p.key, "<color=#E5F36B>" + arg + "</color>"));
  }
  return out;
}

Template OfferPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("OfferPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<OfferPopup>();
    kit::ImageElement panel = kit::Panel(root, "Panel").Size(kPanel.x, kPanel.y);
    gameui::PopupPanelFit* fit = gameui::FitPanelToRoom(root, panel.rect(), kPanel);
    // Init may ask for less than the full panel height through Layout; this sets the floor for the
    // fit.
    fit->MinHeight = 640;

    kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
    // Clear of the corner close button on both sides, so a long title stays centred.
    title.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * (sp.l + 72), 64).Pos(0, -sp.l);
    title.Align(ui::HAlign::Center).AutoSize().Color(pal.gems);
    // The offset of 84 and the height of 200 appear again in Layout, which uses them to find where
    // the details start. Change them together.
    kit::ImageElement hero = kit::Card(panel, "Hero").Anchor({0.5f, 1}).Size(200, 200).Pos(0, -sp.l - 84);
    kit::LabelElement glyph = kit::Label(hero, "", kit::TextStyle::Title).Name("Glyph");
    glyph.Fill(0).FontSize(128).Align(ui::HAlign::Center).Color(pal.gems);
    popup->HeroText = glyph.label();

    // Under the hero: the description, then the contents or the perks, filling to the buy button.
    kit::GroupElement column = kit::Column(panel, sp.s).Name("Details");
    column.Anchors({0, 0}, {1, 1}).Pivot({0.5f, 1}).ControlSize(true, true).Expand(true, false);
    // Kept on the popup because Layout resizes the column and the panel for each kind.
    popup->Details = column.rect();
    popup->Fit = fit;
    kit::LabelElement desc = kit::Label(column, "", kit::TextStyle::Body).Name("Description");
    desc.Preferred(-1, 124).Align(ui::HAlign::Center, ui::VAlign::Top).Wrap();
    // The labels are made empty here; Init fills them by index and hides those without a text.
    for (int i = 0; i < kContentLines; ++i) {
      kit::LabelElement line = kit::Label(column, "", kit::TextStyle::Number).Name("Content");
      line.Preferred(-1, 52).Align(ui::HAlign::Center).Color(pal.credits);
      popup->ContentLines.emplace_back(line.label());
    }
    GameObject* perks = ui::CreateUiObject("Perks", column.transform());
    kit::GroupElement perk_col = kit::Column(perks, sp.xs);
    perk_col.Fill(0).ControlSize(true, true).Expand(true, false);
    // Allows 44 units for the header and for each perk: with eight perks, 9 x 44 = 396.
    kit::Element(perks).Preferred(-1, 44 * (1 + static_cast<float>(std::size(kPerks))));
    kit::LabelElement header = kit::Label(perk_col, "", kit::TextStyle::Body).Name("PerksHeader");
    header.Preferred(-1, 40).Align(ui::HAlign::Left).Color(pal.action);
    popup->PerksHeaderText = header.label();
    for (std::size_t i = 0; i < std::size(kPerks); ++i) {
      kit::LabelElement l = kit::Label(perk_col, "", kit::TextStyle::Small).Name("Perk");
      l.Preferred(-1, 40).Align(ui::HAlign::Left);
      popup->PerkLines.emplace_back(l.label());
    }

    kit::ButtonElement buy = kit::Button(panel, "", kit::Accent::Gems).Name("Buy");
    buy.Anchor({0.5f, 0}).Size(340, sp.button_height).Pos(0, sp.l);
    // The price stays on one line and shrinks to fit, as localised prices vary in length.
    if (ui::Label* c = buy.caption()) kit::LabelElement(c->gameObject()).Wrap(false).AutoSize();
    kit::ButtonElement close = kit::CornerCloseButton(panel);

    popup->TitleText = title.label();
    popup->DescriptionText = desc.label();
    popup->PriceText = buy.caption();
    popup->BuyButton = buy.button();
    popup->CloseButton = close.button();
    popup->Hero = hero.object();
    popup->PerkList = perks;
    return root;
  };
}

HookHandle OfferPopup::InstallHeld(gameui::GamePopupController& popups) {
  return popups.Install(OfferPopup::TemplateKind, MakeTemplate());
}

void OfferPopup::InstallTemplate(gameui::GamePopupController& popups) {
  popups.InstallKept(OfferPopup::TemplateKind, MakeTemplate());
}

void OfferPopup::Init(Action on_complete) {
  // Comes before the early exits, because Close hands this callback to the controller on those
  // paths too.
  SetCallback(std::move(on_complete));
  // Kind may come from a raw number, so it is checked before any lookup by kind.
  if (!OfferKinds::IsValid(static_cast<std::int32_t>(Kind))) {
    log::Warn("OfferPopup", "no layout for offer kind " + std::to_string(static_cast<int>(Kind)) + "; the popup closes itself");
    Close();
    return;
  }
  // A queued or stale request never sells an owned offer.
  if (OfferKinds::IsOwned(Kind)) {
    // Leaves before shown_ is set, so OnHide neither marks the offer as seen nor reports a
    // showing.
    Close();
    return;
  }
  const bool alternate = OfferKinds::UsesAlternateLayout(Kind);
  if (TitleText) Loc::Set(*TitleText, OfferKinds::TitleKey(Kind));
  // Without the hook the description falls back on the default figures.
  const OfferFigures figures = Figures ? Figures() : OfferFigures{};
  const std::string desc_key = OfferKinds::DescriptionKey(Kind);
  if (DescriptionText) {
    if (desc_key.empty()) Loc::SetText(*DescriptionText, "");
    else Loc::Set(*DescriptionText, desc_key, OfferKinds::DescriptionArg(Kind, figures));
    // A kind without a description gives up its space in the column, not just its text.
    DescriptionText->gameObject()->SetActive(!desc_key.empty());
  }
  if (HeroText) Loc::SetText(*HeroText, kit::SpriteTag(HeroGlyph(Kind)));

  // Empty for kinds the hook has no lines for; the packs and tournament tiers add their own below.
  std::vector<std::string> contents = Contents ? Contents(Kind) : std::vector<std::string>{};
  // The packs' bonus gems come with their first purchase.
  const ProductAmounts amounts;
  if (Kind == OfferPopupKind::StarterPack || Kind == OfferPopupKind::EpicPack)
    contents.push_back(kit::SpriteTag(kIconGem) + " " +
                       fmt::Format(Kind == OfferPopupKind::StarterPack ? amounts.prestige2_bonus_gems
                                                                       : amounts.prestige3_bonus_gems,
                                   "N0"));
  // Every tier says what it grants: its tournament chests, the Large chests and the gems (the first
  // tier has no description of its own, so without these it opened empty).
  if (const int tier = Kind == OfferPopupKind::TournamentOffer    ? 0
                       : Kind == OfferPopupKind::TournamentOffer2 ? 1
                       : Kind == OfferPopupKind::TournamentOffer3 ? 2
                                                                  : -1;
      tier >= 0) {
    const auto& grant = amounts.tournament[tier];
    // Put at the front, ahead of anything the hook returned, so the three grant lines fill the
    // three labels. TournamentOffer2, for instance, is tier 1 and reads amounts.tournament[1].
    contents.insert(contents.begin(), {Loc::Get("Events.Reward.ChestTournament", OfferKinds::TournamentChestCount(Kind)),
                                       Loc::Get("Events.Reward.ChestLarge", grant.large),
                                       kit::SpriteTag(kIconGem) + " " + fmt::Format(std::int64_t{grant.gems}, "N0")});
  }
  // Runs over the labels, not the contents, so a label left over from a shorter list is cleared
  // and hidden.
  for (std::size_t i = 0; i < ContentLines.size(); ++i)
    SetLine(ContentLines[i].get(), i < contents.size() ? contents[i] : std::string());
  // Empty entries are hidden and must not take up height: two texts and one empty string count as
  // 2. The result is capped at the number of labels.
  const int lines = static_cast<int>(std::count_if(contents.begin(), contents.end(), [](const std::string& c) { return !c.empty(); }));
  Layout(alternate, std::min<int>(lines, kContentLines));
  if (PerkList) PerkList->SetActive(alternate);
  if (alternate) {
    if (PerksHeaderText) Loc::Set(*PerksHeaderText, "Popups.Offer.NoAds.PerksHeader");
    const std::vector<std::string> perks = NoAdsPerks();
    for (std::size_t i = 0; i < PerkLines.size() && i < perks.size(); ++i)
      if (ui::Label* l = PerkLines[i].get()) Loc::SetText(*l, kit::SpriteTag(kIconCheck) + " " + perks[i]);
  }

  // Rebind is given this popup as the owner of the handler, and OnBuy reads Kind when the tap
  // comes.
  if (BuyButton) kit::Rebind(BuyButton->onClick, this, [this] { OnBuy(); });
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { Close(); });
  // Prices can arrive or change while the popup is open, so both signals write the label and the
  // button's state again.
  subs_.emplace_back(StoreFront::ProductsReady.Connect(this, [this] { RefreshPrice(); }));
  subs_.emplace_back(NoAdsPricing::Changed.Connect(this, [this] { RefreshPrice(); }));
  subs_.emplace_back(PurchaseController::PurchaseSuccessful.Connect(this, [this](const std::string& product) {
    // The signal carries any product's purchase. outcome_ is told whether it was this offer's and
    // whether the kind is owned now, and its answer decides the closing.
    if (outcome_.PurchaseCompleted(product == OfferKinds::ProductIdFor(Kind), OfferKinds::IsOwned(Kind))) Close();
  }));
  subs_.emplace_back(PurchaseController::PurchaseFailed.Connect(this, [this](const std::string&, PurchaseFailure why) {
    // A failure leaves the popup open so the player can try again; outcome_ notes whether it was a
    // cancellation.
    outcome_.PurchaseFailed(why == PurchaseFailure::Cancelled);
  }));
  // Ownership can also come from a boost change without a purchase signal for this product, so
  // both boost signals test it.
  subs_.emplace_back(PlayerData::PrestigeBoostChanged.Connect(this, [this] { TestOwned(); }));
  subs_.emplace_back(PlayerData::BoostChanged.Connect(this, [this] { TestOwned(); }));

  RefreshPrice();
  // Set only once the popup is filled in; OnHide takes it as the sign that there is a showing to
  // report.
  shown_ = true;
  shown_at_ = Time::realtimeSinceStartup();
  const std::string product = OfferKinds::ProductIdFor(Kind);
  if (GameAnalytics* a = GameAnalytics::Current())
    show_count_ = a->OfferShown(OfferKinds::OfferId(Kind), product, Trigger, true);
  OfferKinds::Presented.Emit(Kind, Trigger);
}

void OfferPopup::Layout(bool alternate, int content_lines) {
  // The perk list takes the hero's place and a taller panel.
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  // The top edge of the details. If sp.l were 24 and sp.m 16, the perk layout would start at 108
  // and the hero layout at 24 + 84 + 200 + 16 = 324.
  const float top = alternate ? sp.l + 84 : sp.l + 84 + 200 + sp.m;
  if (Hero) Hero->SetActive(!alternate);
  if (Fit) {
    // The panel grows with the content lines it shows, so a short offer has no empty band.
    Fit->Authored = alternate ? kAlternatePanel : Vec2{kPanel.x, kPanel.y - 64.0f * (kContentLines - content_lines)};
    Fit->Apply();
  }
  if (Details) {
    // The column stretches with the panel, so its height is given as what to leave free: the part
    // above it, then the foot margin, the buy button and a gap.
    kit::Element(Details->gameObject()).Size(-2 * sp.l, -(top + sp.l + sp.button_height + sp.m)).Pos(0, -top);
  }
}

void OfferPopup::RefreshPrice() {
  if (!PriceText) return;
  const std::string product = OfferKinds::ProductIdFor(Kind);
  const auto price = StoreFront::Price(product);
  if (price) {
    Loc::SetPrice(*PriceText, price->price, price->currency);
    // Reported only when a real price is on the label, never for "Not available".
    if (Kind == OfferPopupKind::NoAds) NoAdsPricing::OnPriceShown();
  } else {
    Loc::Set(*PriceText, "Common.NotAvailable");
  }
  // Without a price the button stays disabled until a later refresh finds one.
  if (BuyButton) BuyButton->setInteractable(price.has_value());
}

void OfferPopup::OnBuy() {
  // Noted before the store is asked, so the tap counts in the closing report even if CanBuy
  // refuses.
  outcome_.BuyTapped();
  const std::string product = OfferKinds::ProductIdFor(Kind);
  if (StoreFront::CanBuy(product)) StoreFront::Purchase(product);
}

void OfferPopup::TestOwned() {
  // Passes false for the purchase, because ownership was noticed here without this offer's
  // purchase signal.
  if (OfferKinds::IsOwned(Kind) && outcome_.PurchaseCompleted(false, true)) Close();
}

void OfferPopup::Close() {
  // Several signals may ask for closing in a row, for example a boost change and then the
  // purchase; only the first reaches the controller.
  if (closing_) return;
  closing_ = true;
  if (auto* popups = gameui::GamePopupController::Instance()) popups->ClosePopup(this, Callback());
}

void OfferPopup::OnHide() {
  // Cleared before the early return, so a hidden popup no longer reacts to signals even when there
  // is nothing to report.
  subs_.clear();
  if (!shown_ || reported_) return;
  // Guards against a second hide marking and reporting the same showing again.
  reported_ = true;
  PlayerData::MarkOfferSeen(static_cast<std::int32_t>(Kind));
  if (GameAnalytics* a = GameAnalytics::Current())
    a->OfferClosed(OfferKinds::OfferId(Kind), OfferKinds::ProductIdFor(Kind), Trigger, show_count_, outcome_.Result(),
                   outcome_.buy_tapped(), OfferOutcome::SecondsOnScreen(Time::realtimeSinceStartup() - shown_at_));
}

// Covers a popup destroyed without being hidden first; after OnHide the list is already empty.
void OfferPopup::OnDestroy() { subs_.clear(); }

const gameui::PopupKind OfferPopup::TemplateKind{"OfferPopup", {.missing = gameui::MissingGroup::Warning, .order = gameui::InitOrder::ShowFirst}};

}  // namespace orv::monetisation
