#include "game/events/framework/views/event_join_popup.h"

#include <algorithm>

#include "engine/core/routine.h"
#include "game/core/perf_probe.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

// The mode's live reports wait while its entry is under way (also when the routine is dropped).
class ReportsHeldForEntry {
 public:
  explicit ReportsHeldForEntry(EventModeId mode) : mode_(mode) { Hold(true); }
  ~ReportsHeldForEntry() { Hold(false); }
  ReportsHeldForEntry(const ReportsHeldForEntry&) = delete;
  ReportsHeldForEntry& operator=(const ReportsHeldForEntry&) = delete;

 private:
  void Hold(bool held) const {
    // Looked up each time: the system may be gone before the routine.
    if (EventSystem* sys = EventScreens::SystemOf(mode_)) sys->HoldLiveReports(held);
  }
  EventModeId mode_;
};

// Not owned by the popup: it runs after every popup has closed.
Routine EnterWhenFree(EventModeId mode) {
  const ReportsHeldForEntry held(mode);
  co_await NextFrame{};
  auto busy = [mode] {
    const EventScreens* s = EventScreens::Of(mode);
    return s && s->enter_wait && s->enter_wait();
  };
  co_await WaitWhile{busy};
  const EventScreens* s = EventScreens::Of(mode);
  if (!s || !s->enter || s->enter()) co_return;
  if (auto* p = gameui::GamePopupController::Instance()) p->ShowWarning(Loc::Get("Events.NotRunning"));
}

}  // namespace

Template EventJoinPopup::MakeTemplate(EventModeId mode) {
  return [mode] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("EventJoinPopup");
    auto* popup = root->AddComponent<EventJoinPopup>();
    popup->Mode = mode;
    // A mode with a route gets the room for it under a taller description.
    const EventScreens* screens = EventScreens::Of(mode);
    const bool route_shown = screens && screens->route;
    const float text_height = route_shown ? 260.0f : 200.0f;
    const float route_room = route_shown ? 56.0f + sp.l : 0.0f;
    kit::ImageElement panel = popup->BuildFrame(root, {640, 620 + (text_height - 200) + route_room}, true);

    const float text_top = 72 + sp.l + 44 + 40 + sp.l;
    kit::LabelElement description = kit::Label(panel, "", kit::TextStyle::Body).Name("Description");
    description.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.xl, text_height).Pos(0, -text_top);
    description.Align(ui::HAlign::Center, ui::VAlign::Top).Wrap().AutoSize();  // longer languages shrink above the route
    popup->DescriptionText = description.label();

    // The route's stops are made by Init, one icon per stage.
    kit::GroupElement route = kit::Row(panel, sp.m).Name("Route");
    route.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, 56).Pos(0, -(text_top + text_height + sp.s));
    route.ControlSize(false, false).Expand(false, false).Align(ui::Alignment::MiddleCenter);
    popup->RouteParent = route.object()->GetComponent<ui::RectTransform>();

    kit::LabelElement loading = kit::Label(panel, "...", kit::TextStyle::Muted).Name("Loading");
    loading.Anchor({0.5f, 0}).Size(400, 40).Pos(0, 140 + sp.m).Align(ui::HAlign::Center);
    popup->LoadingText = loading.label();

    kit::ButtonElement rewards = kit::Button(panel, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Rewards");
    rewards.Anchor({0, 0}).Size(260, 96).Pos(sp.l, sp.l);
    popup->RewardsButton = rewards.button();
    kit::ButtonElement join = kit::Button(panel, "", kit::Accent::Success).Name("Join");
    join.Anchor({1, 0}).Size(300, 96).Pos(-sp.l, sp.l);
    popup->JoinButton = join.button();
    popup->JoinButtonText = join.caption();
    if (ui::Label* l = rewards.caption()) Loc::Set(*l, "Common.Rewards");
    return root;
  };
}

EventJoinPopup::EntryButton EventJoinPopup::EntryButtonFor(const EventSystem& sys, const EventScreens& s) {
  const EventWindow w = sys.Window();
  const bool joined = sys.IsJoined(), open = sys.JoinOpen();
  EntryButton b;
  b.label_key = joined ? "Common.Enter" : w.IsActive && !open ? s.joining_closed_key : "Common.Join";
  // A result still owed is presented by the button while the window runs.
  b.enabled = w.IsActive && (joined || open || sys.PendingResult().has_value());
  return b;
}

void EventJoinPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  warmed_ = 0;
  const EventScreens* s = Screens();
  if (s) SetTitle(s->title_key);
  if (ui::Label* l = JoinButtonText.get()) Loc::Set(*l, "Common.Join");
  BindClose();
  if (ui::Button* b = JoinButton.get()) kit::Rebind(b->onClick, this, [this] { OnJoinClicked(); });
  if (ui::Button* b = RewardsButton.get()) {
    kit::Rebind(b->onClick, this, [this] { OpenRewardTable(); });
  }
  SetLoading(false);
  if (s) BuildRoute(*s);
  // Every answer the system applies may change what the button offers (joining closed, a result).
  if (EventSystem* changed = System()) Listen(changed->Changed, [this] { Refresh(); });
  Refresh();
  EventSystem* sys = System();
  if (!sys || HandingOff()) return;
  if (sys->PendingResult()) Present(*sys->PendingResult());
  // A player who may join hears first whether the server still takes members (a mode it retired
  // in its own schedule says no before the tap).
  else if (sys->NeedsServerData() || sys->JoinOpen()) Fetch();
}

void EventJoinPopup::BuildRoute(const EventScreens& s) {
  for (Ref<ui::Image>& icon : route_)
    if (icon) Destroy(icon->gameObject());
  route_.clear();
  pending_icons_.clear();
  ui::RectTransform* parent = RouteParent.get();
  if (!parent) return;
  parent->gameObject()->SetActive(static_cast<bool>(s.route));
  if (!s.route) return;
  const std::vector<RouteStop> stops = s.route();
  // The stops share the row's width: at most 48 high, the glyphs a little wider than high.
  const float spacing = 8, width = parent->rect().width > 0 ? parent->rect().width : 592;
  const float n = static_cast<float>(std::max<std::size_t>(1, stops.size()));
  const float size = std::clamp((width - (n - 1) * spacing) / (n * 1.15f), 24.0f, 48.0f);
  if (auto* row = parent->GetComponent<ui::LinearLayoutGroup>()) row->spacing = spacing;
  for (const RouteStop& stop : stops) {
    kit::ImageElement icon = kit::Icon(parent, stop.glyph, size).Name("Stop" + std::to_string(route_.size() + 1));
    if (ui::Image* image = icon.object()->GetComponent<ui::Image>()) {
      if (stop.icon) image->setSprite(stop.icon);
      image->setColor(stop.icon ? Color::white() : stop.color);
      route_.emplace_back(image);
      if (!stop.icon && stop.make_icon) pending_icons_.push_back({Ref<ui::Image>(image), stop.make_icon, stop.icon_ready});
    }
  }
}

void EventJoinPopup::SetLoading(bool on) {
  if (ui::Label* l = LoadingText.get()) l->gameObject()->SetActive(on);
}

void EventJoinPopup::Refresh() {
  EventSystem* sys = System();
  const EventScreens* s = Screens();
  if (!sys || !s) return;
  const bool enters = s->enter != nullptr;
  if (sys->IsJoined() && !enters) return HandTo(EventPopupRole::Board);
  const EventWindow w = sys->Window();
  shown_running_ = w.IsActive ? 1 : 0;
  ShowLeague(sys->LeagueIndex());
  if (ui::Label* l = DescriptionText.get()) {
    std::string text;
    if (w.IsActive && s->join_active_args) {
      const std::vector<std::string> words = s->join_active_args();
      text = Loc::Get(s->join_active_key, std::vector<fmt::Arg>(words.begin(), words.end()));
    } else {
      text = Loc::Get(w.IsActive ? s->join_active_key : s->join_inactive_key);
    }
    if (const std::string note = s->entry_note ? s->entry_note() : std::string(); !note.empty()) text += "\n\n" + note;
    Loc::SetText(*l, text);
  }
  const std::int32_t reached = s->route_reached ? s->route_reached() : 0;
  for (std::size_t i = 0; i < route_.size(); ++i)
    if (ui::Image* icon = route_[i].get())
      icon->setColor(icon->color().WithAlpha(static_cast<std::int32_t>(i) < reached ? 1.0f : s->route_unreached_alpha));
  const EntryButton button = EntryButtonFor(*sys, *s);
  if (ui::Label* l = JoinButtonText.get()) Loc::Set(*l, button.label_key);
  if (ui::Button* b = JoinButton.get()) b->setInteractable(button.enabled && !Busy());
  if (ui::Button* b = RewardsButton.get()) b->gameObject()->SetActive(s->rewards != nullptr);
  ShowTimer();
}

bool EventJoinPopup::PutNextIcon() {
  while (!pending_icons_.empty()) {
    // In route order: a stop still waiting holds the ones after it too.
    if (const auto& ready = pending_icons_.front().ready; ready && !ready()) return false;
    PendingIcon next = std::move(pending_icons_.front());
    pending_icons_.erase(pending_icons_.begin());
    ui::Image* icon = next.image.get();
    SpritePtr picture = icon && next.make ? next.make() : nullptr;
    if (!picture) continue;  // the glyph stays
    icon->setSprite(picture);
    icon->setColor(Color::white().WithAlpha(icon->color().a));
    return true;
  }
  return false;
}

bool EventJoinPopup::WarmUp(PerfProbe::Stamp start) {
  const EventScreens* s = Screens();
  if (!s) return true;
  for (bool first = true; warmed_ < s->warm_up.size(); first = false) {
    if (!first && PerfProbe::MsSince(start) >= kShareMs) return false;
    if (const auto& step = s->warm_up[warmed_++]) step();
  }
  return true;
}

void EventJoinPopup::Update() {
  EventPopup::Update();
  // The popup's own frame is light: this much of it goes to the mode's scene (a player may tap
  // in before the route's last picture is in), then the next picture when time is left.
  const auto start = PerfProbe::Now();
  if (WarmUp(start) || PerfProbe::MsSince(start) < kShareMs) PutNextIcon();
  EventSystem* sys = System();
  if (!sys) return;
  const int running = sys->Window().IsActive ? 1 : 0;
  if (running != shown_running_) {
    sys->RefreshLocalState();
    Refresh();
  }
  ShowTimer();
}

void EventJoinPopup::Fetch() {
  EventSystem* sys = System();
  if (!sys) return;
  fetching_ = true;
  SetLoading(true);
  Refresh();
  Ref<EventJoinPopup> self(this);
  sys->OpenBoard(
      [self](const BoardReply& reply) {
        if (!self) return;
        self->fetching_ = false;
        self->SetLoading(false);
        self->Refresh();
        EventSystem* s = self->System();
        if (s && reply.answer.success && s->IsOwed(reply.answer.pending_result)) self->Present(*reply.answer.pending_result);
      },
      false);
}

void EventJoinPopup::Present(const ResultRecord& result) {
  Ref<EventJoinPopup> self(this);
  EventPopups::OpenClaim(Mode, result, false, [self] {
    if (self) self->Refresh();
  });
}

void EventJoinPopup::OnJoinClicked() {
  if (Busy()) return;
  const EventScreens* s = Screens();
  EventSystem* joined = System();
  if (joined && joined->PendingResult()) return Present(*joined->PendingResult());
  if (s && s->enter && joined && joined->IsJoined()) return Enter(Mode);
  // The window takes no new members: the button says so and does nothing.
  if (joined && !joined->IsJoined() && !joined->JoinOpen()) return;
  if (s && s->has_chosen_name && !s->has_chosen_name() && s->ask_name) {
    Ref<EventJoinPopup> self(this);
    s->ask_name([self] {
      const EventScreens* screens = self ? self->Screens() : nullptr;
      // Closing the name form without a name sends nothing.
      if (screens && screens->has_chosen_name && screens->has_chosen_name()) self->SendJoin();
    });
    return;
  }
  SendJoin();
}

void EventJoinPopup::Enter(EventModeId mode) {
  auto start = [mode] { routines::Start(EnterWhenFree(mode)); };
  if (auto* p = gameui::GamePopupController::Instance()) p->CloseAllPopups(start);
  else start();
}

void EventJoinPopup::SendJoin() {
  EventSystem* sys = System();
  if (!sys || Busy()) return;
  joining_ = true;
  SetLoading(true);
  Refresh();
  Ref<EventJoinPopup> self(this);
  auto answered = [self](const BoardReply& reply) {
    if (!self) return;
    self->joining_ = false;
    self->SetLoading(false);
    const BoardAnswer& a = reply.answer;
    if (a.success) {
      const EventScreens* screens = self->Screens();
      // A mode with a scene is entered at once.
      if (screens && screens->enter) return Enter(self->Mode);
      return self->HandTo(EventPopupRole::Board);
    }
    if (a.pending_reward_blocked && a.pending_result) return self->Present(*a.pending_result);
    self->Refresh();
    // Joining has closed: the redrawn button says it.
    if (a.join_closed) return;
    if (const EventScreens* screens = self->Screens(); screens && screens->join_refusal) {
      if (const std::string key = screens->join_refusal(reply); !key.empty()) Warn(key);
      return;
    }
    if (a.disabled) Warn("Events.Unavailable");
    else if (a.not_active) Warn("Events.NotRunning");
    else if (reply.connection_failed || reply.unreadable) Warn(a.message.empty() ? kConnectionFailed : a.message);
    else Warn("Events.CouldNotJoin");
  };
  const EventScreens* s = Screens();
  if (s && s->join) s->join(std::move(answered));
  else sys->Join(std::move(answered));
}

}  // namespace orv::events
