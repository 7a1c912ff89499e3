// What the event framework installs into the game's analytics at start: the names and figures the
// modes' catalogues are read by, and every registered mode's life cycle (join, entry, leave,
// claim) reported with the values its schema adds; a mode without a schema sends none.
#include <string>
#include <vector>

#include "game/analytics/game_analytics.h"
#include "game/analytics/mode_analytics.h"
#include "game/events/framework/event_system.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

const HookHandle kModeName =
    ModeAnalytics::ModeName.Install([](EventModeId mode) {
      const ModeDescriptor* d = ModeDescriptors::Find(mode);
      return d ? d->Name() : std::string_view();
    });
const HookHandle kFigure = ModeAnalytics::FigureOf.Install([](const EventSystem& s, const char* name) -> std::int64_t {
  return s.mode().analytics_value ? s.mode().analytics_value(name) : 0;
});

std::int32_t StageOf(const EventSystem& s) { return s.mode().stage ? s.mode().stage() : 0; }

const GameAnalyticsRegistration kLifecycle([](GameAnalytics& game) {
  std::vector<ScopedConnection> listening;
  GameAnalytics* g = &game;
  listening.push_back(EventLifecycle::Joined.Connect([g](const EventSystem& s, std::string key, std::string variant) {
    const ModeAnalyticsSchema* m = ModeAnalytics::Of(s.id());
    if (!m) return;
    g->ModeEvent(ModeAnalytics::EventName(s.id(), "joined"), key,
                 m->joined ? m->joined(s, variant) : std::vector<AnalyticsValue>{});
  }));
  listening.push_back(EventLifecycle::Entered.Connect([g](const EventSystem& s, std::string key) {
    const ModeAnalyticsSchema* m = ModeAnalytics::Of(s.id());
    if (!m) return;
    const std::int32_t stage = StageOf(s);
    g->ModeEvent(ModeAnalytics::EventName(s.id(), "entered"), key,
                 m->entered ? m->entered(s, stage) : std::vector<AnalyticsValue>{stage});
  }));
  listening.push_back(EventLifecycle::Left.Connect([g](const EventSystem& s, std::string key, std::string reason) {
    const ModeAnalyticsSchema* m = ModeAnalytics::Of(s.id());
    if (!m) return;
    const std::int32_t stage = StageOf(s);
    g->ModeEvent(ModeAnalytics::EventName(s.id(), "left"), key,
                 m->left ? m->left(s, stage, reason) : std::vector<AnalyticsValue>{stage, reason});
  }));
  listening.push_back(EventLifecycle::Claimed.Connect([g](const EventSystem& s, ResultRecord r) {
    const ModeAnalyticsSchema* m = ModeAnalytics::Of(s.id());
    if (!m) return;
    // A level-scored mode carries its level as the score, not as a stage.
    const bool level_scored = s.mode().server->score_model == ScoreModel::Level;
    const std::int32_t stage = level_scored ? static_cast<std::int32_t>(r.best.Value()) : r.stage;
    g->ModeEvent(ModeAnalytics::EventName(s.id(), "result_claimed"), r.key,
                 m->claimed ? m->claimed(s, r, stage) : std::vector<AnalyticsValue>{r.final_rank, stage});
  }));
  return listening;
});

}  // namespace
}  // namespace orv::events
