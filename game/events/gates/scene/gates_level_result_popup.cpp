/*
 * Builds the result popup in code and fills it from the run's outcome and amounts. The template's
 * builder creates the widgets and stores references to them in the component; Init then keeps the
 * completion callback, wires the button and calls Render, which gets its texts and flags from
 * GatesResultTexts::For. The button leads to OnContinueClicked, which closes the popup and passes
 * the callback on.
 */
#include "game/events/gates/scene/gates_level_result_popup.h"

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/kit/theme.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"

namespace orv::gates {
namespace {
namespace kit = ui::kit;
}

Template GatesLevelResultPopup::MakeTemplate() {
  return [] {
    // The theme is read when the builder runs, not when the template is made, so each popup built
    // takes the theme current at that moment.
    const kit::Theme& t = kit::Theme::Current();
    auto popup = kit::Popup(nullptr, "", {600, 470});
    popup.Name("GatesLevelResultPopup");
    auto* p = popup.object()->AddComponent<GatesLevelResultPopup>();
    p->closeOnClickDark = false;
    p->title_ = popup.title().label();
    p->result_ = kit::Label(popup.body(), "", ui::kit::TextStyle::Body).Wrap().Align(ui::HAlign::Center).Preferred(-1, 60).label();
    auto rewards = kit::Column(popup.body(), t.spacing.s).Preferred(-1, 160);
    p->rewards_ = rewards.object();
    p->rewards_label_ = kit::Label(rewards, "", ui::kit::TextStyle::Small).Preferred(-1, 36).label();
    auto row = kit::Row(rewards, t.spacing.l).Preferred(-1, 110);
    row.Align(ui::Alignment::MiddleCenter);
    // The two references are taken by reference, so one lambda builds all three slots and fills a
    // different pair of members each time.
    auto slot = [&](int glyph, Color tint, Ref<GameObject>& slot_ref, Ref<ui::Label>& text_ref) {
      auto card = kit::Card(row, "Slot").Preferred(150, 110);
      kit::Icon(card, glyph, 46).Color(tint).Anchor({0.5f, 1}).Pivot({0.5f, 1}).Pos(0, -8);
      text_ref = kit::Label(card, "", ui::kit::TextStyle::Number).Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(0, 36).Pos(0, 4).label();
      slot_ref = card.object();
    };
    slot(kIconCrystal, t.palette.action, p->gate_gems_slot_, p->gate_gems_);
    slot(kIconGem, t.palette.gems, p->gems_slot_, p->gems_);
    slot(kIconSatelliteCurrency, t.palette.credits, p->satellite_slot_, p->satellite_);
    auto button = kit::FooterButton(popup.panel(), kit::Accent::Action, "Continue");
    p->continue_ = button.button();
    p->continue_text_ = button.caption();
    Loc::Set(*p->continue_text_, "Common.Continue");
    Loc::Set(*p->rewards_label_, "Common.YourRewards");
    return popup.object();
  };
}

void GatesLevelResultPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  closeOnClickDark = false;
  if (ui::Button* b = continue_.get()) kit::Rebind(b->onClick, this, [this] { OnContinueClicked(); });
  Render();
}

void GatesLevelResultPopup::Render() {
  // shown_ is a snapshot: a change to Outcome, Gems or Satellite after Init is not seen until
  // Render runs again.
  shown_ = GatesResultTexts::For(Outcome, Gems, Satellite);
  if (ui::Label* l = title_.get()) {
    Loc::SetText(*l, shown_.title);
    l->setColor(shown_.won ? WinColor : LoseColor);
  }
  if (ui::Label* l = result_.get()) Loc::SetText(*l, shown_.result);
  if (GameObject* r = rewards_.get()) r->SetActive(shown_.rewards_shown);
  if (GameObject* s = gate_gems_slot_.get()) s->SetActive(shown_.gate_gems_shown);
  if (GameObject* s = gems_slot_.get()) s->SetActive(shown_.gems_shown);
  if (GameObject* s = satellite_slot_.get()) s->SetActive(shown_.satellite_shown);
  if (ui::Label* l = gate_gems_.get()) Loc::SetText(*l, shown_.gate_gems);
  if (ui::Label* l = gems_.get()) Loc::SetText(*l, shown_.gems);
  if (ui::Label* l = satellite_.get()) Loc::SetText(*l, shown_.satellite);
}

void GatesLevelResultPopup::OnContinueClicked() {
  // closing_ is never set back, so a second click while the popup is still closing cannot hand the
  // completion on twice.
  if (closing_) return;
  closing_ = true;
  // With a popup controller the close goes through it; without one the popup hides itself. Both
  // paths carry the callback, so the opener's completion does not depend on a controller being
  // there.
  if (gameui::GamePopupController* popups = gameui::GamePopupController::Instance())
    popups->ClosePopup(this, Callback());
  else
    Hide(Callback(), true);
}

}  // namespace orv::gates
