#pragma once
// The Shop tab's page: paid offers (lifetime credit boost, no-ads, the prestige packs), the chest
// offers with the tournament's tiers while its window is open, chests bought with gems (the Small
// one free once a day), the gem-priced credit boosters, the gem packs and the satellite currency
// packs, with the shelves the selling features register in their places (store_shelves.h). Paid rows read the store's prices and buy through it; owned one-time
// rows leave the page; a running booster shows its time left.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "game/monetisation/store_chests.h"
#include "game/monetisation/store_shop.h"
#include "game/monetisation/views/offer_element_ui.h"
#include "game/hud/tab_bar_ui.h"
#include "game/monetisation/views/store_shelves.h"
#include "game/ui/scroll_cue.h"

namespace orv::monetisation {

class StoreTabPage final : public gameui::TabPageBase {
 public:
  static GameObject* Build();

  struct BoosterView {
    const ShopBooster* booster = nullptr;
    Ref<ui::Button> Button;
    Ref<ui::Label> CostText, DurationText;
  };
  Ref<GameObject> LifetimeRow, NoAdsRow, StarterRow, EpicRow, MultiplicativeHint;
  Ref<GameObject> ClosedNotice;  // shown while no product has a price
  std::vector<Ref<OfferElementUI>> Offers;  // every paid element on the page
  Ref<OfferElementUI> NoAdsOffer;
  BoosterView Boost2, Boost5;
  // The tournament's chest offer and its second and third tiers.
  struct TierRowView {
    OfferPopupKind kind;
    Ref<OfferElementUI> Offer;
  };
  Ref<GameObject> TournamentOfferRow;
  std::vector<TierRowView> TierRows;
  // Chests bought with gems; the Small chest's badge shows while it is free.
  struct ChestView {
    ChestType type;
    Ref<ui::Button> Button;
    Ref<ui::Label> CostText, CountText;
    Ref<GameObject> Badge;
  };
  std::vector<ChestView> Chests;
  Ref<GameObject> SatelliteRoot;  // shown once the satellites are unlocked
  // The registered shelves, in the order of their places.
  std::vector<std::unique_ptr<StoreShelfView>> Shelves;
  Ref<ui::RectTransform> ContentRect;
  // The paid and chest offer rows' grids (rows in one column tall, tiles in three wide) and the
  // gem packs' grid.
  std::vector<Ref<ui::GridLayoutGroup>> RowGrids;
  // What a wide page trims in height: the body's and the list's margins, the ribbons, the cue.
  Ref<ui::RectTransform> BodyRect, ListRect;
  std::vector<Ref<GameObject>> Ribbons;
  Ref<gameui::ScrollCue> Cue;
  Ref<ui::GridLayoutGroup> GemGrid;
  Ref<ui::ScrollView> List;

  void Init(GameController* controller) override;
  void OnPageShown() override;
  void OnPageHidden() override;
  bool HasNotification() const override { return false; }
  void Update() override;
  void OnDestroy() override;

  void Refresh();
  // 1 the top of the list, 0 its end.
  void ScrollTo(float normalized);
  bool IsShown() const { return shown_; }

 private:
  void RefreshBooster(BoosterView& v);
  bool Wide() const;
  void SizeRowGrids();
  void ApplyMargins(bool wide);
  void OnBoosterClicked(const ShopBooster& b);
  void RefreshChests();
  void OnChestClicked(ChestType type);
  void RefreshTournamentRows();

  bool shown_ = false;
  float laid_out_width_ = -1;
  float pending_scroll_ = -1;  // asked for before the list had its size
  float next_window_check_ = 0;  // the tournament's window is polled while the page shows
  StoreShop::TournamentRows tournament_rows_;
  bool inited_ = false;
  std::vector<ScopedConnection> subs_;
};

// The Shop tab's page among `tabs` (it replaces the tab's coming-soon state).
void InstallStoreScreens(std::vector<gameui::TabData>& tabs);

}  // namespace orv::monetisation
