/*
 * Runs the collector's button and builds it from kit parts. BuildCollectorButton makes the images,
 * the badge and the component and links them, OnEnable wires the tap, and Update then turns the
 * fill and switches the badge. The badge is only touched when its state changes, with drawn_ and
 * full_ remembering what was last shown.
 */
#include "game/events/asteroid/screens/asteroid_collector_button_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "game/events/asteroid/screens/asteroid_screens.h"
#include "game/events/framework/collector_badge.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/ui/widgets/pointers.h"

namespace orv::events {

namespace kit = ui::kit;

float AsteroidCollectorButtonUI::FillAt(double unscaled_seconds, float cycle_seconds) {
  return CollectorBadge::Sweep(unscaled_seconds, cycle_seconds);
}

void AsteroidCollectorButtonUI::OnEnable() {
  // Forgets the last drawn state, so the next Update sets the badge even if the collector's state
  // is the same as before.
  drawn_ = false;
  if (ui::Button* b = Button.get()) kit::Rebind(b->onClick, this, [] { AsteroidScreens::OpenCollector(); });
}

void AsteroidCollectorButtonUI::Update() {
  // The sweep follows the unscaled clock alone and doesn't show how much the collector holds.
  if (ui::Image* fill = FillImage.get()) fill->setFillAmount(FillAt(Time::unscaledTimeAsDouble(), FillCycleSeconds));
  AsteroidEvent* e = AsteroidScreens::Event();
  // With no event the collector counts as not full, which turns the badge off.
  const bool full = e && e->run().collector.IsFull();
  if (drawn_ && full == full_) return;
  drawn_ = true;
  full_ = full;
  if (widgets::NotificationUI* n = Notification.get()) n->EnableNotification(full);
}

AsteroidCollectorButtonUI* BuildCollectorButton(kit::Parent parent, std::int32_t glyph) {
  const kit::Theme& th = kit::Theme::Current();
  constexpr float kSize = 88;
  auto button = kit::Button(parent, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("CollectorButton");
  button.Size(kSize, kSize).Preferred(kSize, kSize);
  // The ring that fills, under the gem.
  auto fill = kit::Image(button, th.KnobSprite(), th.palette.gems.WithAlpha(0.35f), "Fill").Anchor({0.5f, 0.5f});
  fill.Size(64, 64).Raycast(false);
  // Starts empty; the component's Update sets the fill from then on.
  fill.FillAmount(0);
  kit::Icon(button, glyph, 48).Anchor({0.5f, 0.5f}).Raycast(false);
  auto* ui = button.object()->AddComponent<AsteroidCollectorButtonUI>();
  ui->Button = button.button();
  ui->FillImage = fill.image();
  ui->Notification = BuildButtonBadge(button);
  return ui;
}

}  // namespace orv::events
