/*
 * Binds the shared event screens to the Dyson event. Of fills a table of text keys and closures
 * that read the event when they are called, so rank, star, badge and progress follow its state
 * without the table being rebuilt. Install registers that table, while the popup templates go to
 * the controller through one shared list. The notice of a drained star goes its own way:
 * OpenPlanetCompleted hands over the completion, and the popup's Init turns it into names and a
 * picture. Values saved with a run are checked against the current window before the entry popup,
 * the badge or the own row shows them.
 */
#include "game/events/dyson/screens/dyson_screens.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/prefs.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/theme.h"
#include "game/events/dyson/dyson_rewards.h"
#include "game/events/dyson/dyson_window.h"
#include "game/events/dyson/scene/dyson_mesh_kit.h"
#include "game/events/dyson/scene/dyson_ring_model.h"
#include "game/events/dyson/screens/dyson_star_icons.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_claim_popup.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/framework/views/event_rewards_popup.h"
#include "game/events/tournament/screens/tournament_screens.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {
namespace {

gameui::GamePopupController* Popups() { return gameui::GamePopupController::Instance(); }

// A star's glow as configured (white for a star the configuration does not list).
Color StarColor(const DysonEvent& e, std::int32_t star) {
  const DysonStarDef* def = e.config().Star(star);
  if (!def) return Color::white();
  // Clamping alone would let a NaN through, as comparisons with it are false, so a channel that is
  // not finite reads as 1. A finite 1.7 becomes 1 and -0.2 becomes 0.
  const auto c = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
  return Color{c(def->Glow[0]), c(def->Glow[1]), c(def->Glow[2]), 1};
}

// False when the saved state was written under another window's key; its star, storage and cells
// then say nothing about the window now running.
bool SameRun(DysonEvent& e) { return e.state().RunKey() == e.system().Window().Key; }

}  // namespace

const gameui::PopupKind& DysonScreens::PlanetCompleted() {
  static const gameui::PopupKind kind{"DysonPlanetCompletedPopup",
                                      {.order = gameui::InitOrder::ShowFirst, .completes_when_missing = true}};
  return kind;
}

// Returns a factory: nothing is built until it is called. The references it fills in on the popup
// are the ones Init reads.
Template DysonPlanetCompletedPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("DysonPlanetCompletedPopup");
    auto* popup = root->AddComponent<DysonPlanetCompletedPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, {620, 560}, false);
    popup->TimerText = Ref<ui::Label>();
    // A long star name shrinks rather than running under the corner close button.
    if (ui::Label* t = popup->TitleText.get()) {
      kit::LabelElement(t->gameObject()).AutoSize();
      // The margin counts twice, once for each side, though only one corner holds the button. The
      // height stays as the frame set it.
      if (auto* r = t->rectTransform()) r->setSizeDelta({-2 * (sp.l + 88), r->sizeDelta().y});
    }
    kit::ImageElement icon = kit::Icon(panel, kIconDyson, 160).Name("StarIcon");
    // The icon starts 96 + sp.l below the panel's top and is 160 high, so it ends at 256 + sp.l.
    // The text under it starts at 272 + sp.l, 16 lower; a larger icon needs that offset moved as
    // well.
    icon.Anchor({0.5f, 1}).Pivot({0.5f, 1}).Pos(0, -(72 + sp.l + 24)).Raycast(false);
    popup->StarIcon = icon.image();
    kit::LabelElement next = kit::Label(panel, "", kit::TextStyle::Title).Name("NextText");
    next.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, 60).Pos(0, -(72 + sp.l + 200)).Align(ui::HAlign::Center)
        .AutoSize().Color(th.palette.text);
    popup->NextText = next.label();
    kit::ButtonElement go = kit::Button(panel, "", kit::Accent::Success).Name("Continue");
    go.Anchor({0.5f, 0}).Pivot({0.5f, 0}).Size(300, 96).Pos(0, sp.l);
    if (ui::Label* l = go.caption()) {
      Loc::Set(*l, "Common.OK");
      popup->ContinueButtonText = l;
    }
    popup->ContinueButton = go.button();
    return root;
  };
}

// SetInput must have stored the completion before this runs, since both star names and the picture
// are taken from it.
void DysonPlanetCompletedPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  BindClose();
  if (ui::Button* b = ContinueButton.get()) kit::Rebind(b->onClick, this, [this] { Close(); });
  // The callback and the buttons are bound before this point, so a notice without an event lacks
  // its texts but can still be closed.
  DysonEvent* e = DysonEvent::Instance();
  if (!e) return;
  if (ui::Label* l = TitleText.get()) Loc::Set(*l, "Events.Dyson.Completed.Title", e->config().StarName(Completion.CompletedPlanet));
  if (ui::Label* l = NextText.get()) Loc::Set(*l, "Events.Dyson.Completed.Next", e->config().StarName(Completion.NextPlanet));
  // The star the ring moves to; a star without a picture shows none.
  if (ui::Image* icon = StarIcon.get()) {
    const SpritePtr picture = DysonStarIcons::Get(e->config(), Completion.NextPlanet);
    // Set in both directions, so an icon hidden by an earlier Init comes back when the next star
    // has a picture.
    icon->gameObject()->SetActive(picture != nullptr);
    if (picture) {
      icon->setSprite(picture);
      icon->setColor(Color::white());
    }
  }
}

// An empty key means no toast. The order decides when several flags are set: a closed join stays
// silent even with UPDATE_REQUIRED, while a disabled event with that error still asks for the
// update, and a disabled event with another error says nothing.
std::string DysonJoinRefusal::ToastKey(const BoardAnswer& a) {
  if (a.join_closed) return {};
  if (a.error == kUpdateRequired) return "Messages.Dyson.UpdateRequired";
  if (a.disabled) return {};
  return "Messages.Dyson.CouldNotJoin";
}

EventScreens DysonScreens::Of(DysonEvent& event) {
  EventScreens s;
  s.mode = EventModeId::Dyson;
  s.popup_fields = {"DysonEventEntryPopupPrefab", "DysonEventBoardPopupPrefab", "DysonEventResultPopupPrefab",
                    "DysonEventRewardsPopupPrefab"};
  s.board_centring = BoardCentring::Once;
  s.title_key = "Events.Dyson.Title";
  s.joining_closed_key = "Events.Dyson.Entry.JoiningClosed";
  s.event_over_key = "Events.Dyson.EventOver";
  s.join_active_key = "Events.Dyson.Entry.Description";
  s.join_inactive_key = "Events.Dyson.Entry.InactiveDescription";
  s.counting_key = "Events.Dyson.Board.Counting";
  s.not_counting_key = "Events.Dyson.Board.Counting";
  s.glyph = kIconDyson;
  s.league_count = 1;
  // The score is Dyson points, written after the points glyph.
  s.format_score = [](const EventScore& score) { return DysonEconomy::FormatPoints(score.ToBigDouble()); };
  // The closures below keep this address, not a copy, so the event must outlive the registered
  // table.
  DysonEvent* e = &event;
  s.reward_text = [](const Reward& r) {
    if (r.type == "Gem") return ui::kit::SpriteTag(kIconGem) + " " + std::to_string(r.amount);
    return TournamentScreens::RewardText(r);
  };
  s.result_reward_text = &TournamentScreens::ResultRewardText;
  // Rank 0 stands for a player who has not joined.
  s.current_rank = [e]() -> std::int32_t {
    EventSystem& sys = e->system();
    return sys.IsJoined() ? sys.CurrentRank() : 0;
  };
  // Before the board's member count is known, over the ring's seats (the server's bucket size).
  s.rewards = [e](std::int32_t) {
    return EventScreens::BandRewards(e->system(), e->events().RankBands(), e->events().BucketSize());
  };
  s.rewards_preview = [e] { return e->events().RankBandsArePreview(); };
  // An installed EnterScene replaces TryEnter rather than running beside it, so the hook has to do
  // the entering itself and answer whether it worked.
  s.enter = [e] { return EnterScene ? EnterScene() : e->events().TryEnter(); };
  s.join = [e](EventSystem::BoardDone done) { e->events().Join(std::move(done)); };
  s.join_refusal = [](const BoardReply& r) { return DysonJoinRefusal::ToastKey(r.answer); };
  // The star reached shows only to a joined player of this window's run.
  s.entry_note = [e]() -> std::string {
    if (!e->system().IsJoined() || !SameRun(*e)) return {};
    return Loc::Get("Events.Dyson.Entry.YouAreAt", e->config().StarName(e->events().Planet()));
  };
  s.route = [e] {
    std::vector<RouteStop> stops;
    const auto count = static_cast<std::int32_t>(e->config()->Stars.size());
    // Stars are numbered from 1 and the route stops at twelve: 15 configured stars give 12 stops,
    // none give an empty route.
    for (std::int32_t i = 1; i <= std::min(count, 12); ++i) {
      RouteStop stop;
      stop.glyph = kIconPlanet;
      stop.color = StarColor(*e, i);
      // Building the route draws no pictures; each is found or drawn when its stop asks. The index
      // is captured by value because the loop is over by then.
      stop.make_icon = [e, i] { return DysonStarIcons::Get(e->config(), i); };
      stops.push_back(stop);
    }
    return stops;
  };
  s.route_reached = [e] {
    const bool on_route = e->system().IsJoined() && SameRun(*e);
    // The route's first stop counts as reached for everyone: a player outside this run gets 1, and
    // so does a joined one whose star still reads 0.
    return on_route ? std::max(1, e->events().Planet()) : 1;
  };
  auto storage_full = [e] {
    const bool inside = InEvent ? InEvent() : e->events().InEvent();
    return DysonStorageBadge::Full(inside, e->system().IsJoined(), SameRun(*e), e->economy().StorageFull());
  };
  // Run key "r7" with anchor 120 gives "r7:120". The badge and its seen mark share this closure,
  // so both mean the same fill.
  auto fill_key = [e] { return DysonStorageBadge::FillKey(e->state().RunKey(), e->state().Storage().Anchor); };
  s.badge = [storage_full, fill_key] {
    return DysonStorageBadge::Unseen(storage_full(), fill_key(), Prefs().GetString(DysonStorageBadge::kSeenKey));
  };
  // Nothing is written while the storage is not full; otherwise the current fill would count as
  // seen before it was complete, and its badge would stay dark.
  s.badge_seen = [storage_full, fill_key] {
    // A plain write: losing it only lights the badge once more.
    if (storage_full()) Prefs().SetString(DysonStorageBadge::kSeenKey, fill_key());
  };
  // The ring cells each member owns; the own row's as bought in this window's run.
  s.row_stage = [](std::int32_t cells) {
    return RowStage{cells < 1 ? std::string("-") : Loc::Get("Events.Dyson.Cells", cells), nullptr};
  };
  // Cells saved under another run read as 0, which row_stage writes as a dash.
  s.own_stage = [e] { return SameRun(*e) ? e->economy().Cells() : 0; };
  s.result_title_key = "Events.Dyson.Result.Title";
  s.no_reward_key = "Events.Dyson.Result.NoReward";
  s.results_failed_key = "Messages.Dyson.ResultsLoadFailed";
  // A recorded star below 1 is named as the first star.
  s.stage_text = [e](std::int32_t star) {
    return Loc::Get("Events.Dyson.Result.Reached", e->config().StarName(std::max(1, star)));
  };
  // The cells are the reported stage; the result names the star.
  s.live_stage = [e] { return e->events().Planet(); };
  s.result_stage = [e](const ResultRecord& r) { return e->events().ResultPlanet(r.key); };
  s.board_stage = [e] {
    BoardStage stage;
    const std::int32_t star = e->events().Planet();
    stage.name = e->config().StarName(star);
    stage.icon = DysonStarIcons::Get(e->config(), star);
    // The bar shows the share drained, not the share left: 0.25 left gives 0.75. Without the hook
    // the star counts as untouched and the bar is empty.
    stage.progress01 = 1.0f - std::clamp(EnergyLeft ? EnergyLeft() : 1.0f, 0.0f, 1.0f);
    return stage;
  };
  // The ring's mesh lists grown to a full ring while the entry popup shows, so the first entry's
  // ring build (some 15,000 vertices) neither grows nor faults them in.
  s.warm_up.push_back([e] {
    const DysonEventSystem& sys = e->events();
    // The size is worked out for the star the player is on when the warm-up runs, not for later
    // ones.
    const DysonRingFrame frame = DysonRingFrame::Make(DysonRingLayout::At(sys.Ring(), sys.BucketSize(), sys.Planet()),
                                                      DysonRing::HeightOf(sys.Planets(), sys.Planet()), 0, {});
    const DysonMeshSize full = DysonRingModel::FullRingSize(frame);
    DysonMeshKit::Warm(full.vertices, full.indices);
  });
  return s;
}

namespace {
constexpr gameui::PopupTraits kShown{.order = gameui::InitOrder::ShowFirst};
const gameui::PopupKind kEntry{"DysonEventEntryPopup", kShown}, kBoard{"DysonEventBoardPopup", kShown},
    kResult{"DysonEventResultPopup", kShown}, kRewards{"DysonEventRewardsPopup", kShown};

// Both install paths walk this one list, so a popup added here reaches each of them. The templates
// are made anew on every walk.
template <class Put>
void EachTemplate(Put&& put) {
  constexpr EventModeId m = EventModeId::Dyson;
  put(kEntry, EventJoinPopup::MakeTemplate(m));
  put(kBoard, EventBoardPopup::MakeTemplate(m));
  put(kResult, EventClaimPopup::MakeTemplate(m));
  put(kRewards, EventRewardsPopup::MakeTemplate(m));
  put(DysonScreens::PlanetCompleted(), DysonPlanetCompletedPopup::MakeTemplate());
}
}  // namespace

HookHandles DysonScreens::InstallTemplates(gameui::GamePopupController& popups) {
  HookHandles held;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { held += popups.Install(kind, std::move(templ)); });
  return held;
}

// With no controller only the traits are registered, which suits a caller that has already placed
// the templates through InstallTemplates.
void DysonScreens::Install(DysonEvent& event, gameui::GamePopupController* popups) {
  EventScreens::Register(Of(event));
  if (!popups) return;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { popups->InstallKept(kind, std::move(templ)); });
}

bool DysonScreens::OpenPlanetCompleted(const DysonPlanetCompletion& completion) {
  gameui::GamePopupController* p = Popups();
  if (!p) return false;
  // The completion is copied because the queue may run this after the caller has returned. The
  // controller is looked up again for the same reason, as it may be gone by then.
  auto show = [completion] {
    if (gameui::GamePopupController* now = Popups())
      now->Open(PlanetCompleted(), {}, false, gameui::HandOver(completion));
  };
  if (p->ActivePopup() == nullptr) {
    show();
    return true;
  }
  return p->EnqueuePopup(show, kPlanetQueueDelay, kPlanetQueuePriority, std::string(kPlanetQueueKey));
}

}  // namespace orv::events
