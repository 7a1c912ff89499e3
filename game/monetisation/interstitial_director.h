#pragma once
// When the main game shows an interstitial: the player's eligibility, natural breaks (a cleared
// planet, a prestige, the return from a break screen, a quiet spell), the session-start delay, the
// resume grace, the per-session cap and the cooldown since the last ad of any kind, then the ad
// break (a countdown popup) and the show under the placement "inter_<trigger>". Plain logic: the
// gameplay scene hands it the queries below and steps it each frame with real time.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace orv::monetisation {

class InterstitialDirector {
 public:
  static constexpr const char* TriggerPlanetComplete = "planet_complete";
  static constexpr const char* TriggerPrestige = "prestige";
  static constexpr const char* TriggerScreenReturn = "screen_return";
  static constexpr const char* TriggerIdle = "idle";
  static constexpr float BreakWindowSeconds = 20;
  static constexpr float PlanetCompleteDelaySeconds = 3;
  static constexpr float ScreenReturnMinCoveredSeconds = 1;
  static constexpr float ScreenReturnDelaySeconds = 0.5f;
  static constexpr float ResumeGraceSeconds = 15;
  static constexpr float CheckIntervalSeconds = 0.25f;

  // The ad controller as the director uses it.
  struct Ads {
    std::function<void(bool no_ads_owned, bool interstitials_wanted)> set_demand;
    std::function<bool()> interstitial_loaded, showing_ad;
    std::function<bool(const std::string& placement)> show_interstitial;
    std::function<double()> last_ad_closed;  // -infinity before the first
    std::function<void()> retry_floor_units;
  };
  // What the director reads of the game; unset queries read as the neutral answer.
  struct Game {
    std::function<double()> now;  // real seconds since start-up
    std::function<bool()> user_loaded;
    std::function<std::int64_t()> session_id;
    std::function<bool()> has_no_ads;
    std::function<std::string()> segment;  // empty while unresolved
    std::function<std::int32_t()> lifetime_purchases;
    std::function<std::int64_t()> register_time_s, now_s;  // Unix seconds; register below 0: unknown
    std::function<std::int32_t()> onboarding_stage;
    // Free moment: in an event mode, main screen covered, popup active/closing/queued, onboarding
    // pointing at the prestige tab, planet completion running, game state not Loaded/Playing.
    std::function<bool()> in_event_mode, main_screen_covered, popup_busy, popup_showing, pointing_prestige,
        completion_running, game_state_free, break_screen_on_top, popup_closing_without_active;
    // Opens the ad-break countdown; false when it cannot.
    std::function<bool(float seconds, std::function<void()> done)> show_ad_break;
  };

  // What the service root lends every director: the play session, the acquisition segment and
  // the server-corrected clock (the shell fills these in).
  static inline Game Services;

  InterstitialDirector(Ads ads, Game game);

  void Frame();
  void OnPlanetCompleted();
  void OnPrestigePerformed(bool ad_boosted);
  void OnFocusRegained();

  std::int32_t InstallDay() const;
  bool Eligible() const { return eligible_; }
  const std::optional<std::string>& PendingBreak() const { return break_trigger_; }
  bool SequenceRunning() const { return sequence_running_; }
  static std::int32_t ShownThisSession() { return session_.shown; }
  // The process-wide session record back to a fresh start (tests).
  static void ResetSession() { session_ = Session{0, 0, 0}; }
  static bool IsPriorityBreak(const std::string& trigger);

 private:
  double Now() const;
  bool ComputeEligible() const;
  bool IsMomentFree() const;
  void TrackSession(double now);
  void TrackScreenReturn(double now);
  void RegisterBreak(const std::string& trigger, float delay);
  void UpdateBreakWindow(double now, bool free);
  bool BaseLimitsAllow(double now) const;
  double RequiredSinceLastAd(const std::string& trigger) const;
  std::optional<std::string> PickTrigger(double now, double since_ad) const;
  void StartSequence(const std::string& trigger);
  void FinishSequence(const std::string& placement);

  struct Session {
    std::int64_t id;
    double started_at;
    std::int32_t shown;
  };
  static inline Session session_{0, 0, 0};

  Ads ads_;
  Game game_;
  bool eligible_ = false;
  std::optional<std::string> break_trigger_;
  double break_ready_at_ = 0, break_expires_at_ = std::numeric_limits<double>::infinity();
  double allowed_since_ = -1;
  bool was_covered_ = false, last_screen_is_break_ = false;
  double covered_since_ = 0;
  double no_inter_until_ = 0;
  bool sequence_running_ = false;
  double next_check_at_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orv::monetisation
