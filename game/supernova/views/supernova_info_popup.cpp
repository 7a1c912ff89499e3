/*
 * Builds the supernova popup and keeps its reward breakdown current. MakeTemplate lays out the
 * panel and stores references to the parts that change; Init wires the buttons and signals, then
 * sizes and fills the panel. Refresh rewrites the values from SupernovaSystem, on pack changes and
 * twice a second from Update, while LayOut alone changes the height when the pack card appears or
 * goes. A successful supernova closes the popup through the same Close as the close button.
 */
#include "game/supernova/views/supernova_info_popup.h"

#include "game/supernova/views/dark_matter_pack_card.h"
#include "game/ui/popup_panel_fit.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/progression/views/prestige_info_popup.h"
#include "game/seams/popup_hooks.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_system.h"
#include "game/supernova/supernova_ui.h"

namespace orv::supernova {

namespace kit = ui::kit;
using E = ui::RectTransform::Edge;

namespace {

constexpr float kWidth = 640;
constexpr float kRowHeight = 52;  // the breakdown rows' height
constexpr float kNoteHeight = 48;
constexpr float kPackCardHeight = 132;

// Lifetime points in the game's notation, as the prestige screens write them ("2.40M").
std::string LifetimeText(double v) {
  // Written as !(v > 0) so that NaN, which fails every comparison, also reads "0" along with zero,
  // negatives and infinity.
  if (!(v > 0) || !std::isfinite(v)) return "0";
  return Methods::NotateInt(BigDouble(std::floor(v)), 2);
}

}  // namespace

// The result is a callable that builds a new popup object at each call. The theme is read inside
// it, so sizes and colours follow the theme current at build time.
Template SupernovaInfoPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("SupernovaInfoPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<SupernovaInfoPopup>();
    kit::ImageElement panel = kit::Panel(root, "Panel");
    const float title_h = kit::TitleBandHeight();
    kit::PopupHead head = kit::PopupTitle(panel);
    kit::LabelElement title = head.title;
    if (ui::Label* l = title.label()) Loc::Set(*l, "Common.Supernova");
    kit::ButtonElement close = head.close;

    // Distance from the panel's top edge to the first row; BaseHeight uses it again below, so
    // moving the rows also resizes the panel.
    const float rows_top = sp.m + title_h + sp.xs;
    kit::GroupElement rows = kit::Column(panel, sp.xs).Name("Breakdown");
    rows.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -rows_top);
    if (auto* r = rows.rect()) r->setSizeDelta({-2 * sp.l, 0});
    rows.ControlSize(true, true).Expand(true, false).FitContent(false, true);
    popup->LifetimePrestigeText = progression::BreakdownRow(rows, "Lifetime", "Popups.Supernova.LifetimePrestige");
    popup->BaseRewardText = progression::BreakdownRow(rows, "BaseReward", "Popups.PrestigeInfo.BaseReward");
    popup->PackMultText = progression::BreakdownRow(rows, "PackMult", "Popups.Supernova.PackMult");
    popup->EpicPackMultText = progression::BreakdownRow(rows, "EpicPackMult", "Popups.Supernova.EpicPackMult");
    popup->TotalMultText = progression::BreakdownRow(rows, "TotalMult", "Common.TotalMult");
    popup->RewardText = progression::BreakdownRow(rows, "Reward", "Popups.PrestigeInfo.TotalReward", nullptr, nullptr, true);
    // Six rows with five gaps between them: with a gap of 8 this is 6 * (52 + 8) - 8 = 352. A row
    // added above needs the 6 changed too, or the rows would run into the note.
    const float rows_h = 6 * (kRowHeight + sp.xs) - sp.xs;

    kit::LabelElement note = kit::Label(panel, "", kit::TextStyle::Small).Name("Requirement");
    // The lower parts are anchored to the panel's bottom and stack upwards: button, this note,
    // then the pack card. Each offset adds up the heights and gaps beneath it, so a change to one
    // height has to reach the offsets above it.
    note.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.l, kNoteHeight).Pos(0, sp.l + sp.button_height + sp.xs);
    note.Align(ui::HAlign::Center).Wrap().Color(pal.warning);
    if (ui::Label* l = note.label()) Loc::Set(*l, "UI.Supernova.Requirement");
    kit::ButtonElement go = kit::Button(panel, "", kit::Accent::Action).Name("Supernova");
    go.Anchor({0.5f, 0}).Size(360, sp.button_height).Pos(0, sp.l);
    if (ui::Label* l = go.caption()) Loc::Set(*l, "Common.Supernova");

    // The dark-matter pack on offer sits above the requirement; the panel grows while it shows.
    const float card_bottom = sp.l + sp.button_height + sp.xs + kNoteHeight + sp.s;
    monetisation::DarkMatterPackCardUI* card = monetisation::DarkMatterPackCardUI::Build(panel, kPackCardHeight);
    kit::Element(card->gameObject()).Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.l, kPackCardHeight).Pos(0, card_bottom);
    popup->PackCard = Ref<monetisation::DarkMatterPackCardUI>(card);
    popup->Panel = panel.rect();
    // The sum runs from top to bottom and leaves the pack card out; LayOut adds that part while
    // the card shows.
    popup->BaseHeight = rows_top + rows_h + sp.s + kNoteHeight + sp.xs + sp.button_height + sp.l;
    panel.Size(kWidth, popup->BaseHeight);
    // Fixed rows: a room too short scales the whole panel instead of squeezing it.
    popup->Fit = gameui::FitPanelToRoom(root, panel.rect(), {kWidth, popup->BaseHeight});
    popup->CloseButton = close.button();
    popup->SupernovaButton = go.button();
    popup->RequirementText = note.object();
    return root;
  };
}

void SupernovaInfoPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { Close(); });
  if (SupernovaButton) kit::Rebind(SupernovaButton->onClick, this, [this] { OnSupernovaClicked(); });
  Listen(PlayerData::DarkMatterPacksChanged, [this] { Refresh(); });
  if (PackCard) Listen(PackCard->Changed, [this] { LayOut(); });
  // The card's first refresh ran while the template was being built, before the listener above
  // existed, so the height has to be set once here by hand.
  LayOut();
  Refresh();
}

// Computes the height from BaseHeight each time instead of adjusting the current one, so repeated
// calls do not add up. With a BaseHeight of 600 and a gap of 12, a visible card gives 600 + 132 +
// 12 = 744. The width stays as the panel has it.
void SupernovaInfoPopup::LayOut() {
  if (!Panel) return;
  const float card = PackCard && PackCard->Showing() ? kPackCardHeight + kit::Theme::Current().spacing.s : 0;
  const Vec2 size{Panel->sizeDelta().x, BaseHeight + card};
  if (Fit) {
    // The authored size and the minimum height change together, so the fixed rows keep their full
    // height when the card adds to the panel.
    Fit->Authored = size;
    Fit->MinHeight = size.y;
    Fit->Apply();
  } else {
    Panel->setSizeDelta(size);
  }
}

void SupernovaInfoPopup::Refresh() {
  // Resetting here means a refresh caused by a signal also restarts the half-second wait.
  refresh_timer_ = 0;
  if (LifetimePrestigeText)
    Loc::SetText(*LifetimePrestigeText, "<sprite=" + std::to_string(kIconPrestige) + ">" +
                                  LifetimeText(SupernovaSystem::LifetimePrestigePointsAfterRun()));
  if (BaseRewardText) BaseRewardText->setText(SupernovaUi::Amount(SupernovaSystem::BaseGainPreview()));
  auto pack = [](const Ref<ui::Label>& label, bool epic) {
    if (!label) return;
    // A pack that is not owned shows the disabled text instead of a multiplier.
    if (SupernovaSystem::OwnsPack(epic)) Loc::SetText(*label, SupernovaUi::MultiplierText1(SupernovaSystem::PackMultiplierOf(epic)));
    else Loc::Set(*label, "Common.Disabled");
  };
  pack(PackMultText, false);
  pack(EpicPackMultText, true);
  if (TotalMultText) Loc::SetText(*TotalMultText, SupernovaUi::MultiplierText1(SupernovaSystem::PackMultiplier()));
  if (RewardText) RewardText->setText(SupernovaUi::Amount(SupernovaSystem::GainPreview()));
  // One answer drives both: the button is usable exactly when the requirement note is hidden.
  const bool can = SupernovaSystem::CanSupernova();
  if (SupernovaButton) SupernovaButton->setInteractable(can);
  if (RequirementText) RequirementText->SetActive(!can);
}

// Polling is needed because Init listens only to pack changes, while the run's points and the
// right to go supernova can change with no signal reaching this popup. Unscaled time keeps it
// going while game time is slowed or stopped.
void SupernovaInfoPopup::Update() {
  refresh_timer_ += Time::unscaledDeltaTime();
  if (refresh_timer_ >= 0.5f) Refresh();
}

void SupernovaInfoPopup::OnSupernovaClicked() {
  // A refused supernova leaves the popup open with its breakdown in view.
  if (SupernovaSystem::PerformSupernova()) Close();
}

void SupernovaInfoPopup::Close() { PopupFactory::CloseActivePopup(true, Callback()); }

const gameui::PopupKind SupernovaInfoPopup::Kind{"SupernovaInfoPopup", {}};

}  // namespace orv::supernova
