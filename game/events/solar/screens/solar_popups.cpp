/*
 * Supplies the solar event's popups: how they are registered, opened, filled and closed. Each
 * MakeTemplate returns a builder that creates the widgets once, and Render or Init later fills
 * them from view structs that SolarScreenModels computes from the economy. Button handlers act on
 * the view last shown, call into the economy and then redraw, while Subscribe marks a popup dirty
 * when the economy changes elsewhere. The popups find the event through SolarPopup::Solar(), so
 * Install should run before they open unless SolarEventSystem::Instance() can answer. The
 * stop-completed popup also holds the stop's gems until it hides or is destroyed.
 */
#include "game/events/solar/screens/solar_popups.h"

#include "game/events/framework/views/event_hold_button.h"
#include "game/events/solar/screens/solar_stop_icons.h"
#include "game/localization/localization.h"
#include "game/monetisation/views/offer_element_ui.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/disabled_button_tap.h"
#include "game/ui/widgets/flying_icon_animator.h"

namespace orv::events {
namespace {

constexpr gameui::PopupTraits kShown{.order = gameui::InitOrder::ShowFirst};

// One non-owning pointer shared by the whole file: Install sets it, Uninstall clears it and
// SolarPopup::Solar() reads it. Returning a reference lets the same function serve reads and
// writes.
SolarEventSystem*& Remembered() {
  static SolarEventSystem* solar = nullptr;
  return solar;
}

gameui::GamePopupController* Popups() { return gameui::GamePopupController::Instance(); }

// The single list pairing kinds with templates. Both install paths walk it, so a popup added here
// reaches both; one left out is registered by neither.
template <class Put>
void EachTemplate(Put&& put) {
  put(SolarPopups::Shop, SolarShopPopup::MakeTemplate());
  put(SolarPopups::Upgrades, SolarShipUpgradesPopup::MakeTemplate());
  put(SolarPopups::Collector, SolarCollectorPopup::MakeTemplate());
  put(SolarPopups::BoostInfo, SolarBoostInfoPopup::MakeTemplate());
  put(SolarPopups::StopCompleted, SolarStopCompletedPopup::MakeTemplate());
}

// The top of the panel's content under the title and its one line.
float ContentTop() {
  // Used both for the panel's height and for where the cards start, so the two stay in step. With
  // l = 24 and m = 16 it would give 72 + 24 + 40 + 16 = 152.
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  return 72 + sp.l + 40 + sp.m;
}

}  // namespace

// The id string is also the name MakeTemplate gives the popup's root object, here and for the
// kinds below.
const gameui::PopupKind SolarPopups::Shop{"SolarShopPopup", kShown};
// The weapon list's unlock row opens this id when the event's slots are full.
const gameui::PopupKind SolarPopups::Upgrades{"SolarShipUpgradesPopup", kShown};
const gameui::PopupKind SolarPopups::Collector{"SolarCollectorPopup", kShown};
// The HUD's multiplier info opens this id in the solar mode (the registration names it).
const gameui::PopupKind SolarPopups::BoostInfo{"SolarBoostInfoPopup", kShown};
// The id says Planet where the class and the member say Stop, so search for both. This kind has
// its own traits because its opener, unlike the others here, passes on a callback that runs the
// caller's next step.
const gameui::PopupKind SolarPopups::StopCompleted{"SolarPlanetCompletedPopup",
                                                   {.order = gameui::InitOrder::ShowFirst, .completes_when_missing = true}};

// Registers the templates without touching the remembered system, so Solar() keeps answering as
// before. The caller holds the returned handles, which govern how long the registrations last.
HookHandles SolarPopups::InstallTemplates(gameui::GamePopupController& popups) {
  HookHandles held;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { held += popups.Install(kind, std::move(templ)); });
  return held;
}

// The system is remembered before the controller is checked, so Solar() works even without any
// popups. The pointer is raw: call Uninstall before the system goes away.
void SolarPopups::Install(SolarEventSystem& solar, gameui::GamePopupController* popups) {
  Remembered() = &solar;
  if (!popups) return;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { popups->InstallKept(kind, std::move(templ)); });
}

// Forgets the system but removes no templates. Afterwards Solar() falls back on the global
// instance.
void SolarPopups::Uninstall() { Remembered() = nullptr; }

// Refuses without a controller, while another popup is active, or without a solar system to fill
// the popup from. Otherwise the result is that of Open.
bool SolarPopups::OpenIfFree(const gameui::PopupKind& kind) {
  gameui::GamePopupController* p = Popups();
  if (!p || p->ActivePopup() != nullptr || !SolarPopup::Solar()) return false;
  return p->Open(kind, {}, false);
}

// Unlike OpenIfFree, this does not mind an active popup. When it returns false at the check below,
// `closed` is dropped without being called, so the caller has to carry on by itself.
bool SolarPopups::OpenStopCompleted(std::function<void()> closed) {
  gameui::GamePopupController* p = Popups();
  SolarEventSystem* solar = SolarPopup::Solar();
  if (!p || !solar) return false;
  return p->Open(StopCompleted, std::move(closed), false, gameui::HandOver(solar->LastStop()));
}

// --- base ---

SolarEventSystem* SolarPopup::Solar() {
  // The installed system wins over the global instance. Both can be null, so callers test the
  // result.
  SolarEventSystem* s = Remembered();
  return s ? s : SolarEventSystem::Instance();
}

// A card depends on more than its own part of the economy: a change in the gem balance, for
// example, can make an upgrade affordable. The handler calls MarkDirty rather than Render. Without
// a system nothing is watched.
void SolarPopup::Subscribe() {
  SolarEventSystem* s = Solar();
  if (!s) return;
  auto mark = [this] { MarkDirty(); };
  SolarEconomy& eco = s->economy();
  Watch(eco.gems.Changed.Connect(this, mark));
  Watch(eco.collector.Changed.Connect(this, mark));
  Watch(eco.upgrades.Changed.Connect(this, mark));
  Watch(eco.boosts.Changed.Connect(this, mark));
  Watch(eco.shop.Changed.Connect(this, mark));
  Watch(s->StateChanged.Connect(this, mark));
}

// Uses the economy's own clock, so times shown agree with the ones its rules count by. An empty
// result means there is no clock, which differs from a time of zero.
std::optional<std::int64_t> SolarPopup::NowSeconds() const {
  SolarEventSystem* s = Solar();
  if (!s) return std::nullopt;
  return s->economy().Now();
}

void SolarPopup::ShowBundleCard(std::size_t i, const SolarBundleCardView& v) {
  std::string details;
  // Empty parts are skipped and the rest joined by three spaces, with none at the front: "A", "",
  // "B", "" becomes "A   B".
  for (const std::string* d : {&v.scr_mult, &v.gem_mult, &v.solar_gems, &v.gems})
    if (!d->empty()) details += (details.empty() ? "" : "   ") + *d;
  ShowCard(i, v.name, v.description, v.owned ? Loc::Get("Common.Active") : details, "-", v.buyable);
  // The collector calls this for card 0 even when it has no cards, so the index is checked before
  // Cards[i] is read.
  if (i >= Cards.size()) return;
  if (ui::Label* price = Cards[i].ButtonText.get()) monetisation::OfferElementUI::SetPrice(*price, v.product);
  if (ui::Button* b = Cards[i].Button.get()) {
    // An owned bundle shows its marker in place of the buy button.
    b->gameObject()->SetActive(!v.owned);
    // Product and buyable are copied because `v` may be a temporary, as in the collector, and is
    // gone by the time of the tap. Each redraw binds the button again with the current values.
    kit::Rebind(b->onClick, this, [product = v.product, buyable = v.buyable] {
      if (buyable) monetisation::OfferElementUI::Buy(product);
    });
  }
}

// --- shop ---

Template SolarShopPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("SolarShopPopup");
    auto* popup = root->AddComponent<SolarShopPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, {620, CardListPanelHeight(ContentTop(), kCards)}, false);
    popup->SetTitle("Events.Solar.Shop.Title");
    if (ui::Label* l = popup->TimerText.get()) Loc::Set(*l, "Events.Solar.Shop.Description");
    // The line now holds a fixed description. Clearing the reference keeps code that writes
    // through TimerText from overwriting it.
    popup->TimerText = Ref<ui::Label>();
    popup->BuildCards(panel, ContentTop(), sp.l, kCards, kListCardHeight, true, kit::Accent::Gems);
    // The cards scroll: a short screen shows fewer of them rather than smaller ones.
    popup->shortest_panel = ContentTop() + 2 * kListCardHeight + sp.s + sp.l;
    // A running boost's card shows its time left, which goes stale unless it is redrawn. The other
    // templates here leave this flag alone.
    popup->per_second_ = true;
    return root;
  };
}

// Cards have fixed places that OnBuyClicked relies on: 0 and 1 are the bundles, 2 to 4 the packs,
// 5 the x2 boost and 6 the x5 boost. The view is kept in shown_ so a tap acts on what the player
// sees.
void SolarShopPopup::Render() {
  SolarEventSystem* s = Solar();
  if (!s) return;
  shown_ = SolarScreenModels::Shop(s->economy());
  for (std::size_t i = 0; i < 2; ++i) ShowBundleCard(i, shown_.bundles[i]);
  for (std::size_t k = 0; k < 3; ++k) {
    const SolarPackCardView& p = shown_.packs[k];
    ShowCard(2 + k, p.name, Loc::Get("Events.Solar.Shop.PackDescription"), p.amount, "-", p.buyable);
    if (ui::Label* price = Cards[2 + k].ButtonText.get()) monetisation::OfferElementUI::SetPrice(*price, p.product);
  }
  for (std::size_t k = 0; k < 2; ++k) {
    const SolarBoostCardView& b = shown_.boosts[k];
    // A running boost shows its time left in place of the buy button.
    ShowCard(5 + k, b.name, b.description, b.active ? b.status : b.duration, b.active ? std::string() : b.cost, b.buyable);
    // A running boost's button text is empty, so there is no cost to tint.
    if (!b.active)
      if (ui::Label* cost = Cards[5 + k].ButtonText.get()) gameui::CostTextTint::Apply(cost, b.affordable);
    // A tap on the greyed-out button tells the gems it lacked (wired once per card).
    if (ui::Button* btn = Cards[5 + k].Button.get(); btn && !btn->GetComponent<gameui::DisabledButtonTap>())
      gameui::DisabledButtonTap::On(btn)->Tapped.Connect(this, [this, x5 = k == 1] {
        if (SolarEventSystem* now = Solar()) SolarScreenModels::Report(SolarScreenModels::BoostShort(now->economy(), x5));
      });
  }
  // Starts at 2 because ShowBundleCard has already bound the two bundle buttons.
  for (std::size_t i = 2; i < Cards.size(); ++i)
    if (ui::Button* b = Cards[i].Button.get()) kit::Rebind(b->onClick, this, [this, i] { OnBuyClicked(i); });
}

// Turns a card's place back into its item: card 4 is packs[4 - 2], the third pack, and card 6 is
// the x5 boost. Bundles and packs go to the store and return without a redraw here; boosts are
// paid in gems and redrawn at once.
void SolarShopPopup::OnBuyClicked(std::size_t card) {
  SolarEventSystem* s = Solar();
  if (!s || card >= static_cast<std::size_t>(kCards)) return;
  if (card < 2) {
    if (shown_.bundles[card].buyable) monetisation::OfferElementUI::Buy(shown_.bundles[card].product);
    return;
  }
  if (card < 5) {
    if (shown_.packs[card - 2].buyable) monetisation::OfferElementUI::Buy(shown_.packs[card - 2].product);
    return;
  }
  // An empty string means there is nothing to warn about. The redraw follows either way.
  const std::string warning = SolarScreenModels::UseBoost(s->economy(), card == 6);
  if (!warning.empty()) Toast(warning);
  Render();
}

// --- ship upgrades ---

Template SolarShipUpgradesPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("SolarShipUpgradesPopup");
    auto* popup = root->AddComponent<SolarShipUpgradesPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, {680, CardListPanelHeight(ContentTop(), kMaxRows)}, false);
    popup->SetTitle("Events.Solar.Upgrades.Title");
    // The balance takes the timer's line under the title.
    popup->BalanceText = popup->TimerText;
    // Must come after BalanceText has taken the label; the other way round, BalanceText would be
    // empty and the balance never shown.
    popup->TimerText = Ref<ui::Label>();
    if (ui::Label* l = popup->BalanceText.get()) l->setColor(kit::Theme::Current().palette.gems);
    popup->BuildCards(panel, ContentTop(), sp.l, kMaxRows, kListCardHeight, true, kit::Accent::Gems);
    // Room for two cards with a gap and a bottom margin, so a short screen scrolls the list
    // instead of shrinking it.
    popup->shortest_panel = ContentTop() + 2 * kListCardHeight + sp.s + sp.l;
    return root;
  };
}

void SolarShipUpgradesPopup::Render() {
  SolarEventSystem* s = Solar();
  if (!s) return;
  SolarEconomy& eco = s->economy();
  if (ui::Label* l = BalanceText.get()) Loc::SetText(*l, eco.gems.Format(eco.gems.Balance()));
  // Rebuilt on each redraw from the kinds in the event's config. The handlers below keep a row
  // number, not a kind, so they check it against the current size before use.
  shown_.clear();
  for (SolarShipUpgradeKind kind : SolarScreenModels::UpgradeKinds(s->config())) shown_.push_back(SolarScreenModels::Upgrade(eco, kind));
  for (std::size_t i = 0; i < Cards.size(); ++i) {
    // The template builds kMaxRows cards whatever the config holds. With 4 kinds and 6 cards,
    // cards 4 and 5 are hidden.
    if (i >= shown_.size()) {
      if (GameObject* c = Cards[i].Root.get()) c->SetActive(false);
      continue;
    }
    const SolarUpgradeRowView& r = shown_[i];
    ShowCard(i, r.name + "  <size=80%>" + r.level + "</size>", r.description, r.effect, r.cost, r.interactable);
    // Apply takes whether the cost is affordable, as in the shop, while `tinted` says the
    // opposite, hence the negation.
    if (ui::Label* cost = Cards[i].ButtonText.get()) gameui::CostTextTint::Apply(cost, !r.tinted);
    if (ui::Button* b = Cards[i].Button.get()) {
      // A tap buys a level; a hold keeps buying while the levels are affordable.
      // Wired once: a redraw from inside a purchase must not replace the running call.
      if (b->gameObject()->GetComponent<EventHoldButton>()) continue;
      // Reads the row's kind at the moment of the tap, since this handler is wired once but shown_
      // is refilled by later redraws.
      gameui::DisabledButtonTap::On(b)->Tapped.Connect(this, [this, i] {
        SolarEventSystem* now = Solar();
        if (now && i < shown_.size()) SolarScreenModels::Report(SolarScreenModels::UpgradeShort(now->economy(), shown_[i].kind));
      });
      auto* hold = b->gameObject()->AddComponent<EventHoldButton>();
      hold->click = [this, i] { OnBuyClicked(i); };
      // A single click goes through OnBuyClicked and can show a warning; a repeat buys directly
      // and just reports whether it succeeded, so a hold that runs out of gems raises no toast
      // from here.
      hold->repeat = [this, i] {
        SolarEventSystem* now = Solar();
        return now && i < shown_.size() && now->economy().upgrades.TryBuy(shown_[i].kind);
      };
      hold->bought = [this] { Render(); };
      // The reference turns empty if the hold component is destroyed, and the click then does
      // nothing.
      kit::Rebind(b->onClick, this, [hold = Ref<EventHoldButton>(hold)] {
        if (hold) hold->OnClicked();
      });
    }
  }
}

void SolarShipUpgradesPopup::OnBuyClicked(std::size_t row) {
  SolarEventSystem* s = Solar();
  if (!s || row >= shown_.size()) return;
  const std::string warning = SolarScreenModels::BuyUpgrade(s->economy(), shown_[row].kind);
  if (!warning.empty()) Toast(warning);
  Render();
}

// --- collector ---

Template SolarCollectorPopup::MakeTemplate() {
  return [] {
    GameObject* root = ui::CreateUiObject("SolarCollectorPopup");
    auto* popup = root->AddComponent<SolarCollectorPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, kTallSize, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    popup->SetTitle("Events.Solar.Collector.Title");
    popup->CollectButton = popup->BuildCollector(panel, kRows);
    return root;
  };
}

// Binds the collect button first, then leaves the callback and the remaining setup to the base.
void SolarCollectorPopup::Init(Action on_complete) {
  if (ui::Button* b = CollectButton.get()) kit::Rebind(b->onClick, this, [this] { OnCollectClicked(); });
  SolarPopup::Init(std::move(on_complete));
}

void SolarCollectorPopup::LayOut(bool wide) { LayOutCollector(wide, kTallSize, kWideSize, kRows, CollectButton.get()); }

void SolarCollectorPopup::Render() {
  SolarEventSystem* s = Solar();
  if (!s) return;
  SolarEconomy& eco = s->economy();
  shown_ = SolarScreenModels::Collector(eco);
  const SolarCollectorView& v = shown_;
  auto row = [](const char* key, const std::string& value) { return InfoRow{Loc::Get(key), value}; };
  ShowRows({row("Events.Solar.Collector.Capacity", v.stored), row("Events.Solar.Collector.TimeToFull", v.full_in),
            row("Events.Solar.Collector.Rate", v.rate), row("Events.Solar.Collector.SolarMult", v.solar_mult),
            row("Events.Solar.Collector.DeluxeSolarMult", v.deluxe_mult), row("Common.TotalMult", v.total_mult),
            row("Popups.PrestigeInfo.TotalReward", v.total_reward)});
  // The button stays visible but inactive while there is nothing to collect.
  if (ui::Button* b = CollectButton.get()) b->setInteractable(v.can_collect);
  // At most one bundle is offered: the first, then the deluxe one.
  const bool offer = v.offer_a || v.offer_b;
  if (GameObject* card = Cards.empty() ? nullptr : Cards[0].Root.get()) card->SetActive(offer);
  // offer_b picks the deluxe bundle; when it is false, the first bundle is the one on offer.
  if (offer) ShowBundleCard(0, SolarScreenModels::Bundle(eco, v.offer_b));
}

void SolarCollectorPopup::OnCollectClicked() {
  SolarEventSystem* s = Solar();
  if (!s) return;
  // Collect returns the amount it paid out. Zero or less means nothing was collected, so there is
  // neither a flight nor a redraw.
  const std::int64_t paid = s->economy().collector.Collect();
  if (paid <= 0) return;
  // The flight is optional: without the FlyGems callback or the button, the payout stands and the
  // popup is still redrawn.
  if (FlyGems)
    if (auto* rt = CollectButton ? CollectButton->GetComponent<ui::RectTransform>() : nullptr)
      FlyGems(paid, widgets::GemFlyFx::ScreenPosOf(rt));
  Render();
}

// --- boost info ---

Template SolarBoostInfoPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("SolarBoostInfoPopup");
    auto* popup = root->AddComponent<SolarBoostInfoPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, {620, 520}, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    popup->SetTitle("Events.Solar.BoostInfo.Title");
    // Starts 40 higher than ContentTop() would, because the line under the title is hidden here.
    popup->BuildTable(panel, 72 + sp.l + sp.m, 6, 60);
    // The total stands apart from its factors.
    if (ui::Label* l = popup->Rows.back().Value.get()) l->setColor(kit::Theme::Current().palette.credits);
    return root;
  };
}

// Without an AdBoost callback the factor is 1.0, which leaves a product unchanged.
void SolarBoostInfoPopup::Render() {
  if (SolarEventSystem* s = Solar()) ShowRows(SolarScreenModels::BoostInfo(s->economy(), AdBoost ? AdBoost() : 1.0));
}

// --- stop completed ---

Template SolarStopCompletedPopup::MakeTemplate() {
  return [] {
    GameObject* root = ui::CreateUiObject("SolarPlanetCompletedPopup");
    auto* popup = root->AddComponent<SolarStopCompletedPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, kTallSize, false);
    popup->NextText = popup->TimerText;
    popup->TimerText = Ref<ui::Label>();
    popup->BuildStageParts(panel, EventModeId::Solar, "Events.Solar.Shop.Title");
    kit::ImageElement icon = kit::Image(panel, nullptr, Color::white(), "StopIcon").Raycast(false).PreserveAspect();
    icon.Anchor({0, 1}).Pivot({0, 1}).Size(kStopIconSize, kStopIconSize);
    // Hidden until Init finds a picture for the stop, so an image without a sprite is not shown.
    icon.Active(false);
    popup->StopIcon = icon.image();
    return root;
  };
}

// The icon is anchored and pivoted at the panel's top-left corner, so a negative y moves it down.
void SolarStopCompletedPopup::LayOut(bool wide) {
  LayOutStageParts(PanelRect(), wide);
  // Left of the paid gems and the rank, which stand centred in their column, clear of them.
  if (ui::RectTransform* r = StopIcon ? StopIcon->rectTransform() : nullptr)
    r->setAnchoredPosition({kit::Theme::Current().spacing.l + 16, -Top()});
}

// The callback and the close button are set up before the system is looked up, so the popup can be
// closed even when there is no system and the rest is skipped.
void SolarStopCompletedPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  BindClose();
  if (ui::Button* b = ContinueButton.get()) kit::Rebind(b->onClick, this, [this] { Continue(); });
  if (ui::Button* b = BoostButton.get())
    kit::Rebind(b->onClick, this, [] {
      // Opens through the controller directly: OpenIfFree would refuse, as this popup is itself
      // active.
      if (auto* p = Popups()) p->Open(SolarPopups::Shop, {}, false);
    });
  SolarEventSystem* s = Solar();
  if (!s) return;
  // The rank is passed as 0 because the climb is not read from this view; AimAt builds another one
  // once a real rank is known.
  const SolarStopCompletedView v = SolarScreenModels::StopCompleted(*s, Completion, 0);
  if (ui::Label* l = TitleText.get()) Loc::SetText(*l, v.title);
  if (ui::Label* l = NextText.get()) Loc::SetText(*l, v.next);
  if (ui::Image* icon = StopIcon.get()) {
    // The stop's planet as the HUD, the route and the board draw it; none for a supernova stage.
    SpritePtr picture = SolarStopIcons::Get(s->config(), Completion.completed_stop);
    if (picture) icon->setSprite(picture);
    icon->gameObject()->SetActive(picture != nullptr);
  }
  // Opens on the rank held before the stop. The callback rewrites the label for each rank it is
  // given.
  ShowStageOpening(v.reward, Completion.rank_before, [this](std::int32_t rank) {
    if (ui::Label* l = RankText.get()) Loc::SetText(*l, SolarScreenModels::RankLabel(rank));
  });
  // Lets the board handler notice that the popup has been destroyed before it touches it.
  Ref<SolarStopCompletedPopup> self(this);
  // The stop's score report brings the bucket back: the climb aims at the rank it gives.
  board_ = s->BoardDataReceived.Connect(this, [self](const BoardAnswer* a) {
    // A failed or empty answer leaves the rank as it stands.
    if (!self || !a || !a->success) return;
    if (SolarEventSystem* now = Solar(); now && now->system().BoardLoaded()) self->AimAt(now->system().CurrentRank());
  });
  // A bucket that is already loaded gives a target at once; a later answer may then correct it.
  // Starting from 40, this could aim at 40 and the answer at 32.
  if (s->system().BoardLoaded()) AimAt(s->system().CurrentRank());
}

void SolarStopCompletedPopup::AimAt(std::int32_t rank) {
  // When AimStageClimb declines the target, the view is not computed again and what is shown
  // stays.
  if (!AimStageClimb(Completion.rank_before, rank)) return;
  if (SolarEventSystem* s = Solar()) ShowStageClimb(SolarScreenModels::StopCompleted(*s, Completion, rank).climb);
}

// The start point of the gems' flight is taken before closing, because OnHide hands the gems over
// and needs it by then.
void SolarStopCompletedPopup::Continue() {
  TakeStageFlyOrigin();
  Close();
}

bool SolarStopCompletedPopup::OnDarkImageClicked() {
  // A backdrop close flies the gems from the continue button too.
  if (closeOnClickDark) TakeStageFlyOrigin();
  // When backdrop taps do not close the popup, the start point is left untouched as well.
  return closeOnClickDark;
}

// The normal way out: the last argument asks for the flight, where OnDestroy passes false.
void SolarStopCompletedPopup::OnHide() { HandStageGems(Completion.solar_gems_awarded, Hand(), true); }

void SolarStopCompletedPopup::OnDestroy() {
  // Disconnected first, so no board answer can start a climb while the popup is being torn down.
  board_.Disconnect();
  // Destroyed without hiding: the held gems reach the readout at once, without a flight.
  HandStageGems(Completion.solar_gems_awarded, Hand(), false);
  // The base goes last, after the steps that still use this popup's own state.
  SolarPopup::OnDestroy();
}

}  // namespace orv::events
