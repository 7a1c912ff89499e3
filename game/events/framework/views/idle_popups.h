#pragma once
// An idle mode's popups on the shared panel frame, generic over the mode `M` (its Event, its
// screen Models, kName and kMode, the event shown Current(), its upgrade rows Upgrade(event,
// kind, busy) with UpgradeBusy(event) and BuyOwnUpgrade(event, kind) for an upgrade it buys
// itself, and the warning kNotEnoughPoints):
//  - The shop: the two bundles and three time warps sold through the store, the x2 and x5
//    boosters paid with main gems or a free use; a paid warp closes it.
//  - The storage greeting after a long absence: the time away, the credits stored (and a hint
//    when the storage was full), the bundle offer; both its buttons collect once and close, the
//    backdrop does not.
//  - The prestige: the run's lifetime credits, the points a prestige pays before and after the
//    bundles' multipliers, the bundle offer and the prestige button.
//  - The upgrades, paid with points.
//  - A generator's figures, refreshed every 0.2 s.
// The base redraws after any change of the run (credits, points, generators, upgrades, boosts,
// store) once a frame, and once a second for the booster countdowns when asked.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "game/events/framework/views/event_panel_popup.h"
#include "game/events/framework/views/idle_screen_models.h"
#include "game/localization/localization.h"
#include "game/monetisation/views/offer_element_ui.h"
#include "game/state/player_data.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {

// "Events.<Mode>.<rest>": a text key of the mode's screens.
template <class M>
std::string IdleKey(const char* rest) {
  return std::string("Events.") + M::kName + "." + rest;
}

template <class M>
class IdlePopup : public EventPanelPopup {
 public:
  using Models = typename M::Models;
  IdlePopup() { Mode = M::kMode; }
  // The event the popups show (null outside the game and the scenarios).
  static typename M::Event* Event() { return M::Current(); }

 protected:
  void Subscribe() override;
  std::optional<std::int64_t> NowSeconds() const override;
  // Card `i` sells the bundle: its contents, "Active" once owned, the store's price.
  void ShowBundleCard(std::size_t i, const IdleBundleView& v);
  // Card `i` offers the bundle the storage and prestige popups offer now; hidden with none.
  void ShowOfferCard(std::size_t i, typename M::Event& event);
  // Asks the store to buy the product.
  static void BuyProduct(const std::string& product);
};


template <class M>
class IdleShopPopup final : public IdlePopup<M> {
 public:
  using Base = IdlePopup<M>;
  using typename Base::Models;
  using Action = std::function<void()>;
  // Bundle A, bundle B, x2, x5, the small, medium and large warps.
  static constexpr int kCards = 7;
  static Template MakeTemplate();
  void Init(Action on_complete) override;
  void Render() override;
  void OnBuyClicked(std::size_t card);
  void OnDestroy() override;
  const IdleShopView& Shown() const { return shown_; }

 private:
  IdleShopView shown_;
  Connection warp_paid_;
};

template <class M>
class IdleStoragePopup final : public IdlePopup<M> {
 public:
  using Base = IdlePopup<M>;
  using typename Base::Models;
  using Action = std::function<void()>;
  static Template MakeTemplate();
  // From Init until the popup is gone: the return flow neither collects nor opens another.
  static bool IsOpen() { return open_; }
  Ref<ui::Label> DescriptionText;
  Ref<ui::Button> CollectButton;
  void Init(Action on_complete) override;
  void Render() override;
  // Only the first call counts: the store is paid and the popup closes.
  void CollectAndClose();
  void OnDestroy() override;
  bool Closing() const { return closing_; }

 private:
  bool closing_ = false;
  bool counted_ = false;
  static inline bool open_ = false;
};

template <class M>
class IdlePrestigePopup final : public IdlePopup<M> {
 public:
  using Base = IdlePopup<M>;
  using typename Base::Models;
  using Action = std::function<void()>;
  static Template MakeTemplate();
  Ref<ui::Button> PrestigeButton;
  Ref<ui::Label> DescriptionText;
  void Init(Action on_complete) override;
  void Render() override;
  void OnPrestigeClicked();
  void LayOut(bool wide) override;
  static constexpr Vec2 kTallSize{640, 980}, kWideSize{1200, 640};
};

template <class M>
class IdleUpgradesPopup final : public IdlePopup<M> {
 public:
  using Base = IdlePopup<M>;
  using typename Base::Models;
  using Action = std::function<void()>;
  static constexpr int kRows = 4;
  static Template MakeTemplate();
  Ref<ui::Label> BalanceText;
  void Render() override;
  void Update() override;
  void OnUpgradeClicked(std::size_t row);
  const std::vector<typename M::UpgradeRow>& Shown() const { return shown_; }

 private:
  std::vector<typename M::UpgradeRow> shown_;
  bool busy_shown_ = false;
};

template <class M>
class IdleGeneratorInfoPopup final : public IdlePopup<M>, public gameui::PopupInput<std::int32_t> {
 public:
  using Base = IdlePopup<M>;
  using typename Base::Models;
  using Action = std::function<void()>;
  static constexpr float kRefreshSeconds = 0.2f;
  static Template MakeTemplate();
  std::int32_t Generator = 0;
  Ref<ui::Label> DescriptionText;
  using EventPopup::SetInput;
  void SetInput(const std::int32_t& generator) override { Generator = generator; }
  void Render() override;
  void Update() override;

 private:
  float next_refresh_ = 0;
};


template <class M>
void IdlePopup<M>::Subscribe() {
  typename M::Event* e = this->Event();
  if (!e) return;
  auto mark = [this] { this->MarkDirty(); };
  auto& eco = e->economy();
  this->Watch(eco.CreditsChanged.Connect(this, mark));
  this->Watch(eco.PointsChanged.Connect(this, mark));
  this->Watch(eco.GeneratorsChanged.Connect(this, mark));
  this->Watch(eco.UpgradesChanged.Connect(this, mark));
  this->Watch(eco.BoostsChanged.Connect(this, mark));
  this->Watch(eco.StorageChanged.Connect(this, mark));
  this->Watch(eco.PrestigePerformed.Connect(this, mark));
  this->Watch(e->shop().Changed.Connect(this, mark));
  this->Watch(e->events().StateChanged.Connect(this, mark));
}

template <class M>
std::optional<std::int64_t> IdlePopup<M>::NowSeconds() const {
  typename M::Event* e = this->Event();
  if (!e) return std::nullopt;
  return e->economy().Now();
}

template <class M>
void IdlePopup<M>::ShowBundleCard(std::size_t i, const IdleBundleView& v) {
  std::string details;
  for (const std::string* d : {&v.multiplier, &v.points, &v.gems})
    if (!d->empty()) details += (details.empty() ? "" : "   ") + *d;
  if (!v.free_boosts.empty()) {
    std::string boosts = v.free_boosts;
    for (char& c : boosts)
      if (c == '\n') c = ',';
    details += (details.empty() ? "" : "   ") + boosts;
  }
  this->ShowCard(i, v.name, v.description, v.owned ? Loc::Get("Common.Active") : details, "-", v.buyable);
  if (i >= this->Cards.size()) return;
  if (ui::Label* price = this->Cards[i].ButtonText.get()) monetisation::OfferElementUI::SetPrice(*price, v.product);
  if (ui::Button* b = this->Cards[i].Button.get()) {
    b->gameObject()->SetActive(!v.owned);
    ui::kit::Rebind(b->onClick, this, [product = v.product] { BuyProduct(product); });
  }
}

template <class M>
void IdlePopup<M>::ShowOfferCard(std::size_t i, typename M::Event& event) {
  if (i >= this->Cards.size()) return;
  const IdleOffers offers = Models::Offers(event);
  const bool shown = offers.a || offers.b;
  if (GameObject* card = this->Cards[i].Root.get()) card->SetActive(shown);
  if (shown) this->ShowBundleCard(i, Models::Bundle(event, offers.b));
}

template <class M>
void IdlePopup<M>::BuyProduct(const std::string& product) { monetisation::OfferElementUI::Buy(product); }




template <class M>
Template IdleShopPopup<M>::MakeTemplate() {
  return [] {
    const ui::kit::Spacing& sp = ui::kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject(std::string(M::kName) + "ShopPopup");
    auto* popup = root->AddComponent<IdleShopPopup<M>>();
    ui::kit::ImageElement panel =
        popup->BuildFrame(root, {620, EventPanelPopup::CardListPanelHeight(72 + sp.l + 40 + sp.m, kCards)}, false);
    popup->SetTitle(IdleKey<M>("Shop.Title"));
    if (ui::Label* l = popup->TimerText.get()) Loc::Set(*l, IdleKey<M>("Shop.Description"));
    popup->TimerText = Ref<ui::Label>();
    popup->BuildCards(panel, 72 + sp.l + 40 + sp.m, sp.l, kCards, EventPanelPopup::kListCardHeight, true, ui::kit::Accent::Gems);
    // The cards scroll: a short screen shows fewer of them rather than smaller ones.
    popup->shortest_panel = 72 + sp.l + 40 + sp.m + 2 * EventPanelPopup::kListCardHeight + sp.s + sp.l;
    popup->per_second_ = true;
    return root;
  };
}

template <class M>
void IdleShopPopup<M>::Init(Action on_complete) {
  IdlePopup<M>::Init(std::move(on_complete));
  this->Watch(PlayerData::GemsChanged.Connect(this, [this](std::int64_t) { this->MarkDirty(); }));
  warp_paid_.Disconnect();
  if (typename M::Event* e = this->Event())
    // A paid warp closes the store; the HUD counts the credits up meanwhile.
    warp_paid_ = e->shop().TimeWarpPaid.Connect(this, [this](const BigDouble&) {
      if (auto* p = gameui::GamePopupController::Instance()) p->ClosePopup(this, this->Callback());
      else this->Kill();
    });
}

template <class M>
void IdleShopPopup<M>::OnDestroy() {
  warp_paid_.Disconnect();
  IdlePopup<M>::OnDestroy();
}

template <class M>
void IdleShopPopup<M>::Render() {
  typename M::Event* e = this->Event();
  if (!e) return;
  shown_ = Models::ShopView(*e);
  for (std::size_t i = 0; i < 2; ++i) this->ShowBundleCard(i, shown_.bundles[i]);
  for (std::size_t k = 0; k < 2; ++k) {
    const IdleBoostView& b = shown_.boosts[k];
    // A running booster shows its time left in place of the buy button.
    this->ShowCard(2 + k, b.name, b.description, b.active ? b.status : b.duration, b.active ? std::string() : b.cost, b.buyable);
  }
  for (std::size_t k = 0; k < 3; ++k) {
    const IdleWarpView& w = shown_.warps[k];
    this->ShowCard(4 + k, w.name + "  " + w.hours, Loc::Get(IdleKey<M>("Shop.WarpDescription")), "+" + w.amount, "-",
             w.buyable);
    if (ui::Label* price = this->Cards[4 + k].ButtonText.get()) monetisation::OfferElementUI::SetPrice(*price, w.product);
  }
  for (std::size_t i = 2; i < this->Cards.size(); ++i)
    if (ui::Button* b = this->Cards[i].Button.get()) ui::kit::Rebind(b->onClick, this, [this, i] { OnBuyClicked(i); });
}

template <class M>
void IdleShopPopup<M>::OnBuyClicked(std::size_t card) {
  typename M::Event* e = this->Event();
  if (!e || card >= static_cast<std::size_t>(kCards)) return;
  if (card < 2) {
    if (shown_.bundles[card].buyable) this->BuyProduct(shown_.bundles[card].product);
    return;
  }
  if (card >= 4) {
    if (shown_.warps[card - 4].buyable) this->BuyProduct(shown_.warps[card - 4].product);
    return;
  }
  const bool x5 = card == 3;
  auto& eco = e->economy();
  if (!eco.TryUseBoost(x5) && eco.CanUseBoostNow() && !eco.BoostActive(x5)) this->Toast("Messages.NotEnoughGems");
  this->Render();
}




template <class M>
Template IdleStoragePopup<M>::MakeTemplate() {
  return [] {
    const ui::kit::Theme& th = ui::kit::Theme::Current();
    const ui::kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject(std::string(M::kName) + "StoragePopup");
    auto* popup = root->AddComponent<IdleStoragePopup<M>>();
    ui::kit::ImageElement panel = popup->BuildFrame(root, {620, 760}, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    popup->SetTitle(IdleKey<M>("Storage.Title"));
    constexpr float kDescriptionHeight = 250;
    ui::kit::LabelElement desc = ui::kit::Label(panel, "", ui::kit::TextStyle::Body).Name("Description");
    desc.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.xl, kDescriptionHeight).Pos(0, -(72 + sp.l));
    desc.Align(ui::HAlign::Center, ui::VAlign::Middle).Wrap().AutoSize();
    popup->DescriptionText = desc.label();
    popup->BuildCards(panel, 72 + sp.l + kDescriptionHeight + sp.m, 96 + 2 * sp.l, 1, 150, false, ui::kit::Accent::Gems);
    ui::kit::ButtonElement collect = ui::kit::Button(panel, "", ui::kit::Accent::Success).Name("Collect");
    collect.Anchor({0.5f, 0}).Size(320, 96).Pos(0, sp.l);
    if (ui::Label* l = collect.caption()) Loc::Set(*l, "Common.Collect");
    popup->CollectButton = collect.button();
    return root;
  };
}

template <class M>
void IdleStoragePopup<M>::Init(Action on_complete) {
  open_ = true;
  counted_ = true;
  // Only its buttons leave it: each collects.
  this->closeOnClickDark = false;
  IdlePopup<M>::Init(std::move(on_complete));
  if (ui::Button* b = this->CloseButton.get()) ui::kit::Rebind(b->onClick, this, [this] { CollectAndClose(); });
  if (ui::Button* b = CollectButton.get()) ui::kit::Rebind(b->onClick, this, [this] { CollectAndClose(); });
}

template <class M>
void IdleStoragePopup<M>::Render() {
  typename M::Event* e = this->Event();
  if (!e || closing_) return;
  if (ui::Label* l = DescriptionText.get()) Loc::SetText(*l, Models::StorageDescription(*e));
  this->ShowOfferCard(0, *e);
}

template <class M>
void IdleStoragePopup<M>::CollectAndClose() {
  if (closing_) return;
  closing_ = true;
  if (typename M::Event* e = this->Event()) e->economy().CollectStorage();
  this->Close();
}

template <class M>
void IdleStoragePopup<M>::OnDestroy() {
  if (counted_) open_ = false;
  IdlePopup<M>::OnDestroy();
}




struct IdlePrestigeLayout {
  static constexpr int kRows = 6;
  static constexpr float kRowHeight = 56, kDescriptionHeight = 100;
};

template <class M>
Template IdlePrestigePopup<M>::MakeTemplate() {
  return [] {
    const ui::kit::Spacing& sp = ui::kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject(std::string(M::kName) + "PrestigePopup");
    auto* popup = root->AddComponent<IdlePrestigePopup<M>>();
    ui::kit::ImageElement panel = popup->BuildFrame(root, kTallSize, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    popup->SetTitle(IdleKey<M>("Prestige.Title"));
    ui::kit::LabelElement desc = ui::kit::Label(panel, "", ui::kit::TextStyle::Small).Name("Description");
    desc.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.xl, IdlePrestigeLayout::kDescriptionHeight).Pos(0, -(72 + sp.l));
    // Shrinks to its band: a longer text would run over the table's first row.
    desc.Align(ui::HAlign::Center, ui::VAlign::Top).Wrap().AutoSize().Color(ui::kit::Theme::Current().palette.text_muted);
    if (ui::Label* l = desc.label()) Loc::Set(*l, IdleKey<M>("Prestige.Description"));
    popup->DescriptionText = desc.label();
    const float table_top = 72 + sp.l + IdlePrestigeLayout::kDescriptionHeight;
    popup->BuildTable(panel, table_top, IdlePrestigeLayout::kRows, IdlePrestigeLayout::kRowHeight);
    popup->BuildCards(panel, table_top + IdlePrestigeLayout::kRows * IdlePrestigeLayout::kRowHeight + sp.m, 96 + 2 * sp.l, 1, 150, false, ui::kit::Accent::Gems);
    ui::kit::ButtonElement prestige = ui::kit::Button(panel, "", ui::kit::Accent::Gems).Name("Prestige");
    prestige.Anchor({0.5f, 0}).Size(360, 96).Pos(0, sp.l);
    if (ui::Label* l = prestige.caption()) Loc::Set(*l, IdleKey<M>("Prestige.Button"));
    popup->PrestigeButton = prestige.button();
    return root;
  };
}

template <class M>
void IdlePrestigePopup<M>::Init(Action on_complete) {
  if (ui::Button* b = PrestigeButton.get()) ui::kit::Rebind(b->onClick, this, [this] { OnPrestigeClicked(); });
  IdlePopup<M>::Init(std::move(on_complete));
}

template <class M>
void IdlePrestigePopup<M>::LayOut(bool wide) {
  const ui::kit::Spacing& sp = ui::kit::Theme::Current().spacing;
  const Vec2 size = wide ? kWideSize : kTallSize;
  if (ui::RectTransform* panel = this->PanelRect()) panel->setSizeDelta(size);
  // Wide: the description and the table on the left, the offer and the button on the right.
  constexpr float kWideTable = 0.5f;
  const float split = wide ? 0.62f * kWideTable : 0.62f, end = wide ? kWideTable : 1.0f;
  for (const auto& r : this->Rows) {
    if (ui::Label* h = r.Header.get()) h->rectTransform()->setAnchors({0, 1}, {split, 1});
    if (ui::Label* v = r.Value.get()) v->rectTransform()->setAnchors({split, 1}, {end, 1});
  }
  if (ui::Label* d = DescriptionText.get()) d->rectTransform()->setAnchors({0, 1}, {end, 1});
  const float table_top = 72 + sp.l + IdlePrestigeLayout::kDescriptionHeight;
  const float cards_top = wide ? table_top : table_top + IdlePrestigeLayout::kRows * IdlePrestigeLayout::kRowHeight + sp.m;
  if (GameObject* card = this->Cards.empty() ? nullptr : this->Cards[0].Root.get())
    if (Transform* column = card->transform()->parent())
      if (auto* c = column->gameObject()->GetComponent<ui::RectTransform>()) {
        c->setOffsetMin({wide ? size.x * kWideTable + sp.s : sp.l, c->offsetMin().y});
        c->setOffsetMax({-sp.l, -cards_top});
      }
  if (ui::Button* b = PrestigeButton.get())
    if (auto* r = b->GetComponent<ui::RectTransform>()) {
      const Vec2 at{wide ? (1 + kWideTable) / 2 : 0.5f, 0};
      r->setAnchors(at, at);
    }
}

template <class M>
void IdlePrestigePopup<M>::Render() {
  typename M::Event* e = this->Event();
  if (!e) return;
  const IdlePrestigeView v = Models::Prestige(*e);
  this->ShowRows(v.rows);
  if (ui::Button* b = PrestigeButton.get()) b->setInteractable(v.can_prestige);
  this->ShowOfferCard(0, *e);
}

template <class M>
void IdlePrestigePopup<M>::OnPrestigeClicked() {
  typename M::Event* e = this->Event();
  // At once, without a confirmation; a gain below one point does nothing.
  if (e && e->economy().TryPrestige()) this->Close();
}




template <class M>
Template IdleUpgradesPopup<M>::MakeTemplate() {
  return [] {
    const ui::kit::Theme& th = ui::kit::Theme::Current();
    const ui::kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject(std::string(M::kName) + "UpgradesPopup");
    auto* popup = root->AddComponent<IdleUpgradesPopup<M>>();
    constexpr float kCard = EventPanelPopup::kListCardHeight, kBalance = 56;
    const float top = 72 + sp.l + kBalance + sp.s;
    ui::kit::ImageElement panel = popup->BuildFrame(root, {620, top + kRows * kCard + (kRows - 1) * sp.s + sp.l}, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    popup->SetTitle(IdleKey<M>("Upgrades.Title"));
    ui::kit::LabelElement balance = ui::kit::Label(panel, "", ui::kit::TextStyle::Number).Name("Balance");
    balance.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, kBalance).Pos(0, -(72 + sp.l));
    balance.Align(ui::HAlign::Center).Color(th.palette.gems).AutoSize();
    popup->BalanceText = balance.label();
    popup->BuildCards(panel, top, sp.l, kRows, kCard, true, ui::kit::Accent::Gems);
    popup->shortest_panel = top + 2 * kCard + sp.s + sp.l;
    return root;
  };
}

template <class M>
void IdleUpgradesPopup<M>::Render() {
  typename M::Event* e = this->Event();
  if (!e) return;
  if (ui::Label* l = BalanceText.get()) Loc::SetText(*l, Models::Economy::FormatPoints(e->economy().Points()));
  busy_shown_ = M::UpgradeBusy(*e);
  shown_.clear();
  for (typename M::Kind kind : Models::UpgradeKinds(*e)) shown_.push_back(M::Upgrade(*e, kind, busy_shown_));
  for (std::size_t i = 0; i < this->Cards.size(); ++i) {
    if (i >= shown_.size()) {
      if (GameObject* c = this->Cards[i].Root.get()) c->SetActive(false);
      continue;
    }
    const auto& r = shown_[i];
    this->ShowCard(i, r.name + "   " + r.level, r.description, r.effect, r.cost, r.interactable);
    if (ui::Label* cost = this->Cards[i].ButtonText.get()) gameui::CostTextTint::Apply(cost, !r.tinted);
    if (ui::Button* b = this->Cards[i].Button.get()) ui::kit::Rebind(b->onClick, this, [this, i] { OnUpgradeClicked(i); });
  }
}

template <class M>
void IdleUpgradesPopup<M>::Update() {
  IdlePopup<M>::Update();
  // A row that waits on the server leaves its loading state the frame the request ends.
  typename M::Event* e = this->Event();
  if (e && M::UpgradeBusy(*e) != busy_shown_) this->Render();
}

template <class M>
void IdleUpgradesPopup<M>::OnUpgradeClicked(std::size_t row) {
  typename M::Event* e = this->Event();
  if (!e || row >= shown_.size()) return;
  const typename M::Kind kind = shown_[row].kind;
  // The mode's own upgrade (one that asks the server first) is the mode's to buy.
  if (M::BuyOwnUpgrade(*e, kind)) {
    this->Render();
    return;
  }
  if (e->economy().TryBuyUpgrade(kind)) {
    this->Render();
  } else if (!e->economy().IsMaxed(kind)) {
    this->Toast(M::kNotEnoughPoints);
  }
}

template <class M>
Template IdleGeneratorInfoPopup<M>::MakeTemplate() {
  return [] {
    const ui::kit::Spacing& sp = ui::kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject(std::string(M::kName) + "GeneratorInfoPopup");
    auto* popup = root->AddComponent<IdleGeneratorInfoPopup<M>>();
    constexpr float kDescriptionHeight = 72;
    constexpr int kRows = 9;
    ui::kit::ImageElement panel = popup->BuildFrame(root, {640, 72 + sp.l + kDescriptionHeight + sp.m + kRows * 56 + sp.l}, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    ui::kit::LabelElement desc = ui::kit::Label(panel, "", ui::kit::TextStyle::Small).Name("Description");
    desc.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.xl, kDescriptionHeight).Pos(0, -(72 + sp.l));
    desc.Align(ui::HAlign::Center, ui::VAlign::Top).Wrap();
    popup->DescriptionText = desc.label();
    popup->BuildTable(panel, 72 + sp.l + kDescriptionHeight + sp.m, kRows, 56);
    return root;
  };
}

template <class M>
void IdleGeneratorInfoPopup<M>::Render() {
  typename M::Event* e = this->Event();
  if (!e) return;
  next_refresh_ = Time::unscaledTime() + kRefreshSeconds;
  const IdleGeneratorInfoView v = Models::GeneratorInfo(*e, Generator);
  if (ui::Label* l = this->TitleText.get()) Loc::SetText(*l, v.title);
  if (ui::Label* l = DescriptionText.get()) {
    l->gameObject()->SetActive(!v.description.empty());
    Loc::SetText(*l, v.description);
  }
  this->ShowRows(v.rows);
}

template <class M>
void IdleGeneratorInfoPopup<M>::Update() {
  // The figures follow the run at most five times a second, not on every credit.
  EventPopup::Update();
  if (Time::unscaledTime() >= next_refresh_) this->Render();
}

}  // namespace orv::events
