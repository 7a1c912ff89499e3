/*
 * Turns session and run values into strings, fractions and flags that stay put until a view reads
 * them. Sync is the path from the session's world into the countdown, stage bar and boss bar, and
 * Advance moves the banner and weapon clocks; resets, weapon changes and banners come in through
 * their own calls. The model remembers the second, boss text and weapon it last showed, so a
 * repeat can report that nothing changed. The gate, rock and result texts are built without any
 * stored state.
 */
#include "game/events/gates/scene/gates_hud_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/platform/format.h"
#include "game/events/gates/scene/gates_session.h"
#include "game/localization/localization.h"

namespace orv::gates {

// With the banner's 0.2, 1.4 and 0.4, t = 0.1 gives 0.5, t = 1 gives 1 and t = 1.8 gives 1 - 0.2 /
// 0.4 = 0.5.
float GatesHudModel::Fade(float t, float in, float hold, float out) {
  if (t < in) return t / in;
  if (t < in + hold) return 1;
  return std::clamp(1 - (t - in - hold) / out, 0.0f, 1.0f);
}

void GatesHudModel::ResetFor(int level, float time_limit) {
  level_text_ = Loc::Get("Events.Gates.Level", level);
  // -1 matches no real second, so the SetTime call below rewrites the text even when the new limit
  // equals the second already shown.
  shown_seconds_ = -1;
  SetTime(time_limit);
  SetProgress(0);
  HideBoss();
  intro_ = true;
  banner_shown_ = false;
  banner_t_ = 99;
  // Forgets the last weapon, so the first SetWeapon of the run goes through even for the same
  // weapon and level.
  shown_weapon_ = shown_weapon_level_ = -1;
  weapon_t_ = 99;
}

bool GatesHudModel::SetTime(float remaining) {
  const int s = static_cast<int>(std::ceil(std::max(remaining, 0.0f)));
  if (s == shown_seconds_) return false;
  shown_seconds_ = s;
  timer_text_ = "0:" + fmt::Format(s, "00");
  // Updating this only when the second changes is enough because the threshold is a whole number:
  // 5.3 left shows 6 and is not low, 5.0 shows 5 and is low.
  timer_low_ = remaining <= TimerLowSeconds;
  return true;
}

void GatesHudModel::SetProgress(float u) { progress_ = std::clamp(u, 0.0f, 1.0f); }

bool GatesHudModel::ShowBoss(double hp, double max) {
  boss_shown_ = true;
  boss_fill_ = max > 0 ? static_cast<float>(std::clamp(hp / max, 0.0, 1.0)) : 0.0f;
  std::string text = GatesSession::Short(std::ceil(std::max(0.0, hp)));
  if (text == boss_text_) return false;
  boss_text_ = std::move(text);
  return true;
}

void GatesHudModel::HideBoss() {
  boss_shown_ = false;
  // An empty text differs from any number, so the next boss's first ShowBoss reports a change.
  boss_text_.clear();
}

bool GatesHudModel::SetWeapon(const GatesWeaponDef& def, int index, int level, bool announce) {
  if (index == shown_weapon_ && level == shown_weapon_level_) return false;
  shown_weapon_ = index;
  shown_weapon_level_ = level;
  weapon_name_ = Loc::Get(def.NameKey());
  weapon_level_ = level <= 0 ? std::string() : Loc::Get("Common.LevelDot", level + 1);
  if (announce) weapon_t_ = 0;
  return true;
}

void GatesHudModel::ShowBanner(std::string text) {
  banner_ = std::move(text);
  banner_shown_ = true;
  banner_t_ = 0;
}

void GatesHudModel::Advance(float unscaled_dt) {
  if (banner_shown_) {
    banner_t_ += unscaled_dt;
    if (banner_t_ > BannerIn + BannerHold + BannerOut) banner_shown_ = false;
  }
  if (weapon_t_ < WeaponPunchSeconds) weapon_t_ += unscaled_dt;
}

float GatesHudModel::WeaponScale() const {
  const float a = std::clamp(weapon_t_ / WeaponPunchSeconds, 0.0f, 1.0f);
  if (a >= 1) return 1;
  // The sine is 0 at both ends, so the punch starts and lands at scale 1; half-way it is 1 + 0.45
  // * 1 * 0.8 = 1.36.
  return 1 + 0.45f * std::sin(std::numbers::pi_v<float> * a) * (1 - 0.4f * a);
}

void GatesHudModel::Sync(const GatesSession& session) {
  const GatesWorld* w = session.World();
  const GatesLevelDef* def = session.LevelDef();
  if (!w || !def) return;
  SetTime(def->TimeLimit - w->Time);
  SetProgress(session.StageProgress());
  if (w->Boss && !w->Boss->Dead) ShowBoss(w->Boss->Hp, w->Boss->MaxHp);
}

std::string GatesTexts::GateLabel(GatesGateOp op, int value) {
  switch (op) {
    case GatesGateOp::Divide: return "\xC3\xB7" + std::to_string(value);
    case GatesGateOp::Multiply: return "\xC3\x97" + std::to_string(value);
    case GatesGateOp::Add: break;
  }
  return value >= 0 ? "+" + std::to_string(value) : std::to_string(value);
}

std::string GatesTexts::GateTaken(const GatesGate& gate, int change, bool& good) {
  // A divide gate counts as bad even when the army did not shrink; only an add gate is judged by
  // the change.
  good = gate.Op == GatesGateOp::Multiply || (gate.Op == GatesGateOp::Add && change >= 0);
  if (gate.Op == GatesGateOp::Multiply) return "\xC3\x97" + std::to_string(gate.Value);
  if (gate.Op == GatesGateOp::Divide) return "\xC3\xB7" + std::to_string(gate.Value);
  return (change >= 0 ? "+" : "") + GatesSession::Short(change);
}

std::string GatesTexts::RockHp(double hp) { return GatesSession::Short(std::ceil(hp - 1e-6)); }

GatesResultTexts GatesResultTexts::For(const GatesRunOutcome& outcome, int gems, int satellite) {
  GatesResultTexts t;
  t.won = outcome.Won();
  t.title = Loc::Get(t.won ? "Events.Gates.Victory" : "Events.Gates.Defeat");
  if (t.won) {
    t.result = Loc::Get("Events.Gates.Result.LevelCleared", outcome.Level);
  } else {
    t.result = Loc::Get(outcome.Outcome == GatesOutcome::LostTime   ? "Events.Gates.Reason.Time"
                        : outcome.Outcome == GatesOutcome::LostBoss ? "Events.Gates.Reason.Boss"
                                                                    : "Events.Gates.Reason.Army");
  }
  const int g = outcome.GateGems;
  t.gate_gems_shown = g > 0;
  t.gems_shown = gems > 0;
  t.satellite_shown = satellite > 0;
  t.rewards_shown = t.gate_gems_shown || t.gems_shown || t.satellite_shown;
  auto amount = [](int v) { return "x" + fmt::Format(v, "0"); };
  t.gate_gems = amount(g);
  t.gems = amount(gems);
  t.satellite = amount(satellite);
  return t;
}

}  // namespace orv::gates
