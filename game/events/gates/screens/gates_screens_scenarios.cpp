// Review scenarios of the gates event's screens over a scripted server inside a running window:
// the HUD button, the entry popup, the lobby over a waiting level, the mode entered from the live
// gameplay scene, the board, the reward table and the result of a finished window.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/core/scene.h"
#include "engine/platform/http.h"
#include "engine/platform/json_record.h"
#include "engine/render/camera.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/scroll_view.h"
#include "game/core/scenario.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_entry_walk.h"
#include "game/events/framework/views/event_hud_entry.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/framework/views/event_scenario_kit.h"
#include "game/events/gates/gates_config_io.h"
#include "game/events/gates/gates_event_system.h"
#include "game/events/gates/screens/gates_lobby_ui.h"
#include "game/events/gates/screens/gates_screens.h"
#include "game/events/gates/scene/gates_run_scene.h"
#include "game/localization/localization.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"

namespace orv::events {
namespace {

namespace kit = ui::kit;

// The scenarios fill this by designated initializers, which must follow the order of declaration,
// so moving a field can break them. The tokens spent, the cheap bundle, the gate gems and the
// upgrades are applied by SeedRun, which runs for a joined player; with own_rank 0 they have no
// effect.
struct DemoOptions {
  std::int32_t members = 30;
  std::int32_t own_rank = 0;  // 0: not joined
  std::int32_t cleared = 0;   // levels the joined run has cleared (the own row's score)
  std::int32_t spent = 0;     // tokens spent, so that the next one is on its way
  bool cheap_owned = false;   // the cheap bundle bought this week
  // Puts DemoResult on the scripted board as a result still waiting for the player.
  bool result_owed = false;
  std::int32_t gate_gems = 0;
  ::orv::gates::GatesUpgradeLevels upgrades{};
  bool board_fails = false;  // every answer fails: the board cannot be known
  bool unplaced = false;     // the server's bucket does not list the player yet
};

// The scripted server and the result scenario both take their result from here, so the popup and
// the server agree: 3rd place with level 14, for 250 gems and a large chest. The best score and
// the stage hold the same level.
ResultRecord DemoResult(std::int32_t members) {
  ResultRecord r;
  r.key = "2027-01-19";
  r.final_rank = 3;
  r.member_count = members;
  r.best = EventScore::FromValue(14);
  r.stage = 14;
  r.rewards = {{"Gem", 250}, {"ChestLarge", 1}};
  return r;
}

// The gates event over a scripted server: a window five hours in, a bucket whose rows cleared
// fewer levels the lower they stand.
class GatesDemo {
 public:
  // The order matters: the system is built first, then the clock is moved into a running window,
  // then the bucket is made for that window, and after that the player joins. The changes for an
  // unplaced player or a failing board come last, on top of that state.
  explicit GatesDemo(DemoOptions o) : options_(o) {
    Json file = Json::object();
    if (auto text = ReadTextFile(Loc::AssetDir() + "/server/events.json"))
      if (auto j = ParseJson(*text); j && j->is_object()) file = *j;
    // A missing or unreadable file leaves an empty object, and a config that does not parse leaves
    // schedule_ at its default; the error text is not reported.
    std::string error;
    if (auto c = ParseEventsConfig(file.dump(), &error)) schedule_ = *c;
    GatesEventSystem::Sources s;
    s.functions = &server_.functions();
    // The clocks read this object's members at each call, so now_ can still be moved after the
    // system exists. They capture this, so the demo must stay at one address; Demo holds it by
    // pointer.
    s.clock = {[this] { return now_; }, [this] { return real_; }};
    s.identity = {[] { return std::string("me"); }, [] { return std::string("You"); }, [] { return std::string("DE"); }};
    s.planets_completed = [] { return 100; };
    s.ignore_unlock = [] { return true; };
    s.award_gems = [](std::int64_t n, const std::string& source) { PlayerData::AwardGems(n, source); };
    ::orv::gates::GatesEventConfig config = ::orv::gates::LoadGatesEventConfig(Loc::AssetDir());
    // Lets the scenarios run even when the loaded config has the event retired.
    config.Retired = false;
    system_ = std::make_unique<GatesEventSystem>(schedule_, config, state_, std::move(s));
    now_ = 1800316800 + 5 * 3600 + 1234;  // a Tuesday, five hours in
    // If the schedule has no active window at that time, the clock jumps to 5 hours, 20 minutes
    // and 34 seconds after the coming window's start, or after the next one's if that start has
    // passed. Ten tries bound the loop for a schedule that never becomes active.
    for (int i = 0; i < 10 && !system_->Window().IsActive; ++i) {
      const EventWindow w = system_->Window();
      now_ = (w.StartsAt > now_ ? w.StartsAt : w.NextStartsAt) + 5 * 3600 + 1234;
    }
    ScriptedEventServer::Bucket bucket;
    bucket.members = o.members;
    bucket.own_rank = o.own_rank;
    // The own row's score is the levels its run cleared.
    const double top = o.own_rank > 0 ? o.cleared + o.own_rank * 0.8 + 0.5 : 24;
    // Each rank loses 0.8 of a level, rounded down and at least 1. For rank 5 with 7 cleared, top
    // is 7 + 4 + 0.5 = 11.5: rank 4 gets 8.3, so 8, the player 7, and rank 6 gets 6.7, so 6. The
    // added 0.5 keeps the neighbours one level above and one below the player. If not joined, top
    // is 24 and the first row has 23.
    bucket.score = [o, top](std::int32_t rank) {
      if (rank == o.own_rank) return EventScore::FromValue(o.cleared);
      return EventScore::FromValue(std::max(1.0, std::floor(top - rank * 0.8)));
    };
    server_.SetBucket(system_->Window(), bucket);
    server_.result = DemoResult(o.members);
    if (o.own_rank > 0 && o.board_fails) {
      // Joined in an earlier session: the saved record holds the window and its run, and this
      // session's server never answers, so no bucket was ever loaded.
      state_.ApplyServerState(system_->Window().Key, true, 0, EventScore::FromValue(o.cleared));
      SeedRun();
    } else if (o.own_rank > 0) {
      // The run is seeded once the join has succeeded; a failed join leaves the demo without one.
      system_->Join([this](const BoardReply& reply) {
        if (reply.answer.success) SeedRun();
      });
    }
    if (o.result_owed) server_.EditBoard().pending_result = DemoResult(o.members);
    if (o.unplaced) {
      // The player's row has to go in two places: from the stored board here, and from each later
      // answer through decorate, so that a reload does not bring it back. "me" is the id that the
      // identity source above returns.
      std::vector<RowRecord>& rows = server_.EditBoard().rows;
      std::erase_if(rows, [](const RowRecord& r) { return r.user_id == "me"; });
      server_.decorate = [](const std::string&, Json& answer) {
        if (Json* bucket = answer.contains("bucket") ? &answer["bucket"] : nullptr; bucket && bucket->is_array()) {
          Json kept = Json::array();
          for (const Json& row : *bucket)
            if (!row.is_object() || row.value("userId", std::string()) != "me") kept.push_back(row);
          *bucket = std::move(kept);
        }
      };
    }
    if (o.board_fails) {
      // Answers every request with a 503 that did arrive, which is a server failure and not a lost
      // connection. The constructor then returns before any board is applied, so the system has no
      // rows to show.
      server_.script = [](const std::string&) -> std::optional<HttpResponse> {
        HttpResponse failed;
        failed.answered = true;
        failed.status = 503;
        failed.body = "{}";
        return failed;
      };
      return;
    }
    // Hands over the board as edited above, with the owed result or without the player's row, so
    // the first popup has it without a request of its own.
    system_->system().ApplyBoardResponse(server_.Board(), false);
  }
  GatesEventSystem& system() { return *system_; }

 private:
  // The joined run as far as the options take it.
  void SeedRun() {
    // The run must exist before levels, tokens and upgrades are put on it.
    system_->EnsureRun();
    // Plays each level as begun and won, in order from 1. With 7 cleared, the next level is 8, the
    // one the lobby scenarios wait on.
    for (std::int32_t l = 1; l <= options_.cleared; ++l) {
      state_.BeginRun(l);
      state_.EndRun(l, true);
    }
    // Each cleared level went to the server as it was cleared.
    if (options_.cleared > 0) state_.MarkReported(options_.cleared);
    // Spending goes through the economy as in play, so the countdown to the next token starts as
    // well. From a stock of 5, spending 2 leaves 3 and spending 5 leaves none, which turns the
    // start button into the free token's offer.
    for (std::int32_t i = 0; i < options_.spent; ++i) system_->economy().TrySpendToken();
    if (options_.cheap_owned) system_->economy().GrantToRun(GatesEconomy::kCheapBundle);
    // Set after the bundle is granted, so the option's number is the one that stands.
    state_.SetGateGems(options_.gate_gems);
    for (auto t : {::orv::gates::GatesUpgradeTrack::StartingDrones, ::orv::gates::GatesUpgradeTrack::Damage,
                   ::orv::gates::GatesUpgradeTrack::FireRate, ::orv::gates::GatesUpgradeTrack::Armor})
      state_.SetUpgradeLevel(t, options_.upgrades.Get(t));
  }

  DemoOptions options_;
  EventsConfig schedule_;
  // Both clocks stand still once the constructor is done, so timers drawn from them show the same
  // time on every run of a scenario.
  std::int64_t now_ = 0;
  double real_ = 1000;
  // The system uses the server and the state, so both are declared before it: members are
  // destroyed in reverse order and the system goes first.
  ScriptedEventServer server_{EventModeId::Gates};
  GatesEventState state_;
  std::unique_ptr<GatesEventSystem> system_;
};

// Kept past the process's static destruction on purpose: the demo's saved record unregisters
// from the save scheduler, which is gone by then.
std::unique_ptr<GatesDemo>& Demo() {
  static auto* demo = new std::unique_ptr<GatesDemo>();
  return *demo;
}

// The old system leaves the registry before it is destroyed, so the registry does not keep a dead
// one. The old demo is gone before the new one is built, and the new one is registered once it is
// complete.
void MakeDemo(DemoOptions o) {
  if (Demo()) EventModeRegistry::Main().Unregister(Demo()->system().system());
  Demo().reset();
  Demo() = std::make_unique<GatesDemo>(o);
  EventModeRegistry::Main().Register(Demo()->system().system());
}

// Button shows a bare HUD column with the event's button; Lobby builds the run scene with the
// lobby on its overlay, directly and without the mode's switch.
enum class Stage { Button, Lobby };

// Keeps the open board's list at its top for the next frames, past the popup's own scroll to
// the player's row.
class BoardAtTop final : public Component {
 public:
  // Frames are counted from the component's creation, also while no board is open yet, so the
  // board has to come up within them.
  int frames = 30;
  // Runs in LateUpdate so that its position is set after scrolling done in the same frame's
  // Update.
  void LateUpdate() override {
    if (frames-- <= 0) return;
    gameui::GamePopupController* p = gameui::GamePopupController::Instance();
    auto* board = p ? dynamic_cast<EventBoardPopup*>(p->ActivePopup()) : nullptr;
    // Another popup, or a board without its list yet, is passed over and tried again next frame.
    if (!board || !board->List) return;
    if (auto* sv = board->List->GetComponent<ui::ScrollView>(); sv && sv->content()) {
      // Movement is stopped first, or a scroll still under way would carry the list off the top
      // again.
      sv->StopMovement();
      sv->content()->setAnchoredPosition({0, 0});
    }
  }
};

void ScrollBoardToTop() {
  GameObject* go = GameObject::Create("BoardAtTop");
  go->AddComponent<BoardAtTop>();
}

// Sets up a scenario in a fixed order: the demo, the mode's traits, the scene, the popup templates
// and, last, the step that opens a popup. That step needs the templates installed and the scene
// loaded.
void OpenScene(const char* name, DemoOptions o, Stage stage, std::function<void()> then) {
  MakeDemo(o);
  // The mode's traits before its scene is built: the button takes its glyph from them.
  EventScreens::Register(::orv::gates::GatesScreensOf(Demo()->system()));
  // The builder takes the system from Demo when the scene is made, so MakeDemo has to have run
  // before the load.
  SceneManager::Register(name, [stage](Scene&) {
    Camera* cam = kit::MakeMainCamera();
    if (stage == Stage::Lobby) {
      GatesEventSystem& e = Demo()->system();
      auto* run = GameObject::Create("GatesEvent")->AddComponent<::orv::gates::GatesRunScene>();
      run->Init(e.config().Gameplay, cam);
      // The owned upgrades are given to the session before Prepare, so the level waiting behind
      // the lobby is set up with them.
      run->Session().Upgrades = e.economy().Owned();
      run->Session().Prepare(e.NextLevel());
      ::orv::gates::GatesLobbyUI::Build(run->Hud()->LobbyRoot(), &e);
      return;
    }
    ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
    auto column = kit::Column(hud, 16).Anchor({1, 1}).Size(88, 400).Pos(-24, -180);
    column.ControlSize(false, false).Expand(false, false);
    BuildEventButton(column, EventModeId::Gates);
  });
  SceneManager::LoadScene(name);
  StoreFront::PriceOf = &StandInScenarioPrice;
  ::orv::gates::InstallGatesScreens(Demo()->system(), gameui::GamePopupController::Create());
  if (then) then();
}

}  // namespace

// Unlike the other scenarios this one does not use OpenScene: it starts the game's services and
// walks into the mode from gameplay. The language is set before the services open, and the demo is
// registered before the walk, so the gameplay scene finds the event running. The player has not
// joined, so the lobby stands over the first level.
ORV_SCENARIO(GatesLive, "gates-live",
             "the gates mode entered from the live gameplay scene through its button and entry popup: the lobby over the first level") {
  ctx.prefs.SetString("loc_language", "en");
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  PlayerData::SetOnboardingStage(6);
  MakeDemo({});
  WalkIntoModeFromGameplay(EventModeId::Gates, "GatesLiveEntry");
}

// Names the scene after the id, so GatesShop loads "Scenario.GatesShop". The body becomes a lambda
// without captures and can reach the demo just through Demo(). The options are wrapped in
// parentheses because commas inside bare braces would split the macro's arguments; a comma in the
// body must likewise stand inside parentheses.
#define ORV_GATES_SCENARIO(id, name, text, options, stage, body) \
  ORV_SCENARIO(id, name, text) {                                 \
    ctx.prefs.SetString("loc_language", "en");                   \
    OpenScene("Scenario." #id, options, stage, [] { body; });    \
  }

// Scenarios that need a run set own_rank, since nothing is seeded for a player who has not joined.
// The ones with an empty body stop at the scene itself; the others open their popup over it.
ORV_GATES_SCENARIO(GatesButton, "gates-button", "the gates event's HUD button: the running window's timer and the badge of a window not seen yet",
                   (DemoOptions{}), Stage::Button, {})
ORV_GATES_SCENARIO(GatesEntry, "gates-entry", "the gates event's entry popup while a window runs, before joining: the level to start at",
                   (DemoOptions{}), Stage::Button, EventPopups::Open(EventModeId::Gates, EventPopupRole::Join, {}))
ORV_GATES_SCENARIO(GatesLobby, "gates-lobby", "the gates lobby between runs: level 8 waiting, 3 of 5 tokens, the tokens and the time to the next one, the start and exit bar",
                   (DemoOptions{.own_rank = 5, .cleared = 7, .spent = 2}), Stage::Lobby, {})
ORV_GATES_SCENARIO(GatesLobbyFreeToken, "gates-lobby-free-token", "the gates lobby with every token spent: the start button offers a free token for a rewarded ad",
                   (DemoOptions{.own_rank = 5, .cleared = 7, .spent = 5}), Stage::Lobby, {})
ORV_GATES_SCENARIO(GatesShop, "gates-shop", "the gates shop: the two bundles (the cheap one owned this week) and the three token packs with their prices",
                   (DemoOptions{.own_rank = 5, .cleared = 7, .cheap_owned = true}), Stage::Lobby, ::orv::gates::OpenGatesShop())
ORV_GATES_SCENARIO(GatesUpgrades, "gates-upgrades",
                   "the gates ship upgrades: 40 gate gems, drones at the cap, damage buyable, fire rate short, armour at level 3",
                   (DemoOptions{.own_rank = 5, .cleared = 7, .gate_gems = 40,
                                .upgrades = {.StartingDrones = 25, .Damage = 4, .FireRate = 9, .Armor = 3}}),
                   Stage::Lobby, ::orv::gates::OpenGatesUpgrades())
ORV_GATES_SCENARIO(GatesBoard, "gates-board", "the gates board of 30: the player 5th by the highest level cleared",
                   (DemoOptions{.own_rank = 5, .cleared = 7}), Stage::Button, EventPopups::Open(EventModeId::Gates, EventPopupRole::Board, {}))
ORV_GATES_SCENARIO(GatesBoardUnplaced, "gates-board-unplaced",
                   "the gates board before the server has placed the joined player: their row by the 2 levels cleared, 27th of 30, scrolled to the top with the pinned copy at the foot",
                   (DemoOptions{.own_rank = 27, .cleared = 2, .unplaced = true}), Stage::Button, {
                     EventPopups::Open(EventModeId::Gates, EventPopupRole::Board, {});
                     ScrollBoardToTop();
                   })
ORV_GATES_SCENARIO(GatesBoardEmpty, "gates-board-empty",
                   "the gates board that could not be loaded: no rows, the mode's own line in their place",
                   (DemoOptions{.own_rank = 5, .cleared = 7, .board_fails = true}), Stage::Button,
                   EventPopups::Open(EventModeId::Gates, EventPopupRole::Board, {}))
ORV_GATES_SCENARIO(GatesRewards, "gates-rewards", "the gates event's reward table by rank band",
                   (DemoOptions{.own_rank = 5, .cleared = 7}), Stage::Button, EventPopups::Open(EventModeId::Gates, EventPopupRole::Rewards, {}))
ORV_GATES_SCENARIO(GatesWindowResult, "gates-window-result", "the result of a finished gates window: 3rd with level 14, 250 gems and a large chest",
                   (DemoOptions{.result_owed = true}), Stage::Button, {
                     Demo()->system().system().OpenBoard(nullptr, false);
                     EventPopups::OpenClaim(EventModeId::Gates, DemoResult(30), false, {});
                   })

}  // namespace orv::events
