/*
 * Builds the HUD icon button and keeps its caption, badge and glyph in step with ExoticSystem.
 * Signals connected while the component is enabled drive Refresh, the glyph pulse and the star
 * toasts. Update covers what depends on time alone: it rewrites the countdown once a second and
 * compares the week index every TickInterval seconds.
 */
#include "game/supernova/exotic/views/exotic_button.h"

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/supernova/exotic/exotic_system.h"
#include "game/supernova/exotic/views/exotic_ui.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/hud_view.h"
#include "game/supernova/exotic/views/exotic_weapons_popup.h"

namespace orv::exotic {

namespace kit = ui::kit;

GameObject* ExoticButtonUI::Build() {
  const kit::Theme& th = kit::Theme::Current();
  GameObject* go = gameui::BuildIconButton(kIconGem, " ");
  auto* ui = go->AddComponent<ExoticButtonUI>();
  if (auto* b = go->GetComponent<ui::Button>()) kit::Rebind(b->onClick, ui, [ui] { ui->Open(); });
  // The glyph and the caption the icon button made.
  for (int i = 0; i < go->transform()->childCount(); ++i) {
    Transform* child = go->transform()->GetChild(i);
    // The first child is taken as the glyph whatever its name, so this loop has to run before the
    // badge is added and relies on the glyph being made first.
    if (!ui->Icon) ui->Icon = child;
    if (child->gameObject()->name() == "Caption")
      if (auto* label = child->gameObject()->GetComponentInChildren<ui::Label>()) ui->Caption = label;
  }
  auto badge = kit::Image(go, th.KnobSprite(), th.palette.warning, "Badge").Anchor({1, 1}).Size(34, 34).Pos(-4, -4);
  kit::Label(badge, "!", kit::TextStyle::Small).Fill().Align(ui::HAlign::Center).Color(th.palette.text);
  auto* n = badge.object()->AddComponent<widgets::NotificationUI>();
  n->image = badge.image();
  n->notificationSprite = th.KnobSprite();
  n->adSprite = th.KnobSprite();
  n->SetType(widgets::NotificationType::Notification);
  ui->Notification = n;
  return go;
}

void ExoticButtonUI::OnEnable() {
  links_.push_back(ExoticSystem::Changed.Connect(this, [this] { Refresh(); }));
  links_.push_back(ExoticSystem::ShardsMined.Connect(this, [this](std::int64_t) { kick_ = 1; }));
  links_.push_back(ExoticSystem::StarGained.Connect(this, [](AttackKind kind, std::int32_t star) {
    gameui::GameplayUI* hud = gameui::GameplayUI::Instance;
    if (!hud) return;
    // Star 1 is the unlock itself and gets its own text; from star 2 on the toast names the star
    // reached.
    hud->ShowMilestoneToast(star > 1 ? Loc::Get("Messages.ExoticStar", Loc::WeaponName(kind), star)
                                     : Loc::Get("Messages.ExoticUnlocked", Loc::WeaponName(kind)));
  }));
  // Without this the first Update would compare the real week with the starting minimum value and
  // announce a change that did not happen.
  shown_week_ = ExoticSystem::WeekIndex();
  Refresh();
}

void ExoticButtonUI::OnDisable() {
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
}

void ExoticButtonUI::Refresh() {
  if (widgets::NotificationUI* n = Notification.get()) n->EnableNotification(ExoticSystem::HasNotification());
  if (ui::Label* c = Caption.get()) Loc::SetText(*c, ExoticUi::ShortTimeLeft(ExoticSystem::SecondsLeftInWeek()));
}

void ExoticButtonUI::Update() {
  const float dt = Time::unscaledDeltaTime();
  if (kick_ > 0) {
    // Falls by 5 a second, so a pulse lasts about 0.2 s: scale 1.22 at kick 1, 1.11 at 0.5, and
    // exactly 1 on the frame that reaches 0.
    kick_ = std::max(0.0f, kick_ - 5 * dt);
    if (Transform* icon = Icon.get()) icon->setLocalScale({1 + 0.22f * kick_, 1 + 0.22f * kick_, 1});
  }
  const float now = Time::realtimeSinceStartup();
  if (now >= next_caption_) {
    next_caption_ = now + 1;
    if (ui::Label* c = Caption.get()) Loc::SetText(*c, ExoticUi::ShortTimeLeft(ExoticSystem::SecondsLeftInWeek()));
  }
  if (now < next_tick_) return;
  next_tick_ = now + TickInterval;
  const std::int32_t week = ExoticSystem::WeekIndex();
  if (week != shown_week_) {
    // Stored before the notification, so one turn of the week is announced once.
    shown_week_ = week;
    ExoticSystem::NotifyChanged();
  }
}

void ExoticButtonUI::Open() {
  auto* popups = gameui::GamePopupController::Instance();
  // A press while another popup is up is dropped, not queued.
  if (!popups || PopupFactory::IsPopupActive()) return;
  popups->Open(ExoticWeaponsPopup::Kind, nullptr, false);
}

}  // namespace orv::exotic
