#pragma once
// The paid offer's popup, one layout for every kind: its title, description, what it holds and the
// store's price, a buy through the purchase controller, closing itself once the kind is owned (a
// popup asked for an owned kind closes at once). Each showing and its outcome go to analytics.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/monetisation/offer_kinds.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"
#include "game/ui/popup_panel_fit.h"

namespace orv::monetisation {

class OfferPopup final : public gameui::Popup, public gameui::PopupInput<OfferPopupKind, std::string> {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind TemplateKind;
  OfferPopupKind Kind = OfferPopupKind::StarterPack;
  std::string Trigger = "manual";

  Ref<ui::Label> TitleText, DescriptionText, PriceText, PerksHeaderText, HeroText;
  Ref<ui::Button> BuyButton, CloseButton;
  Ref<GameObject> Hero, PerkList;
  Ref<ui::RectTransform> Details;
  Ref<gameui::PopupPanelFit> Fit;
  // The content lines (omnium, ore multiplier, gems, currency, chests), each shown while it has a text.
  std::vector<Ref<ui::Label>> ContentLines;
  std::vector<Ref<ui::Label>> PerkLines;  // the no-ads perks, in perk order

  // The figures of the drone and satellite offers; installed by the offers' feature entry.
  static inline Hook<OfferFigures()> Figures{"OfferPopup::Figures"};
  // The content lines of a kind (icon tag and amount), from the configurations the entry reads.
  static inline Hook<std::vector<std::string>(OfferPopupKind)> Contents{"OfferPopup::Contents"};

  static Template MakeTemplate();
  // The template held by the caller's handle (the offers' feature entry).
  [[nodiscard]] static HookHandle InstallHeld(gameui::GamePopupController& popups);
  // Sets it where none is, kept by the canvas: screens built without the feature list (scenarios, tests).
  static void InstallTemplate(gameui::GamePopupController& popups);
  // The no-ads perks with their highlighted arguments.
  static std::vector<std::string> NoAdsPerks();

  void SetInput(const OfferPopupKind& kind, const std::string& trigger) override {
    Kind = kind;
    Trigger = trigger.empty() ? "manual" : trigger;
  }
  void Init(Action on_complete) override;
  void OnHide() override;
  void OnDestroy() override;

  bool IsShown() const { return shown_; }
  const OfferOutcome& Outcome() const { return outcome_; }

 private:
  void Layout(bool alternate, int content_lines);
  void RefreshPrice();
  void OnBuy();
  void Close();
  void TestOwned();

  OfferOutcome outcome_;
  bool shown_ = false, closing_ = false, reported_ = false;
  double shown_at_ = 0;
  std::int32_t show_count_ = 0;
  std::vector<ScopedConnection> subs_;
};

}  // namespace orv::monetisation
