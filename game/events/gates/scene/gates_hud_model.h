#pragma once
// What the run's overlay and its result popup show, as plain values the views copy into their
// widgets: the level title, the countdown (rewritten only when its second changes, red near the
// end), the stage bar that turns into the boss's health bar, the weapon with its level and its
// punch, the banner's fade, and the result's title, reason and amounts.
#include <string>

#include "game/events/gates/gates_config.h"
#include "game/events/gates/gates_world.h"

namespace orv::gates {

class GatesSession;

class GatesHudModel {
 public:
  static constexpr float TimerLowSeconds = 5;
  static constexpr float BannerIn = 0.2f, BannerHold = 1.4f, BannerOut = 0.4f;
  static constexpr float WeaponPunchSeconds = 0.6f;

  // Fade in over `in`, hold, fade out over `out`.
  static float Fade(float t, float in, float hold, float out);

  void ResetFor(int level, float time_limit);
  // True when the shown text changed.
  bool SetTime(float remaining);
  void SetProgress(float u);
  // True when the boss's text changed.
  bool ShowBoss(double hp, double max);
  void HideBoss();
  // True when what is shown changed; a repeat of the shown weapon and level does not punch.
  bool SetWeapon(const GatesWeaponDef& def, int index, int level, bool announce);
  void ShowBanner(std::string text);
  void ShowIntro(bool show) { intro_ = show; }
  void SetLobby(bool lobby) { lobby_ = lobby; }
  // Banner and weapon clocks, on unscaled time.
  void Advance(float unscaled_dt);
  // The frame's countdown, stage bar and boss bar from the session's world.
  void Sync(const GatesSession& session);

  const std::string& LevelText() const { return level_text_; }
  const std::string& TimerText() const { return timer_text_; }
  bool TimerLow() const { return timer_low_; }
  float Progress() const { return progress_; }
  bool BossShown() const { return boss_shown_; }
  float BossFill() const { return boss_fill_; }
  const std::string& BossText() const { return boss_text_; }
  const std::string& WeaponName() const { return weapon_name_; }
  const std::string& WeaponLevel() const { return weapon_level_; }
  float WeaponScale() const;
  bool IntroShown() const { return intro_; }
  bool Lobby() const { return lobby_; }
  bool BannerShown() const { return banner_shown_; }
  float BannerAlpha() const { return banner_shown_ ? Fade(banner_t_, BannerIn, BannerHold, BannerOut) : 0; }
  const std::string& BannerText() const { return banner_; }

 private:
  std::string level_text_, timer_text_, boss_text_, weapon_name_, weapon_level_, banner_;
  bool timer_low_ = false, boss_shown_ = false, intro_ = true, lobby_ = true, banner_shown_ = false;
  float progress_ = 0, boss_fill_ = 1;
  int shown_seconds_ = -1, shown_weapon_ = -1, shown_weapon_level_ = -1;
  float banner_t_ = 99, weapon_t_ = 99;
};

// The texts the run writes over gates and rocks.
struct GatesTexts {
  // "÷3", "×2", "+4" or a bare "-3".
  static std::string GateLabel(GatesGateOp op, int value);
  // What a taken gate did to the army: "×2", "÷3", "+12" or "-7"; `good` tells the colour.
  static std::string GateTaken(const GatesGate& gate, int change, bool& good);
  // A rock's hit points, rounded up past a hair: 12 shows 12, 12.01 shows 13.
  static std::string RockHp(double hp);
};

// The level result popup's content.
struct GatesResultTexts {
  bool won = false;
  std::string title, result;
  bool rewards_shown = false;
  bool gate_gems_shown = false, gems_shown = false, satellite_shown = false;
  std::string gate_gems, gems, satellite;  // "x12", written also for hidden slots

  // `gems` and `satellite` are the run's rewards of those kinds (satellite 0 while locked).
  static GatesResultTexts For(const GatesRunOutcome& outcome, int gems, int satellite);
};

}  // namespace orv::gates
