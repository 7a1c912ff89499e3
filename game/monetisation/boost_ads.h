#pragma once
// Boost ads: the multiplier ladders that raise what each boost ad pays, the ad-ROAS mode that
// switches the boost buttons onto them, and the main boost button's decisions (plain logic, the
// HUD's view draws it). The grant of a watched boost ad does not depend on the button still being
// on screen: the answer of the rewarded-ad service grants, whoever asked.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/signal.h"
#include "game/state/records.h"
#include "services/ads/rewarded_ads.h"

namespace orv {
struct AcquisitionInfo;
}

namespace orv::monetisation {

class AdMultiplierLadder {
 public:
  constexpr AdMultiplierLadder(AdLadderKind kind, float start, float step, float max)
      : Kind(kind), Start(start), Step(step), Max(max) {}

  AdLadderKind Kind;
  float Start, Step, Max;

  // The main game's ladders; the event modes register theirs (AdLadders).
  static const AdMultiplierLadder CreditBoost, Prestige;
  // The kind's ladder. A kind nobody registered climbs the credit boost's rungs but keeps its own
  // kind, so its watches are never counted on a main ladder.
  static AdMultiplierLadder For(AdLadderKind kind);

  // Start + Step x max(0, watches), rounded to 2 decimals half to even, limited to Max.
  float ValueAt(std::int32_t watches) const;
  float Current() const { return ValueAt(Watches()); }
  bool AtMax() const { return Current() >= Max - 0.0001f; }
  std::int32_t Watches() const;
  // One watch more on the kind's counter, saved at once.
  void RegisterWatch() const;

  // The event modes' counters live in their run states; the modes install these. Unset, an event
  // ladder reads 0 watches and counts nothing.
  static inline std::function<std::int32_t(AdLadderKind)> EventWatches;
  static inline std::function<void(AdLadderKind)> EventRegisterWatch;
};

// A ladder with what its confirmation popup shows and the placement its ad plays under.
struct AdLadderEntry {
  AdMultiplierLadder ladder;
  ads::RewardedType placement;
  // The confirmation popup's texts.
  const char* title;
  const char* desc;
  const char* max_desc;
  const char* button;
};

class AdLadders {
 public:
  // False (and nothing changes) when the kind is taken or the entry lacks a text.
  static bool Register(const AdLadderEntry& entry);
  // The kind's entry; the credit boost's rungs, placement and texts under the kind asked for when
  // nobody registered it.
  static AdLadderEntry For(AdLadderKind kind);
};

// Registers one event mode's ladder at start, from the mode's registration file.
struct AdLadderRegistration {
  explicit AdLadderRegistration(const AdLadderEntry& entry) { AdLadders::Register(entry); }
};

// Whether this install is monetised through the ad ladders: the remote switch is on and the
// attribution puts it in the "adroas" segment. The segment answer is cached once known and
// forgotten on every attribution update.
class AdRoasMode {
 public:
  static inline Signal<> Changed;
  // The install's attribution record; null while there is none (the shell installs it).
  static inline std::function<const AcquisitionInfo*()> Acquisition;

  static bool IsActive();
  // "x" and the value with at most one decimal: x2, x2.1.
  static std::string FormatMult(float value);
  // Back to a fresh process (tests).
  static void Reset();

 private:
  static void EnsureSubscribed();
  static bool IsAdRoasSegment();
  static void Reevaluate();
  static inline bool subscribed_ = false, segment_known_ = false, is_segment_ = false, last_active_ = false;
  static inline Connection settings_conn_, attribution_conn_;
};

// An event mode's boost button: the source its boost runs under, its ladder and its title.
struct EventBoostButton {
  const char* source;
  AdLadderKind ladder;
  const char* title;
};

// The main game's boost button, or an event mode's with `event`.
class BoostAdButton {
 public:
  enum class Layout : std::int32_t { Normal = 0, Remaining = 1, NoAds = 2 };
  enum class Tap { Nothing, OpenLadderPopup, ShowRewarded };

  const EventBoostButton* event = nullptr;
  float multiplier = 2.0f;
  std::int32_t add_seconds_per_ad = 300;
  std::int32_t max_seconds = 1500;

  const char* Source() const { return event ? event->source : "ad"; }
  AdLadderKind LadderKind() const { return event ? event->ladder : AdLadderKind::CreditBoost; }
  // By value: the ladder is looked up by kind, and a reference would outlive the lookup's result.
  AdMultiplierLadder Ladder() const { return AdMultiplierLadder::For(LadderKind()); }

  struct State {
    bool interactable = false;
    float fill = 0;
    Layout layout = Layout::Normal;
  };
  // With r seconds left on the source's boost.
  State Evaluate(float remaining, bool no_ads_owned, bool ad_roas) const;
  // What a tap does; OpenLadderPopup is asked only in the ad-ROAS mode with no popup open, and
  // when it cannot open the caller asks again with `popup_failed`.
  Tap OnTap(float remaining, bool no_ads_owned, bool ad_roas, bool popup_open, bool popup_failed = false) const;
  // The ordinary reward of one boost ad: stacks the timed boost up to the cap.
  void GrantOrdinary() const;
  // The ladder's reward of rung `earned`.
  void GrantLadder(float earned) const;
  // Shows a rewarded boost ad through the rewarded-ad service and grants on its answer; false
  // when no ad could be shown. The grant runs even when the button has gone meanwhile.
  bool RequestOrdinaryAd() const;

  // "x" and the multiplier with up to two decimals.
  std::string SpeedLabel() const;
};

// One boost activated (a boost ad on the main button, a booster bought in the shop); the quests
// count them. The gameplay scene installs the report.
struct BoostActivation {
  static inline std::function<void()> Report;
  static void Raise() {
    if (Report) Report();
  }
};

}  // namespace orv::monetisation
