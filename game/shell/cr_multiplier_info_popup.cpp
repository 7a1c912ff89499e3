/*
 * Builds the credit multiplier popup's widget tree, keeps its numbers current while it is open,
 * and opens it from the HUD button. The template fixes the number of rows and their headings and
 * leaves the value labels empty. Init then creates the view model, and Refresh writes its rows
 * into those labels. Labels and rows are matched by index alone, so the code relies on the
 * breakdown's fixed order with the total last.
 */
#include "game/shell/cr_multiplier_info_popup.h"

#include <cmath>

#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/localization/localization.h"
#include "game/seams/mode_boost_info.h"
#include "game/seams/popup_hooks.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup_panel_fit.h"

namespace orv {

Template CrMultiplierInfoPopup::MakeTemplate() {
  return [] {
    using namespace ui::kit;
    const Theme& th = Theme::Current();
    const Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("CrMultiplierInfoPopup");
    Element(root).Fill(0);
    auto* popup = root->AddComponent<CrMultiplierInfoPopup>();

    // Only the row count and the heading keys are used here; the values are read again by the view
    // model once Init runs.
    const std::vector<CreditMultiplierRow> rows = CreditMultiplierBreakdown::Rows();
    const float row_h = 64;
    const float title_h = TitleBandHeight();
    const float list_h = static_cast<float>(rows.size()) * (row_h + sp.xs);
    // The bottom band adds up the close button's margin, its height and a gap, so the list ends
    // above the button.
    const float top = sp.m + title_h + sp.s, bottom = sp.l + sp.button_height + sp.m;
    const Vec2 size{640, top + list_h + bottom};
    ImageElement panel = Panel(root, "Panel").Size(size);
    LabelElement title = PopupTitle(panel, false).title;
    // On a short screen the panel gets shorter and the rows scroll, at their own type size.
    gameui::FitPanelToRoom(root, panel.rect(), size)->MinHeight = top + bottom + 3 * (row_h + sp.xs);
    // On a landscape screen the rows stand in two columns, so the total shows without a scroll.
    gameui::TwoColumnLists lists = gameui::TwoColumnScrollingRows(root, panel, top, bottom, sp.l, sp.xs, size,
                                                                  row_h + sp.xs, 2 * 540 + sp.m + 2 * sp.l);
    lists.columns->Gap = sp.m;
    GroupElement list = lists.left;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const bool total = i + 1 == rows.size();
      // The total stands apart in the credits' gold; the factors sit on plain cards.
      ImageElement card = Card(list, total ? "Total" : "Row").Preferred(-1, row_h);
      if (total) card.Color(th.palette.raised);
      LabelElement heading = Label(card, "", total ? TextStyle::Body : TextStyle::Small).Name("Heading");
      heading.Fill(ui::Padding{sp.m, 200, 0, 0}).Align(ui::HAlign::Left).AutoSize();
      LabelElement value = Label(card, "", TextStyle::Number).Name("Value");
      value.Fill(ui::Padding{360, sp.m, 0, 0}).Align(ui::HAlign::Right);
      if (ui::Label* l = heading.label()) Loc::Set(*l, rows[i].HeadingKey);
      // Pushed even when a label is null, so that index i keeps meaning the same row; Refresh
      // skips the null ones.
      popup->HeaderTexts.push_back(heading.label());
      popup->ValueTexts.push_back(value.label());
    }
    ButtonElement close = Button(panel, "", Accent::Action, ButtonKind::Secondary).Name("Close");
    close.Dock(ui::RectTransform::Edge::Bottom, sp.button_height, sp.l);
    if (auto* r = close.rect()) {
      // Both anchors meet at the bottom centre, so the size delta below is the button's actual
      // size, 280 wide whatever the panel's width.
      r->setAnchors({0.5f, 0}, {0.5f, 0});
      r->setSizeDelta({280, sp.button_height});
    }
    if (ui::Label* caption = close.caption()) Loc::Set(*caption, "Common.Close");
    popup->TitleText = title.label();
    if (popup->TitleText) Loc::Set(*popup->TitleText, CreditMultiplierBreakdown::kTitleKey);
    popup->CloseButton = close.button();
    return root;
  };
}

void CrMultiplierInfoPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (CloseButton) ui::kit::Rebind(CloseButton->onClick, this, [this] { OnCloseClicked(); });
  // The view model listens to every source of the rows until the popup goes.
  model_ = std::make_unique<CreditMultiplierViewModel>();
  // The model's constructor has already built its rows and emitted Changed before this connection
  // exists, so the labels get their first values from the direct Refresh below.
  model_->Changed.Connect([this] { Refresh(); });
  Refresh();
}

void CrMultiplierInfoPopup::Refresh() {
  if (!model_) return;
  const auto& rows = model_->rows();
  const ui::kit::Palette& p = ui::kit::Theme::Current().palette;
  for (std::size_t i = 0; i < rows.size() && i < ValueTexts.size(); ++i) {
    ui::Label* l = ValueTexts[i].get();
    if (!l) continue;
    Loc::SetText(*l, rows[i].Text);
    // A factor that does nothing reads muted; the total keeps the credits' gold.
    const bool total = i + 1 == rows.size();
    // The same test as ValueText, so a row is muted when its text reads as disabled: 1.00005 is
    // muted, 1.8 is not, and the base row at 1.0 is not because it is always shown.
    const bool neutral = !rows[i].AlwaysShown && std::fabs(rows[i].Value - 1.0) < CreditMultiplierBreakdown::kNeutralTolerance;
    l->setColor(total ? p.credits : neutral ? p.text_muted : p.text);
  }
}

void CrMultiplierInfoPopup::OnCloseClicked() { PopupFactory::CloseActivePopup(true, Callback()); }

// Destroying the model disconnects it from its sources, so later changes no longer reach this
// popup's labels.
void CrMultiplierInfoPopup::OnDestroy() { model_.reset(); }

void CRMultipliersInfoButtonUI::Init() {
  if (!Button) return;
  ui::kit::Rebind(Button->onClick, this, [this] { Open(); });
}

const gameui::PopupKind CrMultiplierInfoPopup::Kind{"CrMultiplierInfoPopup", {.missing = gameui::MissingGroup::Warning}};

// Called again on later presses of the info button; the Find check keeps it from installing a
// second template.
void CrMultiplierInfoPopup::InstallTemplate(gameui::GamePopupController& popups) {
  if (!popups.Find(Kind.id())) popups.Kept() += popups.Install(Kind, MakeTemplate());
}

void CRMultipliersInfoButtonUI::Open() {
  gameui::GamePopupController* popups = gameui::GamePopupController::Instance();
  if (!popups) return;
  if (const ModeBoostInfo* mode = ModeBoostInfos::Active()) {
    popups->Open(mode->popup_kind, {}, false);
    return;
  }
  CrMultiplierInfoPopup::InstallTemplate(*popups);
  popups->Open(CrMultiplierInfoPopup::Kind, {}, false);
}

}  // namespace orv
