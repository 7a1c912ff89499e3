/*
 * Shows the two options of one evolution tier as cards with running previews and passes the picked
 * one to ExoticSystem. SetInput has to supply the weapon and tier before Init, which reads them
 * for the texts and for the two preview stages. A press on a card goes to Select, which holds the
 * choice in selected_ and enables the confirm button; Confirm then asks the system and closes the
 * popup if the choice is accepted. The stages live outside the popup's own objects, so OnDestroy
 * has to remove them.
 */
#include "game/supernova/exotic/views/exotic_evolution_popup.h"

#include <algorithm>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/supernova/exotic/exotic_system.h"
#include "game/supernova/exotic/views/exotic_ui.h"
#include "game/ui/popup_panel_fit.h"

namespace orv::exotic {

namespace kit = ui::kit;

namespace {
constexpr float kWidth = 680;
// Two cards and the gap between them have to fit kWidth: 2 * 310 = 620, which leaves 60 of the 680
// for the gap and both margins.
constexpr float kCardWidth = 310, kCardHeight = 520, kPreviewHeight = 300;
}  // namespace

Template ExoticEvolutionPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("ExoticEvolutionPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<ExoticEvolutionPopup>();
    kit::ImageElement panel = kit::Panel(root, "Panel");
    // The choice is final: no corner close, only the confirm button.
    kit::PopupHead head = kit::PopupTitle(panel, /*corner_close=*/false);
    kit::LabelElement title = head.title;
    float y = head.content_top;
    kit::LabelElement name = kit::Label(panel, "", kit::TextStyle::Body).Name("WeaponName");
    name.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(2 * kCardWidth + sp.s, 44).Pos(0, -y).Align(ui::HAlign::Center);
    name.Color(ExoticUi::Green);
    y += 44 + sp.s;
    kit::GroupElement row = kit::Row(panel, sp.s).Name("Cards");
    row.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(2 * kCardWidth + sp.s, kCardHeight).Pos(0, -y);
    row.ControlSize(false, false).Expand(false, false);
    for (int i = 0; i < 2; ++i) {
      kit::ImageElement card = kit::Card(row, i == 0 ? "CardA" : "CardB").Size(kCardWidth, kCardHeight).Preferred(kCardWidth, kCardHeight);
      // The button sits on the card's own object, so the card's image has to take the pointer
      // hits.
      card.Raycast(true);
      auto* button = card.object()->AddComponent<ui::Button>();
      kit::ImageElement selected = kit::Box(card, ExoticUi::Green.WithAlpha(0.22f), "Selected").Fill(0);
      // Has the same rectangle as the preview and is created before it, so the dark box is what
      // shows when no stage could be spawned and the preview is fully transparent.
      kit::Box(card, Color{0.02f, 0.02f, 0.06f, 1}, "PreviewBackdrop").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1})
          .Size(-2 * sp.s, kPreviewHeight).Pos(0, -sp.s);
      kit::Element view = kit::Rect(card, "Preview").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.s, kPreviewHeight).Pos(0, -sp.s);
      auto* image = view.object()->AddComponent<ui::RawImage>();
      // The preview lies over the card and must leave the pointer to the button beneath it.
      image->raycastTarget = false;
      kit::LabelElement option = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
      option.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.s, 44).Pos(0, -(2 * sp.s + kPreviewHeight)).Align(ui::HAlign::Center);
      option.Color(ExoticUi::Green);
      kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
      // The description gets what is left of the card: 520 - 300 - 44 = 176, less four gaps. Three
      // of them lie above it and the fourth stays free at the bottom.
      desc.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.s, kCardHeight - kPreviewHeight - 44 - 4 * sp.s);
      desc.Pos(0, -(3 * sp.s + kPreviewHeight + 44)).Wrap().Align(ui::HAlign::Center, ui::VAlign::Top).Color(pal.text_muted);
      Card& c = popup->Cards[static_cast<std::size_t>(i)];
      c.Button = button;
      c.Preview = image;
      c.NameText = option.label();
      c.DescriptionText = desc.label();
      c.SelectedFrame = selected.object();
    }
    y += kCardHeight + sp.s;
    kit::LabelElement hint = kit::Label(panel, "", kit::TextStyle::Small).Name("Hint");
    hint.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(2 * kCardWidth, 36).Pos(0, -y).Align(ui::HAlign::Center).Color(pal.text_muted);
    y += 36 + sp.s;
    kit::ButtonElement confirm = kit::FooterButton(panel, kit::Accent::Success, "Confirm");
    const float height = y + sp.button_height + sp.l;
    panel.Size(kWidth, height);
    // Every part sits at a fixed place from the top, so a short screen scales the panel whole.
    if (gameui::PopupPanelFit* fit = gameui::FitPanelToRoom(root, panel.rect(), {kWidth, height})) fit->MinHeight = height;
    popup->ConfirmButton = confirm.button();
    popup->TitleText = title.label();
    popup->WeaponNameText = name.label();
    popup->HintText = hint.label();
    if (ui::Label* l = title.label()) Loc::Set(*l, "Popups.ExoticEvolution.Title");
    if (ui::Label* l = hint.label()) Loc::Set(*l, "Popups.ExoticEvolution.Hint");
    if (ui::Label* l = confirm.caption()) Loc::Set(*l, "Popups.ExoticEvolution.Confirm");
    return root;
  };
}

void ExoticEvolutionPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  closeOnClickDark = false;  // the choice is final: only the confirm button closes it
  if (ConfirmButton) kit::Rebind(ConfirmButton->onClick, this, [this] { Confirm(); });
  if (WeaponNameText) Loc::SetText(*WeaponNameText, Loc::WeaponName(Weapon));
  std::int32_t a1 = 0, a2 = 0, b1 = 0, b2 = 0;
  // Fills one pair of evolution choices per option; the pairs become evo1 and evo2 of the two
  // previews.
  ExoticUi::OptionBuilds(Weapon, Tier, a1, a2, b1, b2);
  const std::int32_t star = ExoticSystem::EvolutionStar(Tier);
  const std::int32_t builds[2][2] = {{a1, a2}, {b1, b2}};
  for (int i = 0; i < 2; ++i) {
    Card& c = Cards[static_cast<std::size_t>(i)];
    // Options count from 1, because 0 in selected_ means that nothing is picked.
    const std::int32_t option = i + 1;
    if (c.Button) kit::Rebind(c.Button->onClick, this, [this, option] { Select(option); });
    if (c.NameText) Loc::SetText(*c.NameText, ExoticUi::EvolutionName(Weapon, Tier, option));
    if (c.DescriptionText) Loc::SetText(*c.DescriptionText, ExoticUi::EvolutionDescription(Weapon, Tier, option));
    // Slots 2 and 3 put the two stages at different places in the world, so neither camera films
    // the other's scene. The 0.8 is the aspect used while the image has no usable size yet.
    stages_[static_cast<std::size_t>(i)] =
        ExoticPreviewStage::SpawnInto(c.Preview.get(), Weapon, star, builds[i][0], builds[i][1], 0.8f, 2 + i);
  }
  // Needs both stages to exist; if either failed to spawn, the other simply runs on its own clock.
  ExoticPreviewStage::Pair(stages_[0].get(), stages_[1].get());
  // Opens with no card picked, which also disables the confirm button until the player presses
  // one.
  Select(0);
}

void ExoticEvolutionPopup::Select(std::int32_t option) {
  // Any value other than 1 or 2 clears the choice.
  selected_ = option == 1 || option == 2 ? option : 0;
  for (int i = 0; i < 2; ++i) {
    Card& c = Cards[static_cast<std::size_t>(i)];
    const bool mine = selected_ == i + 1, other = selected_ != 0 && !mine;
    if (GameObject* f = c.SelectedFrame.get()) f->SetActive(mine);
    // A card is dimmed only when the other one is picked; with no choice made both stay at full
    // strength.
    const float a = other ? 0.45f : 1.0f;
    // Without a stage the image was made transparent by SpawnInto, and colouring it here would
    // show an empty white box.
    if (ui::RawImage* img = c.Preview.get(); img && stages_[static_cast<std::size_t>(i)]) img->setColor(Color{1, 1, 1, a});
    if (c.NameText) c.NameText->setColor(ExoticUi::Green.WithAlpha(a));
    if (c.DescriptionText) c.DescriptionText->setColor(Color{1, 1, 1, a});
  }
  if (ConfirmButton) ConfirmButton->setInteractable(selected_ != 0);
}

bool ExoticEvolutionPopup::Confirm() {
  if (selected_ == 0) return false;
  ExoticRefusal why = ExoticRefusal::None;
  // On a refusal the popup stays open with the selection kept, so the player can read the reason
  // and pick again.
  if (!ExoticSystem::ChooseEvolution(Weapon, Tier, selected_, &why)) {
    if (auto* popups = gameui::GamePopupController::Instance()) popups->ShowWarning(Loc::Get(ExoticRefusalKey(why)));
    return false;
  }
  PopupFactory::CloseActivePopup(true, Callback());
  return true;
}

void ExoticEvolutionPopup::OnDestroy() {
  // The stages are created without a parent, so destroying the popup would leave them and their
  // cameras running.
  for (int i = 0; i < 2; ++i)
    ExoticPreviewStage::Clear(stages_[static_cast<std::size_t>(i)], Cards[static_cast<std::size_t>(i)].Preview.get());
}

const gameui::PopupKind ExoticEvolutionPopup::Kind{"ExoticEvolutionPopup", {.order = gameui::InitOrder::ShowFirst}};

}  // namespace orv::exotic
