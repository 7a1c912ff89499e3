/*
 * Builds the Shop tab's page and keeps it in step with the player's state. Build makes the object
 * tree and records references to what changes later; Init then connects the buttons and the change
 * signals, and Refresh rewrites prices, visible rows and button states from the shop's rules.
 * Refresh ends by sizing the grids, because their height depends on the rows it has just shown or
 * hidden. Update covers what no signal tells: the page's width, a waiting scroll position, the
 * tournament's window and the boosters' countdowns.
 */
#include "game/monetisation/views/store_tab_page.h"

#include "engine/core/time.h"
#include "engine/platform/format.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/layout.h"
#include "game/items/chest_service.h"
#include "game/items/daily_free_chest.h"
#include "game/localization/localization.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/monetisation/offer_kinds.h"
#include "game/seams/product_grants.h"
#include "game/monetisation/purchase_controller.h"
#include "game/satellites/satellite_system.h"
#include "game/seams/store_hooks.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/disabled_button_tap.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_view.h"
#include "game/ui/scroll_cue.h"
#include "game/ui/page_insets.h"

namespace orv::monetisation {

namespace kit = ui::kit;

namespace {

// A duration that wraps as one piece: its spaces become no-break spaces ("20 min" stays whole).
std::string KeptTogether(std::string text) {
  // Working byte by byte is sound for UTF-8 text, since the space byte never occurs inside a
  // longer character.
  std::string out;
  for (char c : text) out += c == ' ' ? std::string("\u00a0") : std::string(1, c);
  return out;
}

// The page sits between the HUD's top bars and the tab bar, like the other tab pages.
constexpr float kPageTop = 132 + 96;
constexpr float kPageBottom = 148;
constexpr float kOfferRowHeight = 132;
constexpr float kRibbonHeight = 64;
// A wide page (a landscape phone) has little height between the HUD's bars: its offers stand as
// tiles three to a line under a lower ribbon, inside narrower margins, so a whole line of them
// shows with its ribbon.
constexpr int kWideOfferColumns = 3;
constexpr float kWideRibbonHeight = 52;
constexpr float kWideCueHeight = 24;

std::string GemCost(std::int64_t gems) { return StoreGemCost(gems); }

// Each ribbon is also recorded on the page, because ApplyMargins changes its height when the page
// turns wide or tall.
kit::LabelElement Ribbon(StoreTabPage* page, kit::Parent parent, const char* key) {
  const kit::Theme& th = kit::Theme::Current();
  kit::LabelElement l = kit::Label(parent, "", kit::TextStyle::Title).Name("Ribbon");
  l.Preferred(-1, kRibbonHeight).Align(ui::HAlign::Left).Color(th.palette.credits);
  if (ui::Label* lab = l.label()) Loc::Set(*lab, key);
  page->Ribbons.emplace_back(l.object());
  return l;
}

// A paid row of the page.
OfferElementUI* OfferRow(kit::Parent parent, const std::string& product, const std::string& title,
                         const std::string& description, Color accent, GameObject** row_out) {
  OfferElementUI* el = OfferElementUI::BuildRow(parent, accent, kOfferRowHeight);
  el->Bind(product, title, description);
  if (row_out) *row_out = el->gameObject();
  return el;
}

}  // namespace

// Creates the sections in the order they stand on the page. Click handlers of the gem-priced
// buttons, chest prices and row visibility are left to Init and Refresh, so the page is not ready
// for use until Init has run.
GameObject* StoreTabPage::Build() {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::ImageElement page = kit::Box(nullptr, pal.backdrop.WithAlpha(0.97f), "StoreTabPage");
  page.Fill(ui::Padding{0, 0, kPageTop, kPageBottom});
  // Under the top bar only, in landscape.
  page.object()->AddComponent<gameui::PageInsetFit>();
  // Added before the sections, which record their ribbons, grids, offers and rows in it as they
  // are built.
  auto* p = page.object()->AddComponent<StoreTabPage>();
  kit::ImageElement body = kit::Panel(page, "Body").Fill(ui::Padding{sp.m, sp.m, sp.m, sp.m});
  kit::ScrollListElement list = kit::ScrollList(body);
  p->Cue = gameui::AddScrollCue(list.object());
  list.Fill(ui::Padding{sp.m, sp.m, sp.m, sp.m});
  p->BodyRect = body.rect();
  p->ListRect = list.rect();
  kit::GroupElement content = list.content();
  content.Spacing(sp.s).Padding(ui::Padding{0, 0, 0, sp.m});
  p->ContentRect = content.rect();
  p->List = list.scroll();

  // Told above everything while the store sells nothing (no store service, or one that did not open).
  kit::LabelElement closed = kit::Label(content, "", kit::TextStyle::Body).Name("StoreClosed");
  closed.Preferred(-1, 96).Align(ui::HAlign::Center).Wrap().Color(pal.warning);
  if (ui::Label* l = closed.label()) Loc::Set(*l, "UI.Store.Closed");
  p->ClosedNotice = closed.object();

  // Paid offers, in a grid of one column on a tall page and two on a wide one (Relayout).
  Ribbon(p, content, "UI.Store.OffersRibbon");
  // Every call of `add` overwrites this with the row it made, so a row that is shown and hidden
  // later must be copied to its field before the next call.
  GameObject* row = nullptr;
  // The cell width and the single column are only a start: each grid is recorded in RowGrids, and
  // SizeRowGrids sets its columns, cell size and height from the page's real width.
  auto rows_grid = [&](const char* name) {
    kit::GroupElement g = kit::Grid(content, {600, kOfferRowHeight}, {sp.s, sp.s}).Name(name);
    if (auto* gl = g.object()->GetComponent<ui::GridLayoutGroup>()) {
      gl->constraint = ui::GridConstraint::FixedColumnCount;
      gl->constraintCount = 1;
      p->RowGrids.emplace_back(gl);
    }
    return g;
  };
  kit::GroupElement rows_parent = rows_grid("PaidOffers");
  // Captures `rows_parent` by reference, so the same lambda fills the paid offers' grid first and
  // the chest offers' grid once `rows_parent` is reassigned. Each row also enters Offers, through
  // which Refresh prices it.
  auto add = [&](const std::string& product, const std::string& title, const std::string& desc, Color accent) {
    OfferElementUI* el = OfferRow(rows_parent, product, title, desc, accent, &row);
    p->Offers.emplace_back(el);
    return el;
  };
  add(ProductGrants::kLifetimeBoost, Loc::Get("UI.Store.LifetimeBoostTitle", "X2"),
      Loc::Get("UI.Store.LifetimeBoostDescription", "x2.0"), pal.credits);
  p->LifetimeRow = row;
  p->NoAdsOffer = add(NoAdsPricing::ProductId(), Loc::Get("UI.Store.NoAdsTitle"), Loc::Get("UI.Store.NoAdsDescription", "x2.0"),
                      pal.action);
  p->NoAdsRow = row;
  add(ProductGrants::kStarterPack, Loc::Get("UI.Store.StarterPackTitle"), Loc::Get("UI.Store.PrestigePackDescription", "x2.0"),
      pal.gems);
  p->StarterRow = row;
  add(ProductGrants::kEpicPack, Loc::Get("UI.Store.EpicPackTitle"), Loc::Get("UI.Store.PrestigePackDescription", "x3.0"),
      pal.gems);
  p->EpicRow = row;
  // The shelves are built into their places; each keeps to the page's looks through its parts.
  auto shelves_at = [&](StoreShelfPlace place, kit::Parent parent) {
    // `add_offer` refers to a local lambda of Build, so a shelf may call it only while it is being
    // built. `ribbon` and `relayout` hold the page itself and stay usable as long as the page
    // lives.
    StoreShelfParts parts;
    parts.parent = parent;
    if (place == StoreShelfPlace::PaidOffers)
      parts.add_offer = [&add](const std::string& product, const std::string& title, const std::string& desc, Color accent) {
        return add(product, title, desc, accent);
      };
    parts.ribbon = [p](kit::Parent at, const char* key) { Ribbon(p, at, key); };
    parts.relayout = [p] { p->SizeRowGrids(); };
    // A shelf may return no view; it is then left out of Shelves and gets neither Init nor
    // Refresh.
    for (const StoreShelf* shelf : StoreShelves::At(place))
      if (std::unique_ptr<StoreShelfView> view = shelf->build(parts)) p->Shelves.push_back(std::move(view));
  };
  // Must come before `rows_parent` moves on to the chest offers, or the shelves' paid rows would
  // land in that grid.
  shelves_at(StoreShelfPlace::PaidOffers, rows_parent);
  kit::LabelElement hint = kit::Label(content, "", kit::TextStyle::Small).Name("MultiplicativeHint");
  hint.Preferred(-1, 40).Align(ui::HAlign::Center).Color(pal.text_muted);
  if (ui::Label* l = hint.label()) Loc::Set(*l, "UI.Store.MultiplicativeHint");
  p->MultiplicativeHint = hint.object();

  // Chest offers.
  Ribbon(p, content, "UI.Store.ChestOffersRibbon");
  rows_parent = rows_grid("ChestOffers");
  const ProductAmounts amounts;
  add(ProductGrants::kSmallChestOffer, Loc::Get("UI.Store.SmallChestOfferTitle"),
      Loc::Get("UI.Store.SmallChestOfferContents", fmt::Format(amounts.small_chest_offer_gems, "N0"), amounts.small_chest_offer_small),
      pal.credits);
  add(ProductGrants::kLargeChestOffer, Loc::Get("UI.Store.LargeChestOfferTitle"),
      Loc::Get("UI.Store.ChestOfferContents", fmt::Format(amounts.large_chest_offer_gems, "N0"), amounts.large_chest_offer_small,
               amounts.large_chest_offer_large),
      pal.credits);
  // The tournament's offer and its tiers, while its window is open (Refresh).
  const auto& first = amounts.tournament[0];
  add(OfferKinds::ProductIdFor(OfferPopupKind::TournamentOffer), Loc::Get("UI.Store.TournamentChestOfferTitle"),
      Loc::Get("UI.Store.TournamentOfferContents", fmt::Format(first.gems, "N0"), first.large, first.tournament), pal.warning);
  p->TournamentOfferRow = row;
  // The description is left empty because it depends on the player's items; RefreshTournamentRows
  // writes it whenever the row is shown. The kind is kept with the row to tell the tiers apart
  // there.
  for (OfferPopupKind kind : {OfferPopupKind::TournamentOffer2, OfferPopupKind::TournamentOffer3}) {
    OfferElementUI* el = add(OfferKinds::ProductIdFor(kind), Loc::Get(OfferKinds::TitleKey(kind)), "", pal.warning);
    p->TierRows.push_back({kind, Ref<OfferElementUI>(el)});
  }

  // Chests bought with gems; the Small one is free once a day.
  Ribbon(p, content, "UI.Store.ChestsRibbon");
  kit::LabelElement cdesc = kit::Label(content, "", kit::TextStyle::Small).Name("ChestsDescription");
  cdesc.Preferred(-1, 40).Align(ui::HAlign::Left).Color(pal.text_muted);
  if (ui::Label* l = cdesc.label()) Loc::Set(*l, "UI.Store.ChestsDescription");
  kit::GroupElement chests = kit::Row(content, sp.s).Name("Chests");
  chests.Preferred(-1, 224).ControlSize(true, true).Expand(true, true);
  for (ChestType type : StoreChests::kKinds) {
    kit::ImageElement card = kit::Card(chests, "Chest");
    kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
    // With the anchors spread over the card's width, the width given is relative to the card: -2 *
    // s leaves a margin of s on both sides.
    name.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.s, 48).Pos(0, -sp.s).Align(ui::HAlign::Center).Color(pal.action);
    name.Wrap(false).AutoSize();  // one line, shrunk on a narrow card
    if (ui::Label* l = name.label()) Loc::SetText(*l, Loc::ChestName(type));
    kit::LabelElement count = kit::Label(card, "", kit::TextStyle::Small).Name("Items");
    // The offset of 52 clears the name above: its height of 48 and a gap of 4.
    count.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.s, 40).Pos(0, -sp.s - 52).Align(ui::HAlign::Center);
    count.Color(pal.text_muted);
    kit::ButtonElement buy = kit::Button(card, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Buy");
    buy.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.s, sp.button_height).Pos(0, sp.s);
    Ref<GameObject> badge;
    // Only the Small chest can show a badge; for the other kinds the reference stays empty and
    // RefreshChests passes over it.
    if (type == ChestType::Small) {
      kit::ImageElement dot = kit::Image(card, th.KnobSprite(), pal.warning, "Badge").Anchor({1, 1}).Size(26, 26).Pos(-10, -10);
      dot.Active(false);
      badge = dot.object();
    }
    p->Chests.push_back({type, buy.button(), buy.caption(), count.label(), badge});
  }

  // Boosters bought with gems.
  Ribbon(p, content, "UI.Store.BoostersRibbon");
  kit::LabelElement bdesc = kit::Label(content, "", kit::TextStyle::Small).Name("BoostersDescription");
  bdesc.Preferred(-1, 40).Align(ui::HAlign::Left).Color(pal.text_muted);
  if (ui::Label* l = bdesc.label()) Loc::Set(*l, "UI.Store.BoostersDescription");
  kit::GroupElement boosters = kit::Row(content, sp.s).Name("Boosters");
  boosters.Preferred(-1, 224).ControlSize(true, true).Expand(true, true);
  // The view keeps the address of `b` for refreshes, clicks and the countdown, so a booster passed
  // here must outlive the page, as the StoreShop constants do.
  auto booster = [&](const ShopBooster& b, BoosterView& v) {
    kit::ImageElement card = kit::Card(boosters, "Booster");
    kit::LabelElement title = kit::Label(card, "", kit::TextStyle::Body).Name("Title");
    title.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.s, 84).Pos(0, -sp.s).Align(ui::HAlign::Center).Wrap();
    title.Color(pal.credits);
    if (ui::Label* l = title.label())
      Loc::Set(*l, "UI.Store.CrBoostTitle", "x" + fmt::Format(b.multiplier, "0.0"), KeptTogether(Loc::Duration(b.seconds, 2, false, false)));
    kit::ButtonElement buy = kit::Button(card, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Buy");
    buy.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.s, sp.button_height).Pos(0, sp.s);
    // Takes the same place as the buy button; RefreshBooster shows one or the other, depending on
    // whether the booster is running.
    kit::LabelElement time = kit::Label(card, "", kit::TextStyle::Number).Name("TimeLeft");
    time.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.s, sp.button_height).Pos(0, sp.s);
    time.Align(ui::HAlign::Center).Color(pal.success);
    time.Active(false);
    v.booster = &b;
    v.Button = buy.button();
    v.CostText = buy.caption();
    v.DurationText = time.label();
  };
  booster(StoreShop::Boost2, p->Boost2);
  booster(StoreShop::Boost5, p->Boost5);

  shelves_at(StoreShelfPlace::AfterBoosters, content);

  // Gem packs.
  Ribbon(p, content, "UI.Store.GemsRibbon");
  kit::GroupElement grid = kit::Grid(content, {196, 216}, {sp.s, sp.s}).Name("GemPacks");
  // Height of two rows with one gap, for the tall layout; SizeRowGrids replaces it when it sizes
  // the grids.
  grid.Preferred(-1, 2 * 216 + sp.s);
  if (auto* g = grid.object()->GetComponent<ui::GridLayoutGroup>()) {
    // Two rows of three on a tall page, one row of six on a wide one (Relayout).
    g->constraint = ui::GridConstraint::FixedColumnCount;
    g->constraintCount = 3;
    g->SetDirty();
    p->GemGrid = g;
  }
  // The count of six is also built into the height above and into the line count in SizeRowGrids,
  // so all three have to change together.
  for (int i = 0; i < 6; ++i) {
    kit::ImageElement card = kit::Card(grid, "GemPack");
    // These cards are put together here instead of through BuildRow, so the offer component is
    // added by hand and given its price label and button. Being in Offers, they are priced by the
    // same loop as the paid rows.
    auto* el = card.object()->AddComponent<OfferElementUI>();
    kit::ImageElement icon = kit::Icon(card, kIconGem, 56).Anchor({0.5f, 1}).Pivot({0.5f, 1}).Pos(0, -sp.s);
    icon.Color(pal.gems);
    kit::LabelElement amount = kit::Label(card, fmt::Format(amounts.gems[i], "N0"), kit::TextStyle::Number).Name("Amount");
    amount.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-sp.s, 40).Pos(0, -(sp.s + 72)).Align(ui::HAlign::Center).Color(pal.gems);
    kit::ButtonElement buy = kit::Button(card, "", kit::Accent::Gems).Name("Buy");
    buy.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.xs, 72).Pos(0, sp.xs);
    if (ui::Label* c = buy.caption()) kit::LabelElement(c->gameObject()).Wrap(false).AutoSize();
    el->PriceText = buy.caption();
    el->BuyButton = buy.button();
    el->BindProduct(StoreShop::kGemPacks[i]);
    p->Offers.emplace_back(el);
  }

  // Satellite currency packs, once the satellites are unlocked.
  {
    // The ribbon and the cards share one parent, so a single SetActive on SatelliteRoot shows or
    // hides the whole section.
    kit::GroupElement sats = kit::Column(content, sp.s).Name("SatellitePacks");
    sats.ControlSize(true, true).Expand(true, false).FitContent(false, true);
    p->SatelliteRoot = sats.object();
    Ribbon(p, sats, "UI.Store.SatellitePacksRibbon");
    kit::GroupElement row = kit::Row(sats, sp.s).Name("Packs");
    row.Preferred(-1, 216).ControlSize(true, true).Expand(true, true);
    static constexpr const char* kNames[3] = {"UI.Store.SatellitePackSmall", "UI.Store.SatellitePackMedium",
                                              "UI.Store.SatellitePackLarge"};
    for (int i = 0; i < 3; ++i) {
      kit::ImageElement card = kit::Card(row, "SatellitePack");
      auto* el = card.object()->AddComponent<OfferElementUI>();
      kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Small).Name("Name");
      name.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.s, 40).Pos(0, -sp.s).Align(ui::HAlign::Center);
      name.Color(pal.text_muted);
      if (ui::Label* l = name.label()) Loc::Set(*l, kNames[i]);
      // Read once, while the page is built; a refresh does not write the amount again.
      const std::int32_t amount = satellites::SatelliteSystem::PackCurrency(StoreShop::kSatellitePacks[i]);
      kit::LabelElement value = kit::Label(card, kit::SpriteTag(kIconSatelliteCurrency) + " " + fmt::Format(amount, "N0"),
                                           kit::TextStyle::Number).Name("Amount");
      value.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-sp.s, 48).Pos(0, -(sp.s + 52)).Align(ui::HAlign::Center);
      value.Color(pal.action);
      kit::ButtonElement buy = kit::Button(card, "", kit::Accent::Gems).Name("Buy");
      buy.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.xs, 72).Pos(0, sp.xs);
      if (ui::Label* c = buy.caption()) kit::LabelElement(c->gameObject()).Wrap(false).AutoSize();
      el->NameText = name.label();
      el->PriceText = buy.caption();
      el->BuyButton = buy.button();
      el->BindProduct(StoreShop::kSatellitePacks[i]);
      p->Offers.emplace_back(el);
    }
  }
  return page.object();
}

// Runs once: a second call returns at the guard, which keeps the signals from being connected
// twice. It ends with a first Refresh, so the page is filled in even before it is shown.
void StoreTabPage::Init(GameController*) {
  if (inited_) return;
  inited_ = true;
  for (BoosterView* v : {&Boost2, &Boost5}) {
    if (!v->Button) continue;
    const ShopBooster* b = v->booster;
    kit::Rebind(v->Button->onClick, this, [this, b] { OnBoosterClicked(*b); });
    // Taps on a button that is disabled for want of gems are heard separately and reported as a
    // shortfall together with the booster's price.
    if (auto* tap = gameui::DisabledButtonTap::On(v->Button.get()))
      subs_.emplace_back(tap->Tapped.Connect(this, [b] { StoreShop::ReportShortfall(StoreShop::kBoosterSink, b->gem_price); }));
  }
  for (ChestView& c : Chests) {
    if (!c.Button) continue;
    // Copied, so that the handlers below hold the kind itself and not a reference into Chests.
    const ChestType type = c.type;
    kit::Rebind(c.Button->onClick, this, [this, type] { OnChestClicked(type); });
    if (auto* tap = gameui::DisabledButtonTap::On(c.Button.get()))
      subs_.emplace_back(tap->Tapped.Connect(this, [type] { StoreChests::ReportShortfall(type); }));
    // "x3 items": the count the chest configuration gives.
    if (c.CountText) {
      // The item count is written only here; RefreshChests later updates the badge, the button and
      // the price. The count is hidden for a chest that is not available.
      const ShopChestState st = StoreChests::State(type);
      Loc::Set(*c.CountText, "UI.Store.ChestItems", "x" + std::to_string(st.item_count));
      c.CountText->gameObject()->SetActive(st.available);
    }
  }
  auto refresh = [this] { Refresh(); };
  subs_.emplace_back(items::DailyFreeChest::Changed.Connect(this, refresh));
  subs_.emplace_back(satellites::SatelliteSystem::Changed.Connect(this, [this] {
    // The section follows the unlock; the page's other rows do not depend on the satellites.
    if (SatelliteRoot && SatelliteRoot->activeSelf() != StoreShop::SatellitePacksVisible()) Refresh();
  }));
  subs_.emplace_back(PlayerData::GemsChanged.Connect(this, [refresh](std::int64_t) { refresh(); }));
  subs_.emplace_back(PlayerData::BoostChanged.Connect(this, refresh));
  subs_.emplace_back(PlayerData::PrestigeBoostChanged.Connect(this, refresh));
  subs_.emplace_back(StoreFront::ProductsReady.Connect(this, refresh));
  subs_.emplace_back(PurchaseController::PurchaseSuccessful.Connect(this, [refresh](std::string) { refresh(); }));
  subs_.emplace_back(NoAdsPricing::Changed.Connect(this, refresh));
  subs_.emplace_back(PlayerData::TournamentOfferClimbChanged.Connect(this, refresh));
  // The shelves are set up before the first Refresh, which already calls into each of them.
  for (const std::unique_ptr<StoreShelfView>& shelf : Shelves) shelf->Init();
  Refresh();
}

// The flag is set first because Refresh passes it on with the no-ads price. The refresh also
// catches up on time that ran while the page was hidden, when Update leaves the countdowns and the
// tournament's window alone.
void StoreTabPage::OnPageShown() {
  shown_ = true;
  Refresh();
}

void StoreTabPage::OnPageHidden() { shown_ = false; }

// Only stores the position, as the list may have no size yet; Update applies it once. A negative
// value means that nothing is waiting.
void StoreTabPage::ScrollTo(float normalized) { pending_scroll_ = normalized; }

// The subscriptions go first, so that no signal can start a refresh while the shelves are being
// destroyed.
void StoreTabPage::OnDestroy() {
  subs_.clear();
  Shelves.clear();
}

// Rewrites everything that can change, and may be called at any time after Build. The order
// matters at the end: rows are shown or hidden first, then the shelves do the same with theirs,
// and only then are the grids sized, since they count their active rows.
void StoreTabPage::Refresh() {
  RefreshChests();
  RefreshBooster(Boost2);
  RefreshBooster(Boost5);
  RefreshTournamentRows();
  // The no-ads product follows the player's price band.
  if (NoAdsOffer && NoAdsOffer->ProductId() != NoAdsPricing::ProductId()) NoAdsOffer->BindProduct(NoAdsPricing::ProductId());
  bool any_priced = false;
  for (auto& o : Offers) {
    if (!o) continue;
    // Called on a line of its own and not inside the `||`, which would skip the remaining offers
    // after the first one with a price.
    const bool priced = o->RefreshPrice();
    any_priced = any_priced || priced;
    if (o == NoAdsOffer) StoreShop::NoAdsPriceWritten(shown_, priced);
  }
  // The notice should be the opposite of `any_priced`, so equal values mean that it is in the
  // wrong state and has to be switched.
  if (ClosedNotice && ClosedNotice->activeSelf() == any_priced) ClosedNotice->SetActive(!any_priced);
  const StoreShop::Rows rows = StoreShop::VisibleRows();
  if (LifetimeRow) LifetimeRow->SetActive(rows.lifetime);
  if (NoAdsRow) NoAdsRow->SetActive(rows.no_ads);
  if (StarterRow) StarterRow->SetActive(rows.starter);
  if (EpicRow) EpicRow->SetActive(rows.epic);
  if (MultiplicativeHint) MultiplicativeHint->SetActive(rows.multiplicative_hint);
  const bool satellites = StoreShop::SatellitePacksVisible();
  if (SatelliteRoot && SatelliteRoot->activeSelf() != satellites) SatelliteRoot->SetActive(satellites);
  for (const std::unique_ptr<StoreShelfView>& shelf : Shelves) shelf->Refresh();
  SizeRowGrids();
}

// Judges the page's own rectangle, not the screen: 1600 by 1000 is wide, while 1500 by 1000 is
// exactly at the limit and still counts as tall. Before the page has a size this gives false.
bool StoreTabPage::Wide() const {
  auto* r = gameObject()->GetComponent<ui::RectTransform>();
  return r && r->rect().width > r->rect().height * 1.5f;
}

// Only the upper and lower margins shrink on a wide page; the sides keep theirs. The far corner's
// offsets are negative because they point inwards from the parent's edge.
void StoreTabPage::ApplyMargins(bool wide) {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  const float y = wide ? sp.s : sp.m;
  for (ui::RectTransform* r : {BodyRect.get(), ListRect.get()}) {
    if (!r) continue;
    r->setOffsetMin({sp.m, y});
    r->setOffsetMax({-sp.m, -y});
  }
  for (const Ref<GameObject>& r : Ribbons)
    if (r) kit::Element(r.get()).Preferred(-1, wide ? kWideRibbonHeight : kRibbonHeight);
  if (Cue) Cue->Height = wide ? kWideCueHeight : 56;
}

// Fits the grids to the page's shape and to the rows now showing: columns, cell size and a
// preferred height that makes the list reserve the right room. Call it after any change of a row's
// visibility, or the list keeps a gap or cuts rows off.
void StoreTabPage::SizeRowGrids() {
  const bool wide = Wide();
  ApplyMargins(wide);
  const int cols = wide ? kWideOfferColumns : 1;
  const float cell_h = wide ? OfferElementUI::kTileHeight : kOfferRowHeight;
  // Is 0 until the list has been laid out; the cells then keep their earlier size, and Update
  // calls again once the width is known.
  const float width = ContentRect ? ContentRect->rect().width : 0;
  for (const Ref<ui::GridLayoutGroup>& g : RowGrids) {
    if (!g) continue;
    int shown = 0;
    for (int i = 0; i < g->transform()->childCount(); ++i) {
      Transform* child = g->transform()->GetChild(i);
      if (!child) continue;
      // Hidden rows are switched to the right form too, so that one shown later already fits; only
      // active rows count towards the height.
      if (auto* offer = child->gameObject()->GetComponent<OfferElementUI>()) offer->SetTile(wide);
      if (child->gameObject()->activeSelf()) ++shown;
    }
    // Division rounded up: with three columns, 5 rows give (5 + 2) / 3 = 2 lines, and no rows give
    // 2 / 3 = 0.
    const int lines = (shown + cols - 1) / cols;
    g->constraintCount = cols;
    // The gaps are taken off before the width is shared out: 1000 wide with three columns and gaps
    // of 20 gives (1000 - 40) / 3 = 320 for each cell.
    if (width > 0) g->cellSize = {(width - g->spacing.x * static_cast<float>(cols - 1)) / static_cast<float>(cols), cell_h};
    // Four lines need four cell heights and three gaps. The case of no lines is set to 0 by
    // itself, as the formula would give minus one gap.
    kit::Element(g->gameObject()).Preferred(-1, lines > 0 ? lines * cell_h + (lines - 1) * g->spacing.y : 0);
    g->SetDirty();
  }
  if (GemGrid) {
    const int per_line = Wide() ? 6 : 3;
    GemGrid->constraintCount = per_line;
    // Six packs make two lines of three or one line of six; the cells keep the size they were
    // built with.
    const int lines = 6 / per_line;
    kit::Element(GemGrid->gameObject()).Preferred(-1, lines * GemGrid->cellSize.y + (lines - 1) * GemGrid->spacing.y);
    GemGrid->SetDirty();
  }
}

// Asks for each chest's state afresh, so the day's free chest, the price and the player's gems are
// taken together. The button works only when the chest is both available and affordable, and the
// price is tinted by the same test.
void StoreTabPage::RefreshChests() {
  for (ChestView& c : Chests) {
    const ShopChestState st = StoreChests::State(c.type);
    if (c.Badge) c.Badge->SetActive(st.free);
    if (c.Button) c.Button->setInteractable(st.available && st.affordable);
    if (!c.CostText) continue;
    Loc::SetText(*c.CostText, st.free ? Loc::Get("Common.FreeBadge") : GemCost(st.price));
    gameui::CostTextTint::Apply(c.CostText.get(), st.available && st.affordable);
  }
}

// Only a lack of gems is told to the player. The refresh follows whatever the result, since a
// purchase may have used up the free chest or changed what is affordable.
void StoreTabPage::OnChestClicked(ChestType type) {
  if (StoreChests::BuyChest(type) == StoreChests::Buy::NotEnoughGems)
    if (auto* popups = gameui::GamePopupController::Instance()) popups->ShowWarning(Loc::Get("Messages.NotEnoughGems"));
  Refresh();
}

// Stores the rows it has shown in `tournament_rows_`, which Update compares with the current ones
// to notice a change. It does not size the grids; both Refresh and Update do that after calling
// it.
void StoreTabPage::RefreshTournamentRows() {
  tournament_rows_ = StoreShop::VisibleTournamentRows();
  if (TournamentOfferRow) TournamentOfferRow->SetActive(tournament_rows_.offer);
  for (TierRowView& t : TierRows) {
    if (!t.Offer) continue;
    // Every kind other than the second tier is taken for the third. Build adds just these two, so
    // a further tier would need a case of its own here.
    const bool shown = t.kind == OfferPopupKind::TournamentOffer2 ? tournament_rows_.tier2 : tournament_rows_.tier3;
    t.Offer->gameObject()->SetActive(shown);
    // The guarantee follows the player's Ultimate items (any Ultimate once every one is owned).
    if (shown && t.Offer->DescriptionText) {
      // The wording is chosen by comparing with the key used for the guarantee, so this literal
      // has to change along with that key.
      const bool any = OfferKinds::TournamentGuaranteeKey() == "Popups.Offer.TournamentOffer.GuaranteeAny";
      Loc::Set(*t.Offer->DescriptionText, any ? "UI.Store.TournamentTierGuaranteeAny" : "UI.Store.TournamentTierGuarantee",
               "x" + std::to_string(OfferKinds::TournamentChestCount(t.kind)));
    }
  }
}

// A booster with time left shows its countdown in place of the button; one without shows the
// button, enabled when the gems reach the price, an exact match included.
void StoreTabPage::RefreshBooster(BoosterView& v) {
  if (!v.booster) return;
  const float r = StoreShop::SecondsLeft(*v.booster);
  if (v.Button) {
    v.Button->gameObject()->SetActive(r <= 0);
    const bool affordable = PlayerData::Gems() >= v.booster->gem_price;
    v.Button->setInteractable(affordable);
    if (v.CostText) {
      Loc::SetText(*v.CostText, GemCost(v.booster->gem_price));
      gameui::CostTextTint::Apply(v.CostText.get(), affordable);
    }
  }
  if (v.DurationText) {
    v.DurationText->gameObject()->SetActive(r > 0);
    if (r > 0) Loc::SetText(*v.DurationText, kit::SpriteTag(kIconClock) + " " + GameUtilities::FormatBoostTime(r));
  }
}

void StoreTabPage::Update() {
  // The list is laid out before the tab bar gives the page its size; it is laid out again once
  // the page's width is known (and whenever it changes, as on a turned screen).
  if (auto* r = gameObject()->GetComponent<ui::RectTransform>(); r && ContentRect && r->rect().width != laid_out_width_) {
    laid_out_width_ = r->rect().width;
    // Two passes are needed: the first gives the content its width, from which SizeRowGrids works
    // out cells and heights, and the second places the sections by those new heights.
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(ContentRect.get());
    // The grids' cells follow the content's width, known only now.
    SizeRowGrids();
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(ContentRect.get());
  }
  // Waits for a real width, because a position set on an unsized list would be lost in the layout.
  // It is then reset, so that later frames leave the player's own scrolling alone.
  if (pending_scroll_ >= 0 && laid_out_width_ > 0 && List) {
    List->setVerticalNormalizedPosition(pending_scroll_);
    pending_scroll_ = -1;
  }
  // Layout and scrolling above also run on a hidden page; the checks below are only worth their
  // cost while it is seen.
  if (!shown_) return;
  // The tournament's window opens and closes with time alone.
  if (Time::unscaledTime() >= next_window_check_) {
    // Unscaled time keeps the check going about once a second even when the game's time is slowed
    // or stopped.
    next_window_check_ = Time::unscaledTime() + 1.0f;
    const StoreShop::TournamentRows rows = StoreShop::VisibleTournamentRows();
    // The rows are touched only when one of the three has changed, which spares the page a new
    // layout every second.
    if (rows.offer != tournament_rows_.offer || rows.tier2 != tournament_rows_.tier2 || rows.tier3 != tournament_rows_.tier3) {
      RefreshTournamentRows();
      SizeRowGrids();
    }
  }
  // Collected over both boosters, so that one Refresh serves them even when they end together.
  // That Refresh hides the finished countdown, and the test for an active label then skips it on
  // later frames.
  bool ran_out = false;
  for (BoosterView* v : {&Boost2, &Boost5}) {
    if (!v->booster || !v->DurationText || !v->DurationText->gameObject()->activeSelf()) continue;
    const float r = StoreShop::SecondsLeft(*v->booster);
    if (r <= 0) {
      ran_out = true;
      continue;
    }
    const std::string text = kit::SpriteTag(kIconClock) + " " + GameUtilities::FormatBoostTime(r);
    // The text is built every frame but set only when it differs, so the label is not rewritten
    // while the shown time stands still.
    if (v->DurationText->text() != text) Loc::SetText(*v->DurationText, text);
  }
  if (ran_out) Refresh();
}

// Warns only when gems are lacking; a purchase and a booster that is already running both pass
// without a message. The refresh then swaps the button for the countdown or updates what is
// affordable.
void StoreTabPage::OnBoosterClicked(const ShopBooster& b) {
  switch (StoreShop::BuyBooster(b)) {
    case StoreShop::Buy::NotEnoughGems:
      if (auto* popups = gameui::GamePopupController::Instance()) popups->ShowWarning(Loc::Get("Messages.NotEnoughGems"));
      break;
    case StoreShop::Buy::Bought:
    case StoreShop::Buy::AlreadyRunning: break;
  }
  Refresh();
}

void InstallStoreScreens(std::vector<gameui::TabData>& tabs) {
  // The tab gets a function that builds the page, not a finished page, so nothing is created here
  // and the theme and language are read when the page is actually built.
  gameui::SetTabPage(tabs, gameui::TabIds::Shop, [] { return StoreTabPage::Build(); });
}

}  // namespace orv::monetisation
