#include "game/events/framework/views/event_button_ui.h"

#include "engine/core/time.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/framework/views/event_screens.h"
#include "game/localization/localization.h"
#include "game/ui/widgets/pointers.h"

namespace orv::events {

void EventButtonUI::Open() {
  EventSystem* sys = EventScreens::SystemOf(Mode);
  if (!sys) return;
  const EventScreens* s = EventScreens::Of(Mode);
  if (s && s->badge_seen) s->badge_seen();
  sys->MarkSeen();
  // A mode with a scene of its own meets a joined player in its entry popup too: that is where the
  // player enters again. The others show a joined player the board.
  // Inside a mode played on the main run the board is what the button shows.
  const bool inside = s && s->inside && s->inside();
  const bool entry = !inside && (!sys->IsJoined() || (s && s->enter));
  EventPopups::Open(Mode, entry ? EventPopupRole::Join : EventPopupRole::Board, {});
}

void EventButtonUI::Subscribe() {
  changed_.Disconnect();
  if (EventSystem* sys = EventScreens::SystemOf(Mode)) changed_ = sys->Changed.Connect(this, [this] { Refresh(); });
}

void EventButtonUI::OnEnable() {
  if (Button) kit::Rebind(Button->onClick, this, [this] { Open(); });
  Subscribe();
  if (EventSystem* sys = EventScreens::SystemOf(Mode)) sys->RefreshLocalState();
  Refresh();
}

void EventButtonUI::OnDisable() { changed_.Disconnect(); }

void EventButtonUI::Refresh() {
  EventSystem* sys = EventScreens::SystemOf(Mode);
  shown_ = sys ? EventViewModel::Button(*sys) : ButtonView{};
  if (const EventScreens* s = EventScreens::Of(Mode); sys && s && s->badge && shown_.phase != ButtonPhase::Hidden)
    shown_.badge = shown_.badge || s->badge();
  shown_second_ = sys ? sys->Now() : -1;
  if (Notification) Notification->EnableNotification(shown_.badge);
  if (ui::Label* l = TimerText.get()) {
    const bool results = shown_.phase == ButtonPhase::Results;
    std::string text = results ? std::string("!") : shown_.timer;
    // Two units where they read at the theme's smallest size in the caption, else the leading
    // unit alone: one rule for every language, so no timer shrinks below what a phone reads.
    const auto* rt = ui::RectTransform::On(l->gameObject());
    const float room = rt ? rt->rect().width : 0;
    const float smallest = kit::Theme::Current().type.minimum;
    if (!results && room > 0 && l->fontSize() > 0 && l->GetPreferredValues(text, 0).x * smallest / l->fontSize() > room)
      text = EventViewModel::Timer(shown_.seconds, 1);
    Loc::SetText(*l, text);
  }
}

void EventButtonUI::Update() {
  EventSystem* sys = EventScreens::SystemOf(Mode);
  if (!sys) return;
  const double now = Time::unscaledTimeAsDouble();
  if (now >= next_tick_) {
    next_tick_ = now + kTickSeconds;
    sys->RefreshLocalState();
    Refresh();
    return;
  }
  // The timer text changes at most once a second.
  if (sys->Now() != shown_second_) Refresh();
}

EventButtonUI* BuildEventButton(kit::Parent parent, EventModeId mode) {
  const EventScreens* screens = EventScreens::Of(mode);
  constexpr float kSize = 88, kCaptionReach = 8;
  auto button = kit::Button(parent, "", kit::Accent::Credits, kit::ButtonKind::Secondary).Name("EventButton");
  button.Size(kSize, kSize).Preferred(kSize, kSize);
  kit::Icon(button, screens ? screens->glyph : 3, 56).Anchor({0.5f, 0.5f}).Pos(0, 6).Raycast(false);
  // The caption reaches into the column's gaps (18 between buttons, 16 to the screen's edge),
  // clear of a neighbour's, its text nearly to the pill's ends: two units read whole at the
  // smallest size in most languages.
  kit::LabelElement timer = kit::CaptionTag(button, kSize + 2 * kCaptionReach, {}, "Timer");
  timer.Fill(ui::Padding{2, 2, 0, 0});
  auto* ui = button.object()->AddComponent<EventButtonUI>();
  ui->Mode = mode;
  ui->Button = button.button();
  ui->TimerText = timer.label();
  ui->Notification = BuildButtonBadge(button);
  ui->Refresh();
  return ui;
}

widgets::NotificationUI* BuildButtonBadge(kit::Parent button) {
  const kit::Theme& th = kit::Theme::Current();
  // A warm dot with a mark, as every badge of the column.
  auto badge = kit::Image(button, th.KnobSprite(), th.palette.warning, "Notification").Anchor({1, 1}).Size(32, 32).Pos(8, 8);
  badge.Raycast(false);
  kit::Label(badge, "!", kit::TextStyle::Small).Fill().Align(ui::HAlign::Center).Color(th.palette.text);
  auto* n = badge.object()->AddComponent<widgets::NotificationUI>();
  n->image = badge.image();
  n->notificationSprite = th.KnobSprite();
  n->adSprite = th.KnobSprite();
  return n;
}

}  // namespace orv::events
