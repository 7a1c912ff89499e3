/*
 * Builds the run and the event system over one saved state and ties them together with callbacks:
 * the run asks the system whether a window is active and joined, and the system asks the state for
 * score and stage. Joining or entering first makes sure the saved run belongs to the window's key,
 * and statistics are reset when that call reports a change. While the player is inside, TickInside
 * runs each frame, and CompleteField closes a field in a fixed order: settle, pay, advance,
 * report.
 */
#include "game/events/asteroid/asteroid_event.h"

#include "engine/platform/log.h"

namespace orv::events {

AsteroidEvent::AsteroidEvent(const EventsConfig& events, AsteroidEventConfig config, Sources s)
    : config_(std::move(config)), sources_(std::move(s)), state_(sources_.save_key, sources_.field_key) {
  // These callbacks dereference system_, which is created after run_, so the run may store them
  // but must not call them from its constructor.
  AsteroidWindowInfo window;
  window.active_key = [this]() -> std::string {
    const EventWindow w = system_->Window();
    return system_->Enabled() && w.IsActive ? w.Key : std::string();
  };
  window.joined = [this] { return system_->IsJoined(); };
  window.now_ms = [this] { return sources_.clock.now ? sources_.clock.now() * 1000 : 0; };
  run_ = std::make_unique<AsteroidRun>(&config_, state_, std::move(window), sources_.grants);
  system_ = std::make_unique<EventSystem>(Mode(), events, state_,
                                          EventClient(ModeDescriptors::Of(EventModeId::Asteroid), sources_.functions),
                                          run_->rewards.registry(), sources_.clock, sources_.identity);
  instance_ = this;
}

AsteroidEvent::~AsteroidEvent() {
  // A newer event may already have replaced this one, and its pointer must survive.
  if (instance_ == this) instance_ = nullptr;
}

std::int32_t AsteroidEvent::PlanetsToUnlock() const {
  // A remote 0 is accepted; only an absent or negative value falls back to the configuration.
  if (sources_.remote_planets_to_unlock)
    if (const auto v = sources_.remote_planets_to_unlock(); v && *v >= 0) return *v;
  return config_->PlanetsToUnlock;
}

ClientMode AsteroidEvent::Mode() {
  ClientMode m;
  m.server = &ModeDescriptors::Of(EventModeId::Asteroid);
  m.save_key = sources_.save_key;
  m.unlocked = [this] {
    if (!config_->Enabled) return false;
    return !sources_.planets_completed || sources_.planets_completed() >= PlanetsToUnlock();
  };
  // Only the run of the scored window counts; an older run's ACR never reaches a new window.
  m.live_score = [this] {
    // The system receives this callback through its own constructor, when system_ is still null,
    // hence the check.
    const auto key = system_ ? system_->ScoringKey() : std::nullopt;
    if (!key || state_.RunKey() != *key) return EventScore::None();
    return EventScore::From(state_.Run().Earned);
  };
  m.stage = [this] { return state_.Field(); };
  m.enter = [this](const std::string& key) { return Enter(key); };
  m.leave = [this] { run_->stats.Flush(); };
  return m;
}

void AsteroidEvent::Join(bool solo, EventSystem::BoardDone done) {
  // Kept before the reply arrives, because EnsureRunFor takes the variant from here, both in the
  // reply handler and in Enter.
  pending_solo_ = solo;
  system_->Join(
      [this, done = std::move(done)](const BoardReply& r) {
        // The server's line-up decides the variant; the request only says what was asked for.
        if (r.answer.player && !r.answer.player->variant.empty()) pending_solo_ = r.answer.player->variant == "solo";
        if (r.answer.success && system_->IsJoined())
          if (state_.EnsureRunFor(system_->Window().Key, &config_, pending_solo_)) {
            run_->upgrades.Invalidate();
            run_->stats.Reset();
          }
        if (done) done(r);
      },
      solo ? "solo" : "fleet");
}

bool AsteroidEvent::Enter(const std::string& key) {
  // The run must match the key before the entry is counted and carried grants are applied, or both
  // would land on an older window's run.
  if (state_.EnsureRunFor(key, &config_, pending_solo_)) run_->stats.Reset();
  run_->upgrades.Invalidate();
  state_.CountEntry();
  run_->collector.StartIfNeeded();
  run_->shop.ApplyCarriedGrants();
  return true;
}

void AsteroidEvent::TickInside(float dt) {
  run_->boosts.Tick(dt);
  run_->ad_boost.Tick();
  run_->stats.Flush();
  if (dt > 0) state_.AddFieldSeconds(dt);
}

std::int64_t AsteroidEvent::CompleteField() {
  const std::int32_t field = state_.Field();
  run_->collector.Settle();
  std::int64_t gems = 0;
  const AsteroidFieldDef* def = config_.FieldDef(field);
  // FieldsRewarded is a high-water mark: at 4, completing field 4 pays nothing and field 5 pays.
  // Deep fields pay no gems here.
  if (!config_.IsDeepField(field) && def && def->GemReward > 0 && field > state_.Run().FieldsRewarded) {
    gems = run_->gems.AwardIncome(def->GemReward, "field_reward");
    state_.SetFieldsRewarded(field);
  }
  state_.AdvanceField();
  system_->TrySubmitLive(true);
  run_->Changed();
  return gems;
}

}  // namespace orv::events
