/*
 * Gives the event popups their shared frame, their text lines, their fit to the screen and their
 * way of closing or giving way to another popup. BuildFrame creates the labels and button and
 * keeps references that the Set, Show and Bind methods look up again, skipping what is gone.
 * Render code records the wanted height through SetPanelHeight, and LateUpdate derives the real
 * height and scale from it. HandTo only stores a role; Update carries it out on a later frame,
 * taking the completion along to the next popup.
 */
#include "game/events/framework/views/event_popup.h"

#include <algorithm>
#include <cmath>

#include "game/events/framework/event_view_model.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"

namespace orv::events {

void EventPopup::Close() {
  if (PopupFactory::Installed.close_active_popup) {
    PopupFactory::CloseActivePopup(true, Callback());
    return;
  }
  Kill();
}

kit::ImageElement EventPopup::BuildFrame(GameObject* root, Vec2 size, bool league_line) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  kit::Element(root).Fill(0);
  kit::ImageElement panel = kit::Panel(root, "Panel").Size(size.x, size.y);
  panel_ = panel.rect();
  authored_height_ = size.y;
  kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
  title.Dock(ui::RectTransform::Edge::Top, 72, sp.l).Align(ui::HAlign::Center).AutoSize();
  TitleText = title.label();
  CloseButton = kit::CornerCloseButton(panel).button();
  kit::KeepClearOfCornerClose(title);
  // Running offset from the panel's top: the title's 72 and a margin, then 44 more if a league
  // line is built, so the timer moves up when there is none.
  float y = 72 + sp.l;
  if (league_line) {
    kit::LabelElement league = kit::Label(panel, "", kit::TextStyle::Body).Name("League");
    league.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, 44).Pos(0, -y).Align(ui::HAlign::Center);
    LeagueNameText = league.label();
    y += 44;
  }
  kit::LabelElement timer = kit::Label(panel, "", kit::TextStyle::Muted).Name("Timer");
  timer.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, 40).Pos(0, -y).Align(ui::HAlign::Center);
  TimerText = timer.label();
  return panel;
}

void EventPopup::SetPanelHeight(float height) {
  authored_height_ = height;
  if (ui::RectTransform* p = panel_.get()) p->setSizeDelta({p->sizeDelta().x, height});
}

void EventPopup::BindClose() {
  if (ui::Button* b = CloseButton.get()) kit::Rebind(b->onClick, this, [this] { Close(); });
}

void EventPopup::SetTitle(const std::string& key) {
  if (ui::Label* l = TitleText.get()) Loc::Set(*l, key);
}

void EventPopup::ShowLeague(std::int32_t league) {
  ui::Label* l = LeagueNameText.get();
  const EventScreens* s = Screens();
  if (!l) return;
  const bool shown = s && s->league_count > 1;
  l->gameObject()->SetActive(shown);
  if (!shown) return;
  Loc::SetPlainText(*l, s->LeagueName(league));
  l->setColor(s->LeagueColor(league));
}

void EventPopup::ShowTimer(bool board) {
  ui::Label* l = TimerText.get();
  const EventSystem* sys = System();
  if (!l || !sys) return;
  const EventScreens* s = Screens();
  const CountdownLine line =
      EventViewModel::Countdown(sys->Window(), sys->Now(), board, s ? s->event_over_key : std::string("Events.EventOver"));
  // Minutes and key are compared together, so the text is still rewritten when the wording changes
  // while the minute count stays the same.
  if (line.minutes == shown_minutes_ && line.key == shown_key_) return;
  shown_minutes_ = line.minutes;
  shown_key_ = line.key;
  if (line.value.empty()) Loc::Set(*l, line.key);
  else Loc::Set(*l, line.key, line.value);
}

void EventPopup::LateUpdate() {
  ui::RectTransform* panel = panel_.get();
  auto* own = GetComponent<ui::RectTransform>();
  if (!panel || !own || hidden()) return;
  constexpr float kMargin = 16;
  const Rect room = own->rect();
  Vec2 size = panel->sizeDelta();
  if (size.x <= 0 || size.y <= 0 || room.width <= 0 || room.height <= 0) return;
  if (shortest_panel > 0 && authored_height_ > 0) {
    // The room less both margins, held between the shortest and the authored height. With 1060
    // authored and 520 shortest, a room of 800 gives 768; a room of 500 would give 468 and is held
    // at 520, which the scale below then reduces to 0.9. Starting from authored_height_ rather
    // than the current size lets the panel grow back.
    const float h = std::clamp(room.height - 2 * kMargin, std::min(shortest_panel, authored_height_), authored_height_);
    if (std::abs(h - size.y) > 0.5f) {
      size.y = h;
      panel->setSizeDelta(size);
    }
  }
  const float fit = std::min({1.0f, (room.width - 2 * kMargin) / size.x, (room.height - 2 * kMargin) / size.y});
  const Vec3 now = transform()->localScale();
  if (std::abs(now.x - fit) > 1e-4f) transform()->setLocalScale({fit, fit, 1});
}

void EventPopup::Warn(const std::string& text) {
  if (auto* p = gameui::GamePopupController::Instance()) p->ShowWarning(Loc::Get(text));
}

void EventPopup::HandTo(EventPopupRole role) {
  // The first hand-over asked for wins; later ones are ignored until Update has taken it.
  if (handoff_ >= 0) return;
  handoff_ = static_cast<int>(role);
  handoff_ready_ = false;
}

void EventPopup::OpenRewardTable() const {
  if (const EventSystem* sys = System()) EventPopups::Open(Mode, EventPopupRole::Rewards, {}, false, sys->LeagueIndex());
}

void EventPopup::Update() {
  if (handoff_ < 0) return;
  // One frame later: the answer that asked for it has finished with this popup.
  if (!handoff_ready_) {
    handoff_ready_ = true;
    return;
  }
  const auto role = static_cast<EventPopupRole>(handoff_);
  handoff_ = -1;
  const EventModeId mode = Mode;
  // The completion leaves this popup before it is closed, since it now belongs to the next one.
  // The lambda below holds copies and not `this`, so it can run after this popup is gone. If the
  // next popup can't open, it runs the completion itself, so whoever waits on it is not left
  // hanging.
  Action done = Callback();
  SetCallback({});
  auto open = [mode, role, done] {
    if (!EventPopups::Open(mode, role, done) && done) done();
  };
  if (auto* p = gameui::GamePopupController::Instance()) p->CloseAllPopups(open);
  else open();
}

}  // namespace orv::events
