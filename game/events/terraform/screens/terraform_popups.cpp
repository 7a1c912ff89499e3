/*
 * Builds, fills and opens the terraform event's shop, upgrades, station, boost and collector
 * popups. Install sets the one current event, which the popups look up afresh through Event()
 * instead of holding it, so each does nothing when none is set. Signals mark a popup dirty, and
 * Render takes a new snapshot from TerraformScreenModels, draws it and in most popups keeps it in
 * shown_ for later taps. Taps go to the economy or the store. EachTemplate feeds both installers,
 * and OpenAlone guards the openers that may not stack.
 */
#include "game/events/terraform/screens/terraform_popups.h"

#include "engine/core/time.h"
#include "game/analytics/analytics_events.h"
#include "game/events/terraform/terraform_ads.h"
#include "game/localization/localization.h"
#include "game/monetisation/views/ad_info_popup.h"
#include "game/monetisation/views/offer_element_ui.h"
#include "game/seams/store_hooks.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/disabled_button_tap.h"
#include "game/ui/widgets/flying_icon_animator.h"

namespace orv::events {
namespace {

constexpr gameui::PopupTraits kShown{.order = gameui::InitOrder::ShowFirst};
// Not owned. The event must stay alive from Install until Uninstall clears this pointer, because
// every popup reaches the event through it.
TerraformEvent* current = nullptr;

gameui::GamePopupController* Popups() { return gameui::GamePopupController::Instance(); }

void Tell(const std::string& text) {
  // An empty text shows nothing, which is how the reason callbacks below say there is nothing to
  // explain.
  if (gameui::GamePopupController* p = Popups(); p && !text.empty()) p->ShowWarning(text);
}

constexpr const char* kGemCurrency = "terraform_gem";

// A tap on an off buy button the Terra Gem balance did not cover ("currency_short"; nothing is
// sent when it did).
void Short(TerraformEvent& e, const char* sink, std::int64_t cost) {
  AnalyticsEvents::CurrencyShort(kGemCurrency, sink, cost, e.economy().Gems());
}

}  // namespace

const gameui::PopupKind TerraformPopups::Shop{"TerraformShopPopup", kShown};
const gameui::PopupKind TerraformPopups::Upgrades{"TerraformUpgradesPopup", kShown};
const gameui::PopupKind TerraformPopups::GeneratorInfo{"TerraformGeneratorInfoPopup", kShown};
const gameui::PopupKind TerraformPopups::BoostInfo{"TerraformBoostInfoPopup", kShown};
const gameui::PopupKind TerraformPopups::Collector{"TerraformCollectorPopup", kShown};

// --- base ---

kit::ImageElement TerraformPopup::Frame(TerraformPopup* popup, GameObject* root, Vec2 size, const char* title) {
  kit::ImageElement panel = popup->BuildFrame(root, size, false);
  if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
  // The title must not be null. An empty one leaves the title unset for popups that write it in
  // Render, as the station popup does.
  if (*title) popup->SetTitle(title);
  return panel;
}

TerraformEvent* TerraformPopup::Event() { return TerraformPopups::Event(); }

void TerraformPopup::Subscribe() {
  TerraformEvent* e = Event();
  if (!e) return;
  auto mark = [this] { MarkDirty(); };
  TerraformEconomy& eco = e->economy();
  // The store's ProductsReady is in the list because prices can arrive after the popup is open;
  // without it the cards would keep their old price text.
  for (Signal<>* s : std::initializer_list<Signal<>*>{&eco.Changed, &eco.GeneratorsChanged, &eco.GemsChanged, &eco.UpgradesChanged, &eco.BoostsChanged,
                      &eco.AdBoostChanged, &eco.CollectorChanged, &eco.MultiplierChanged, &e->shop().Changed,
                      &e->events().StateChanged, &StoreFront::ProductsReady})
    Watch(s->Connect(this, mark));
}

std::optional<std::int64_t> TerraformPopup::NowSeconds() const {
  TerraformEvent* e = Event();
  if (!e) return std::nullopt;
  // The event system's clock is used, not the device's; without an event there is no time to give.
  return e->system().Now();
}

void TerraformPopup::ShowProductCard(std::size_t i, const TerraformProductCard& c) {
  if (i >= Cards.size()) return;
  // Details move up when there is no description. With both texts, the description fills the main
  // line and the details the line below; with details alone they take the main line and the other
  // stays blank. An owned product shows the active text there in either case.
  ShowCard(i, c.name, c.description.empty() ? c.details : c.description,
           c.owned ? Loc::Get("Common.Active") : (c.description.empty() ? std::string() : c.details), "-", c.buyable);
  // Has to follow ShowCard, which has just written the "-" placeholder that the real price
  // replaces.
  if (ui::Label* price = Cards[i].ButtonText.get()) monetisation::OfferElementUI::SetPrice(*price, c.product);
  if (ui::Button* b = Cards[i].Button.get()) b->gameObject()->SetActive(!c.owned);
}

// The reason is worked out at the tap, not when it is registered, so it reflects the state of that
// moment. The callback may also report analytics, as the shop and the upgrades do.
void TerraformPopup::TellWhyOff(std::size_t i, std::function<std::string()> reason) {
  if (i >= Cards.size()) return;
  if (gameui::DisabledButtonTap* tap = gameui::DisabledButtonTap::On(Cards[i].Button.get()))
    Watch(tap->Tapped.Connect(this, [reason = std::move(reason)] { Tell(reason()); }));
}

// --- shop ---

Template TerraformShopPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("TerraformShopPopup");
    auto* popup = root->AddComponent<TerraformShopPopup>();
    // The same sum of title, gaps and description line is used for the panel height here and for
    // the top of the cards below; change them together or the list no longer fits its panel.
    kit::ImageElement panel = popup->BuildFrame(root, {620, CardListPanelHeight(72 + sp.l + 40 + sp.m, kCards)}, false);
    popup->SetTitle("Events.Terraform.Shop.Title");
    if (ui::Label* l = popup->TimerText.get()) Loc::Set(*l, "Events.Terraform.Shop.Description");
    // The label now holds the shop's description; dropping the reference keeps timer updates made
    // through TimerText from overwriting it.
    popup->TimerText = Ref<ui::Label>();
    popup->BuildCards(panel, 72 + sp.l + 40 + sp.m, sp.l, kCards, kListCardHeight, true, kit::Accent::Gems);
    // The cards scroll: a short screen shows fewer of them rather than smaller ones.
    popup->shortest_panel = 72 + sp.l + 40 + sp.m + 2 * kListCardHeight + sp.s + sp.l;
    // The time left on a running boost changes with the clock and not with a signal, so this popup
    // also needs a refresh each second.
    popup->per_second_ = true;
    return root;
  };
}

void TerraformShopPopup::Init(Action on_complete) {
  TerraformPopup::Init(std::move(on_complete));
  for (std::size_t i = 0; i < Cards.size(); ++i) {
    TellWhyOff(i, [this, i] {
      // Card order is fixed: 0 and 1 are bundles, 2 to 4 packs, 5 and 6 boosts. Card 6 therefore
      // reads boosts[1], the x5 one. Render and OnBuyClicked use the same layout, so a new card
      // has to be added in all three.
      if (i < 2) return shown_.bundles[i].disabled_reason;
      if (i < 5) return shown_.packs[i - 2].disabled_reason;
      const bool x5 = i == 6;
      TerraformEvent* e = Event();
      // Reported only when the boost could be used now and is not running, which leaves the
      // balance as the reason for the refusal.
      if (e && e->economy().CanUseBoostNow() && !e->economy().BoostActive(x5))
        Short(*e, x5 ? "boost_x5" : "boost_x2", e->economy().BoostCost(x5));
      return shown_.boosts[i - 5].disabled_reason;
    });
    if (ui::Button* b = Cards[i].Button.get()) kit::Rebind(b->onClick, this, [this, i] { OnBuyClicked(i); });
  }
}

void TerraformShopPopup::Render() {
  TerraformEvent* e = Event();
  if (!e) return;
  // Kept as a member because later taps read the product and the reason from it, so they act on
  // what the player was shown.
  shown_ = TerraformScreenModels::Shop(*e);
  for (std::size_t i = 0; i < 2; ++i) ShowProductCard(i, shown_.bundles[i]);
  for (std::size_t i = 0; i < 3; ++i) ShowProductCard(2 + i, shown_.packs[i]);
  for (std::size_t k = 0; k < 2; ++k) {
    const TerraformBoostCard& b = shown_.boosts[k];
    // A running boost shows its time left in place of the buy button.
    ShowCard(5 + k, b.name, b.description, b.active ? b.status : b.duration, b.active ? std::string() : b.cost, b.buyable);
    // The tint applies only while the button shows a cost; a running boost has none.
    if (5 + k < Cards.size())
      if (ui::Label* cost = Cards[5 + k].ButtonText.get(); cost && !b.active) gameui::CostTextTint::Apply(cost, b.affordable);
  }
}

// Cards 0 to 4 go to the store, cards 5 and 6 spend Terra Gems.
void TerraformShopPopup::OnBuyClicked(std::size_t card) {
  TerraformEvent* e = Event();
  if (!e || card >= static_cast<std::size_t>(kCards)) return;
  if (card < 5) {
    const TerraformProductCard& c = card < 2 ? shown_.bundles[card] : shown_.packs[card - 2];
    if (c.buyable) monetisation::OfferElementUI::Buy(c.product);
    return;
  }
  const bool x5 = card == 6;
  TerraformEconomy& eco = e->economy();
  // TryUseBoost does the spending and reports failure without a cause, so the cause is narrowed
  // down here: if the boost is usable and not already active, gems were missing. Other refusals
  // stay silent, and Render then shows the state as it is.
  if (!eco.TryUseBoost(x5) && eco.CanUseBoostNow() && !eco.BoostActive(x5)) Toast("Messages.Terraform.NotEnoughTerraGems");
  Render();
}

// --- upgrades ---

Template TerraformUpgradesPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("TerraformUpgradesPopup");
    auto* popup = root->AddComponent<TerraformUpgradesPopup>();
    constexpr float kCard = kListCardHeight, kBalance = 56;
    // Title bar, gap, balance line and gap: the cards start below this, and both the panel height
    // and the shortest height are built on it.
    const float top = 72 + sp.l + kBalance + sp.s;
    // Tall enough for every upgrade: a screen that has the room shows them all unscrolled.
    kit::ImageElement panel = Frame(popup, root, {620, top + kRows * kCard + (kRows - 1) * sp.s + sp.l}, "Events.Terraform.Upgrades.Title");
    kit::LabelElement balance = kit::Label(panel, "", kit::TextStyle::Number).Name("Balance");
    balance.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, kBalance).Pos(0, -(72 + sp.l));
    balance.Align(ui::HAlign::Center).Color(th.palette.gems).AutoSize();
    popup->BalanceText = balance.label();
    popup->BuildCards(panel, top, sp.l, kRows, kCard, true, kit::Accent::Gems);
    // The least height still shows two whole cards with the gap between them; the rest is reached
    // by scrolling.
    popup->shortest_panel = top + 2 * kCard + sp.s + sp.l;
    return root;
  };
}

void TerraformUpgradesPopup::Init(Action on_complete) {
  TerraformPopup::Init(std::move(on_complete));
  for (std::size_t i = 0; i < Cards.size(); ++i) {
    TellWhyOff(i, [this, i] {
      TerraformEvent* e = Event();
      // There can be more cards than upgrades, so a card's index may lie beyond shown_.
      if (!e || i >= shown_.size()) return std::string();
      const TerraformUpgradeKind kind = shown_[i].kind;
      // A maxed upgrade has no next cost to fall short of, so nothing is reported for it.
      if (!e->economy().UpgradeMaxed(kind)) Short(*e, "upgrade", e->economy().UpgradeNextCost(kind));
      return TerraformScreenModels::UpgradeDisabledReason(*e, kind);
    });
    if (ui::Button* b = Cards[i].Button.get()) kit::Rebind(b->onClick, this, [this, i] { OnUpgradeClicked(i); });
  }
}

void TerraformUpgradesPopup::Render() {
  TerraformEvent* e = Event();
  if (!e) return;
  if (ui::Label* l = BalanceText.get()) Loc::SetText(*l, TerraformScreenModels::Gems(e->config(), e->economy().Gems()));
  // Rebuilt on every pass so that shown_[i] stays the upgrade drawn on Cards[i]; the tap handlers
  // rely on that pairing.
  shown_.clear();
  for (TerraformUpgradeKind kind : TerraformScreenModels::UpgradeKinds(*e)) shown_.push_back(TerraformScreenModels::Upgrade(*e, kind));
  for (std::size_t i = 0; i < Cards.size(); ++i) {
    // Cards left over are hidden, so a planet or config with fewer upgrades does not show stale
    // rows.
    if (i >= shown_.size()) {
      if (GameObject* c = Cards[i].Root.get()) c->SetActive(false);
      continue;
    }
    const TerraformUpgradeRowView& r = shown_[i];
    ShowCard(i, r.name + "   " + r.level, r.description, r.effect, r.cost, r.interactable);
    // Apply takes whether the cost is affordable, while the row says whether it should be tinted,
    // hence the negation.
    if (ui::Label* cost = Cards[i].ButtonText.get()) gameui::CostTextTint::Apply(cost, !r.tinted);
  }
}

void TerraformUpgradesPopup::OnUpgradeClicked(std::size_t row) {
  TerraformEvent* e = Event();
  if (!e || row >= shown_.size()) return;
  // Copied by value before anything else runs, because Render clears shown_.
  const TerraformUpgradeKind kind = shown_[row].kind;
  // Success redraws at once. A failure gives the toast only below the top level, where gems are
  // what is missing.
  if (e->economy().TryBuyUpgrade(kind)) Render();
  else if (!e->economy().UpgradeMaxed(kind)) Toast("Messages.Terraform.NotEnoughTerraGems");
}

// --- a station's figures ---

Template TerraformGeneratorInfoPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("TerraformGeneratorInfoPopup");
    auto* popup = root->AddComponent<TerraformGeneratorInfoPopup>();
    constexpr float kDescriptionHeight = 72;
    constexpr int kInfoRows = 9;
    // The empty title is deliberate, as the station's name is known only in Render. Nine rows of
    // 56 take 504 of the height, and BuildTable below must get the same count and row height.
    kit::ImageElement panel = Frame(popup, root, {640, 72 + sp.l + kDescriptionHeight + sp.m + kInfoRows * 56 + sp.l}, "");
    kit::LabelElement desc = kit::Label(panel, "", kit::TextStyle::Small).Name("Description");
    desc.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.xl, kDescriptionHeight).Pos(0, -(72 + sp.l));
    desc.Align(ui::HAlign::Center, ui::VAlign::Top).Wrap();
    popup->DescriptionText = desc.label();
    popup->BuildTable(panel, 72 + sp.l + kDescriptionHeight + sp.m, kInfoRows, 56);
    return root;
  };
}

void TerraformGeneratorInfoPopup::Render() {
  TerraformEvent* e = Event();
  if (!e) return;
  // Set before the empty-rows return, so a station that is not on the current planet is tried
  // again on the next beat and not on every frame.
  next_refresh_ = Time::unscaledTime() + kRefreshSeconds;
  shown_ = TerraformScreenModels::GeneratorInfo(*e, Station);
  // A station outside the current planet keeps what was shown.
  if (shown_.rows.empty()) return;
  if (ui::Label* l = TitleText.get()) Loc::SetText(*l, shown_.title);
  if (ui::Label* l = DescriptionText.get()) Loc::SetText(*l, shown_.description);
  ShowRows(shown_.rows);
}

void TerraformGeneratorInfoPopup::Update() {
  // The figures follow the run on a fixed beat, not on every POP.
  EventPopup::Update();
  // Unscaled time keeps the beat going when game time is slowed or paused. A Render from any other
  // cause also moves the next beat back, so the two do not pile up.
  if (Time::unscaledTime() >= next_refresh_) Render();
}

// --- boosts ---

bool OpenTerraformAdBoost(TerraformEvent& event) {
  // The config holds seconds per ad and the ad popup is given minutes, so 1800 seconds would be
  // passed as 30.
  const auto& c = event.config().data();
  // The grant goes to the event set then: the popup may close after the event's screen is gone.
  return monetisation::AdInfoPopup::Show(
      terraform::kBoostLadder,
      [](float earned) {
        // If no event is set by the time the ad is earned, the grant is dropped.
        if (TerraformEvent* e = TerraformPopups::Event()) e->economy().GrantAdBoost(earned);
      },
      c.AdBoostSpeedMultiplier, c.AdBoostSecondsPerAd / 60);
}

Template TerraformBoostInfoPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("TerraformBoostInfoPopup");
    auto* popup = root->AddComponent<TerraformBoostInfoPopup>();
    constexpr float kRow = 60, kCard = 150;
    const float table_top = 72 + sp.l + sp.m;
    kit::ImageElement panel =
        Frame(popup, root, {620, table_top + kRows * kRow + sp.m + kCard + sp.l}, "Events.Terraform.BoostInfo.Title");
    // The table must be built before Rows.back() is read below, since back() on an empty list is
    // undefined.
    popup->BuildTable(panel, table_top, kRows, kRow);
    // The total stands apart from its factors.
    if (ui::Label* l = popup->Rows.back().Value.get()) l->setColor(th.palette.credits);
    popup->BuildCards(panel, table_top + kRows * kRow + sp.m, sp.l, 1, kCard, false, kit::Accent::Success);
    popup->per_second_ = true;
    return root;
  };
}

void TerraformBoostInfoPopup::Init(Action on_complete) {
  TerraformPopup::Init(std::move(on_complete));
  // Speaks up only when the ad boost is running and can take no more time. In other cases the text
  // is empty and the tap stays silent.
  TellWhyOff(0, [this] { return ad_.running && !ad_.interactable ? Loc::Get("Messages.Terraform.AdBoostFull") : std::string(); });
  if (!Cards.empty())
    if (ui::Button* b = Cards[0].Button.get()) kit::Rebind(b->onClick, this, [this] { OnAdClicked(); });
}

void TerraformBoostInfoPopup::Render() {
  TerraformEvent* e = Event();
  if (!e) return;
  ShowRows(TerraformScreenModels::BoostInfo(*e));
  // Kept for the disabled-tap reason in Init, which runs between renders.
  ad_ = TerraformScreenModels::AdBoost(*e, true);
  ShowCard(0, ad_.title, ad_.added, ad_.running ? ad_.left : std::string(), Loc::Get("Events.Terraform.BoostInfo.Watch"),
           ad_.interactable);
}

// Asks the model again instead of using ad_, because the drawn state may be older than the tap.
// Returns true only if the ad popup was opened.
bool TerraformBoostInfoPopup::OnAdClicked() {
  TerraformEvent* e = Event();
  if (!e || !TerraformScreenModels::AdBoost(*e, true).interactable) return false;
  return OpenTerraformAdBoost(*e);
}

// --- collector ---

Template TerraformCollectorPopup::MakeTemplate() {
  return [] {
    GameObject* root = ui::CreateUiObject("TerraformCollectorPopup");
    auto* popup = root->AddComponent<TerraformCollectorPopup>();
    kit::ImageElement panel = Frame(popup, root, kTallSize, "Events.Terraform.Collector.Title");
    // BuildCollector creates the button, and it is kept here because Init, LayOut, Render and the
    // gem flight all need it.
    popup->CollectButton = popup->BuildCollector(panel, kRows);
    return root;
  };
}

void TerraformCollectorPopup::Init(Action on_complete) {
  if (ui::Button* b = CollectButton.get()) kit::Rebind(b->onClick, this, [this] { OnCollectClicked(); });
  TerraformPopup::Init(std::move(on_complete));
}

void TerraformCollectorPopup::LayOut(bool wide) { LayOutCollector(wide, kTallSize, kWideSize, kRows, CollectButton.get()); }

void TerraformCollectorPopup::Render() {
  TerraformEvent* e = Event();
  if (!e) return;
  shown_ = TerraformScreenModels::Collector(*e);
  ShowRows(shown_.rows);
  if (ui::Button* b = CollectButton.get()) b->setInteractable(shown_.can_collect);
  // One bundle at a time: the first, then the deluxe one.
  const bool offer = shown_.offers.a || shown_.offers.b;
  // Cards[0] is read from here on, so a collector built without a card stops after its table and
  // button are filled.
  if (Cards.empty()) return;
  if (GameObject* card = Cards[0].Root.get()) card->SetActive(offer);
  if (!offer) return;
  // offers.b also picks the bundle: false asks for the first one, true for the deluxe one.
  const TerraformProductCard c = TerraformScreenModels::Bundle(*e, shown_.offers.b);
  ShowProductCard(0, c);
  // Bound again on every render because the offer can change while the popup is open. The card is
  // captured by value, as the local one is gone by the time of the tap.
  if (ui::Button* b = Cards[0].Button.get())
    kit::Rebind(b->onClick, this, [c] {
      if (c.buyable) monetisation::OfferElementUI::Buy(c.product);
    });
}

bool TerraformCollectorPopup::OnCollectClicked() {
  TerraformEvent* e = Event();
  if (!e) return false;
  const std::int64_t paid = e->economy().Collect();
  // Nothing was collected, so there is no flight and no redraw, and the caller learns it from the
  // false.
  if (paid <= 0) return false;
  // The flight is only for show: Collect has already paid, so without the hook or the button's
  // transform the result is the same and still true.
  if (FlyGems)
    if (auto* rt = CollectButton ? CollectButton->GetComponent<ui::RectTransform>() : nullptr)
      FlyGems(paid, widgets::GemFlyFx::ScreenPosOf(rt));
  Render();
  return true;
}

// --- the set ---

namespace {

// The single list of kinds and their templates, used by both installers; a new popup added here is
// installed either way.
template <class Put>
void EachTemplate(Put&& put) {
  put(TerraformPopups::Shop, TerraformShopPopup::MakeTemplate());
  put(TerraformPopups::Upgrades, TerraformUpgradesPopup::MakeTemplate());
  put(TerraformPopups::GeneratorInfo, TerraformGeneratorInfoPopup::MakeTemplate());
  put(TerraformPopups::BoostInfo, TerraformBoostInfoPopup::MakeTemplate());
  put(TerraformPopups::Collector, TerraformCollectorPopup::MakeTemplate());
}

// Refuses while any popup is active, so these openers never stack, and also when no event or
// controller is there.
bool OpenAlone(const gameui::PopupKind& kind) {
  gameui::GamePopupController* p = Popups();
  if (!p || !current || p->ActivePopup()) return false;
  return p->Open(kind, {}, false);
}

}  // namespace

// Installs the templates without setting the current event, so until Install has run the popups
// built from them find no event and draw nothing. The handles go to the caller.
HookHandles TerraformPopups::InstallTemplates(gameui::GamePopupController& popups) {
  HookHandles held;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { held += popups.Install(kind, std::move(templ)); });
  return held;
}

void TerraformPopups::Install(TerraformEvent& event, gameui::GamePopupController* popups) {
  // Set before the controller check, so Event() works even when there is no controller to install
  // into.
  current = &event;
  if (!popups) return;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { popups->InstallKept(kind, std::move(templ)); });
}

// Clears only the pointer; the templates stay installed. From then on the openers return false,
// and a popup still open skips its Render.
void TerraformPopups::Uninstall() { current = nullptr; }

TerraformEvent* TerraformPopups::Event() { return current; }

bool TerraformPopups::OpenShop() { return OpenAlone(Shop); }
bool TerraformPopups::OpenUpgrades() { return OpenAlone(Upgrades); }
bool TerraformPopups::OpenBoostInfo() { return OpenAlone(BoostInfo); }
bool TerraformPopups::OpenCollector() { return OpenAlone(Collector); }

// Unlike the openers above, this does not check for an active popup, so it can open over one. The
// station is handed over unchecked; Render deals with one outside the current planet.
bool TerraformPopups::OpenGeneratorInfo(std::int32_t station) {
  gameui::GamePopupController* p = Popups();
  if (!p || !current) return false;
  return p->Open(GeneratorInfo, {}, false, gameui::HandOver(station));
}

}  // namespace orv::events
