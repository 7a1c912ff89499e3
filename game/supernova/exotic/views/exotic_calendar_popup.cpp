/*
 * Lays out one card per weapon in ExoticSystem::WeaponOrder and fills the cards from the system's
 * current state. MakeTemplate builds empty rows, Init wires the close button and the Changed
 * signal, and Bind then decides which weapon each row stands for. After that Refresh, run by the
 * signal and once a second by Update, rewrites the values in place and goes back to Bind when the
 * week index differs from the bound one.
 */
#include "game/supernova/exotic/views/exotic_calendar_popup.h"

#include <algorithm>

#include "engine/core/time.h"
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
constexpr float kWidth = 680, kRowWidth = 620, kRowHeight = 132;
}  // namespace

Template ExoticCalendarPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("ExoticCalendarPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<ExoticCalendarPopup>();
    kit::ImageElement panel = kit::Panel(root, "Panel");
    kit::PopupHead head = kit::PopupTitle(panel);
    kit::LabelElement title = head.title;
    kit::ButtonElement close = head.close;
    // Distance from the panel's top to the next free place: a block is placed at -y, then y grows
    // by its height and a gap.
    float y = head.content_top;
    kit::LabelElement desc = kit::Label(panel, "", kit::TextStyle::Small).Name("Description");
    desc.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(kRowWidth, 64).Pos(0, -y).Wrap().Align(ui::HAlign::Center);
    desc.Color(pal.text_muted);
    y += 64 + sp.s;
    for (int i = 0; i < static_cast<int>(ExoticSystem::WeaponOrder.size()); ++i) {
      kit::ImageElement card = kit::Card(panel, "Row" + std::to_string(i)).Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1});
      card.Size(kRowWidth, kRowHeight).Pos(0, -y);
      Row row;
      kit::ImageElement current = kit::Box(card, ExoticUi::Green.WithAlpha(0.16f), "Current").Fill(0);
      row.CurrentFrame = current.object();
      kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
      name.Anchors({0, 1}, {0, 1}).Pivot({0, 1}).Size(300, 40).Pos(sp.m, -sp.s).Color(pal.text);
      kit::LabelElement when = kit::Label(card, "", kit::TextStyle::Small).Name("When");
      when.Anchors({1, 1}, {1, 1}).Pivot({1, 1}).Size(280, 40).Pos(-sp.m, -sp.s).Align(ui::HAlign::Right).Color(pal.text_muted);
      for (int s = 0; s < kStars; ++s) {
        kit::ImageElement star = kit::Icon(card, kIconPrestige, 30).Anchors({0, 0}, {0, 0}).Pivot({0, 0});
        // A step of 34 leaves 4 units between icons 30 wide, so the fifth star starts 136 to the
        // right of the first.
        star.Pos(sp.m + 34.0f * static_cast<float>(s), sp.s + 6);
        row.Stars[static_cast<std::size_t>(s)] = star.image();
      }
      kit::ImageElement track = kit::Box(card, pal.raised, "Track").Anchors({1, 0}, {1, 0}).Pivot({1, 0});
      track.Size(360, 34).Pos(-sp.m, sp.s + 4);
      kit::ImageElement fill = kit::Box(track, ExoticUi::Green.WithAlpha(0.85f), "Fill").Fill(0).FillAmount(0);
      kit::LabelElement amount = kit::Label(track, "", kit::TextStyle::Small).Name("Amount");
      amount.Fill(0).Align(ui::HAlign::Center).Color(pal.text);
      row.NameText = name.label();
      row.WhenText = when.label();
      row.Fill = fill.image();
      row.AmountText = amount.label();
      popup->Rows.push_back(row);
      y += kRowHeight + sp.s;
    }
    const float height = y + sp.l;
    // The panel can be sized only here, once the loop has added all the rows to y.
    panel.Size(kWidth, height);
    // The rows sit at fixed offsets, so the minimum is the full height and the panel is not
    // squeezed below its content.
    if (gameui::PopupPanelFit* fit = gameui::FitPanelToRoom(root, panel.rect(), {kWidth, height})) fit->MinHeight = height;
    popup->CloseButton = close.button();
    popup->TitleText = title.label();
    popup->DescriptionText = desc.label();
    if (ui::Label* l = title.label()) Loc::Set(*l, "Popups.ExoticCalendar.Title");
    if (ui::Label* l = desc.label()) Loc::Set(*l, "Popups.ExoticCalendar.Desc");
    return root;
  };
}

void ExoticCalendarPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { PopupFactory::CloseActivePopup(true, Callback()); });
  // A second Init on the same popup must not connect again, or one change would run Refresh twice.
  if (!subscribed_) {
    subscribed_ = true;
    ExoticSystem::Changed.Connect(this, [this] { Refresh(); });
  }
  Bind();
}

void ExoticCalendarPopup::Bind() {
  week_ = ExoticSystem::WeekIndex();
  const auto n = static_cast<std::int32_t>(ExoticSystem::WeaponOrder.size());
  // A weapon that is not in the order would give a negative index, and the remainder below could
  // then turn into a huge unsigned one; such a case starts the list at the first weapon instead.
  const std::int32_t p = std::max(0, ExoticSystem::IndexOf(ExoticSystem::CurrentWeapon()));
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(Rows.size()) && i < n; ++i) {
    Row& row = Rows[static_cast<std::size_t>(i)];
    // Wraps round the rotation from this week's weapon: with 4 weapons and p = 2 the rows take
    // indices 2, 3, 0, 1.
    row.Kind = ExoticSystem::WeaponOrder[static_cast<std::size_t>((p + i) % n)];
    if (row.NameText) Loc::SetText(*row.NameText, Loc::WeaponName(row.Kind));
    RefreshRow(row);
  }
}

void ExoticCalendarPopup::Refresh() {
  // A new week changes which weapon belongs in which row, so updating the values alone would leave
  // the old order standing.
  if (ExoticSystem::WeekIndex() != week_) {
    Bind();
    return;
  }
  for (Row& row : Rows) RefreshRow(row);
}

void ExoticCalendarPopup::RefreshRow(Row& row) {
  const bool current = row.Kind == ExoticSystem::CurrentWeapon();
  if (row.WhenText) {
    if (current) Loc::Set(*row.WhenText, "Common.EndsIn", ExoticUi::TimeLeft(ExoticSystem::SecondsLeftInWeek()));
    else Loc::Set(*row.WhenText, "Popups.Exotic.ReturnsIn", ExoticUi::TimeLeft(ExoticSystem::SecondsUntil(row.Kind)));
  }
  if (GameObject* f = row.CurrentFrame.get()) f->SetActive(current);
  const std::int32_t stars = ExoticSystem::Stars(row.Kind);
  // Star images count from 0, so 3 stars light images 0, 1 and 2 and dim the other two.
  for (int s = 0; s < kStars; ++s)
    if (ui::Image* img = row.Stars[static_cast<std::size_t>(s)].get()) img->setColor(s < stars ? ExoticUi::Green : ExoticUi::Dim);
  std::int64_t have = 0, need = 0;
  // StepProgress also writes have and need, so it has to run before the amount text is made. The
  // bar is clamped to 0..1, while the text shows the amounts as they come.
  const float fill = ExoticSystem::StepProgress(row.Kind, have, need);
  if (ui::Image* f = row.Fill.get()) f->setFillAmount(std::clamp(fill, 0.0f, 1.0f));
  if (row.AmountText) Loc::SetText(*row.AmountText, std::to_string(have) + " / " + std::to_string(need));
}

void ExoticCalendarPopup::Update() {
  const float now = Time::realtimeSinceStartup();
  if (now < next_tick_) return;
  // Real time paces the countdown, and as next_tick_ starts at 0 the first Update refreshes at
  // once.
  next_tick_ = now + 1;
  Refresh();
}

const gameui::PopupKind ExoticCalendarPopup::Kind{"ExoticCalendarPopup", {.order = gameui::InitOrder::ShowFirst}};

}  // namespace orv::exotic
