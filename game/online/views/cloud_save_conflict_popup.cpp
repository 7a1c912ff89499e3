/*
 * Shows this device's save and the cloud's side by side or stacked, and reports one choice between
 * them. SetData has to come before Init, which turns the two summaries into text and connects the
 * three buttons. Choose asks for confirmation before keeping this device's save, then closes the
 * popup and runs the choice. on_choice_ doubles as the undecided mark: it is emptied by the first
 * accepted choice or by OnHide, so a popup that goes away unanswered reports on_closed_ instead.
 */
#include "game/online/views/cloud_save_conflict_popup.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup_panel_fit.h"

namespace orv::online {

namespace kit = ui::kit;

std::string CloudSaveConflictPopup::Describe(const CloudSaveSummary& s, std::int64_t saved_ms, const AgeText& age) {
  std::vector<std::string> lines;
  if (!s.nickname.empty()) lines.push_back(s.nickname);
  // Progress is shown from 1 upwards, so an empty save with galaxy 0 and planet 0 reads as 1 and
  // 1.
  lines.push_back(Loc::Get("Popups.CloudConflict.Progress", std::max(1, s.galaxy), std::max(1, s.planet)));
  lines.push_back(Loc::Get("Popups.CloudConflict.Prestiges", s.prestiges));
  lines.push_back(Loc::Get("Popups.CloudConflict.Gems", std::to_string(s.gems)));
  // A time below 1 ms counts as not known. With a real time but no age function the line stays,
  // with an empty age.
  if (saved_ms < 1) lines.push_back(Loc::Get("Popups.CloudConflict.SavedUnknown"));
  else lines.push_back(Loc::Get("Popups.CloudConflict.Saved", age ? age(saved_ms) : std::string()));
  std::string out;
  // The line break goes before each line but the first, so the text neither starts nor ends with
  // one.
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

void CloudSaveConflictPopup::SetData(ConflictSides sides, AgeText age, std::function<void(ConflictChoice)> on_choice,
                                     std::function<void()> on_closed) {
  sides_ = std::move(sides);
  age_ = std::move(age);
  on_choice_ = std::move(on_choice);
  on_closed_ = std::move(on_closed);
}

void CloudSaveConflictPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  // A tap on the dark area would dismiss the question without an answer.
  closeOnClickDark = false;
  Ref<CloudSaveConflictPopup> self(this);
  auto bind = [&](Ref<ui::Button>& b, ConflictChoice c) {
    if (!b) return;
    b->onClick.Clear();
    b->onClick.Connect(this, [self, c] {
      if (self) self->Choose(c);
    });
  };
  bind(logOutButton, ConflictChoice::LogOut);
  bind(useCloudButton, ConflictChoice::UseCloud);
  bind(keepButton, ConflictChoice::KeepThisDevice);
  // Plain text: the nickname on either side may be another player's.
  if (LocalInfoText) Loc::SetPlainText(*LocalInfoText, Describe(sides_.local, sides_.local_saved_ms, age_));
  if (CloudInfoText) Loc::SetPlainText(*CloudInfoText, Describe(sides_.cloud, sides_.cloud_saved_ms, age_));
}

void CloudSaveConflictPopup::LateUpdate() {
  // In one column the panel grows with its rows, so a long language's texts still show the keep
  // button above the footer; the fit keeps it inside the room, where the rows scroll instead.
  gameui::TwoColumnRows* columns = columns_.get();
  gameui::PopupPanelFit* fit = fit_.get();
  const ui::RectTransform* rows = rows_.get();
  // With two columns the height is not driven by the rows, so it is left alone there.
  if (!columns || !fit || !rows || columns->Wide()) return;
  // Follows the rows both ways but not below the authored height of 1000. If title and footer took
  // 200, rows of 850.4 would give 1051, and rows of 700 would stay at 1000.
  const float tall = std::max(tall_.y, std::ceil(rows_room_ + rows->rect().height));
  // Ends the work in frames where nothing moved; rounding up keeps small fractions in the layout
  // from causing a new fit.
  if (tall == columns->Tall.y) return;
  // Both components hold the one-column height and must get the same value before Apply runs.
  columns->Tall.y = tall;
  fit->Authored.y = tall;
  fit->Apply();
}

void CloudSaveConflictPopup::Choose(ConflictChoice choice) {
  if (!on_choice_) return;  // a second tap
  // The test is repeated inside because the confirmation can be answered after the popup was
  // hidden or another choice went through.
  auto finish = [self = Ref<CloudSaveConflictPopup>(this), choice] {
    if (!self || !self->on_choice_) return;
    // Both callbacks are emptied before closing, so the OnHide that follows finds nothing to
    // report and the caller hears of the choice alone. The choice runs from the close callback, or
    // directly when there is no controller.
    auto act = std::exchange(self->on_choice_, nullptr);
    self->on_closed_ = nullptr;
    auto* popups = gameui::GamePopupController::Instance();
    if (!popups) return act(choice);
    popups->ClosePopup(self.get(), [act, choice] { act(choice); });
  };
  // The other two choices go through at once. Keeping this device's save waits for a yes, and a no
  // leaves the popup open with its choice still to be made.
  if (choice != ConflictChoice::KeepThisDevice) return finish();
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return finish();
  popups->ShowConfirmPopup(Loc::Get("Popups.Confirm.KeepThisDevice.Title"), Loc::Get("Popups.Confirm.KeepThisDevice.Body"),
                           Loc::Get("Popups.Confirm.KeepThisDevice.Confirm"), Loc::Get("Common.Cancel"),
                           [finish](bool yes) {
                             if (yes) finish();
                           });
}

// Emptying on_choice_ also disarms a confirmation that is still open. The exchange makes a second
// hide silent.
void CloudSaveConflictPopup::OnHide() {
  on_choice_ = nullptr;
  if (auto closed = std::exchange(on_closed_, nullptr)) closed();
}

Template CloudSaveConflictPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    constexpr Vec2 kSize{660, 1000};
    auto popup = kit::Popup(nullptr, Loc::Get("Popups.CloudConflict.Title"), kSize);
    popup.Name("CloudSaveConflictPopup");
    auto* p = popup.object()->AddComponent<CloudSaveConflictPopup>();
    p->titleText = popup.title().label();
    // The body scrolls where the panel gets shorter (a landscape screen) so its text keeps its size.
    popup.body().object()->SetActive(false);
    // Height taken above the rows by the title band and below them by the footer buttons, spacing
    // included; the fit, LateUpdate and the wide layout build on the same two values.
    const float top = sp.m + kit::TitleBandHeight() + sp.s, bottom = sp.l + sp.button_height + sp.m;
    kit::GroupElement body = gameui::ScrollingRows(popup.panel(), top, bottom, sp.l, sp.s);
    gameui::PopupPanelFit* fit = gameui::FitPanelToRoom(popup.object(), popup.panel().rect(), kSize);
    // Leaves at least 200 units of scrolling rows between title and footer.
    fit->MinHeight = top + bottom + 200;
    p->fit_ = fit;
    p->rows_ = body.rect();
    p->rows_room_ = top + bottom;
    p->tall_ = kSize;
    p->descriptionText = kit::Label(body, Loc::Get("Popups.CloudConflict.Description")).Wrap().label();
    // Writes the labels into the popup's fields through the references. The info label stays empty
    // until Init, as the template has no save data.
    auto side = [&](const char* title_key, Ref<ui::Label>& title, Ref<ui::Label>& info) {
      auto card = kit::Card(body).Preferred(-1, 230);
      auto col = kit::Column(card).Fill(16);
      title = kit::Label(col, Loc::Get(title_key), kit::TextStyle::Body).label();
      info = kit::Label(col, "", kit::TextStyle::Small).Wrap().Preferred(-1, 160).label();
    };
    side("Popups.CloudConflict.LocalTitle", p->localTitleText, p->LocalInfoText);
    side("Popups.CloudConflict.CloudTitle", p->cloudTitleText, p->CloudInfoText);
    p->warningText = kit::Label(body, Loc::Get("Popups.CloudConflict.Warning"), kit::TextStyle::Small)
                         .Wrap()
                         .Color(kit::Theme::Current().palette.warning)
                         .label();
    p->keepButton = kit::Button(body, Loc::Get("Popups.CloudConflict.KeepThisDevice"), kit::Accent::Action)
                        .Preferred(-1, 88)
                        .button();
    p->useCloudButton = kit::Button(popup.buttons(), Loc::Get("Popups.CloudConflict.UseCloud"), kit::Accent::Action,
                                    kit::ButtonKind::Secondary)
                            .button();
    p->logOutButton = kit::Button(popup.buttons(), Loc::Get("Popups.CloudConflict.LogOut"), kit::Accent::Warning,
                                  kit::ButtonKind::Secondary)
                          .button();
    // On a landscape screen: the two saves side by side at the top, level, to compare; the
    // description under this device's, the warning and the keep button under the cloud's, so
    // every choice shows at once.
    kit::GroupElement right = gameui::ScrollingRows(popup.panel(), top, bottom, sp.l, sp.s);
    // Hidden at first because the one-column layout keeps every row in the left list.
    right.transform()->parent()->gameObject()->SetActive(false);
    auto* columns = popup.object()->AddComponent<gameui::TwoColumnRows>();
    // The group returned by ScrollingRows holds the rows; its parent is the scrolling list that
    // has to be placed or hidden.
    auto list_of = [](const kit::GroupElement& g) { return ui::RectTransform::On(g.transform()->parent()->gameObject()); };
    columns->Left = list_of(body);
    columns->Right = list_of(right);
    columns->Tall = kSize;
    // Rows are counted in the order they were added: 0 description, 1 this device, 2 cloud, 3
    // warning, 4 keep button. The right column takes them from 2 on, and row 1 heads the left one.
    // Adding or moving a row above means changing these numbers.
    columns->FirstRight = 2;
    columns->LeftHead = 1;
    columns->Gap = sp.m;
    // Two columns of 540, the gap between them and both side margins; with a gap of 16 and margins
    // of 24 that would be 1144.
    columns->WideWidth = 2 * 540 + sp.m + 2 * sp.l;
    columns->WideHeight = top + bottom + 400;
    p->columns_ = columns;
    return popup.object();
  };
}

}  // namespace orv::online
