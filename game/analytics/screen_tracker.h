#pragma once
// How long the player spends on each screen: one "screen_time" event per visit, closed when the
// screen's name changes, when an ad starts (tracking then freezes until it ends or a new press),
// when the app goes to the background; two minutes without a touch are a screen of their own
// ("idle"), and frames without the gameplay HUD stop the clock. Plain logic: the shell steps it
// each frame with real time and names the screen in front (ScreenName below).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace orv {

class AnalyticsController;

class ScreenTracker {
 public:
  static constexpr const char* EventName = "screen_time";
  static constexpr double IdleSeconds = 120.0;

  using Screen = std::pair<std::string, std::string>;  // (screen name, screen class)
  struct Frame {
    double now = 0;               // real seconds since start-up
    std::int64_t number = 0;      // the frame's number
    bool hud_exists = true;
    bool touch_held = false;      // a touch is down or the primary pointer held
    bool press_began = false;     // a press of the primary pointer began in this frame
  };

  // `resolve` names the screen in front; `log` sends one event (the analytics controller's).
  ScreenTracker(std::function<Screen()> resolve, std::function<void(const std::string&, std::string, std::string,
                                                                    std::int64_t, std::string)> log);

  void Step(const Frame& f);
  void StartAd(double now, std::int64_t frame);
  void EndAd(double now);
  void OnPause(bool paused, double now);
  void OnFocus(bool focused, double now);
  bool VisitOpen() const { return visit_open_; }
  const std::string& CurrentScreen() const { return screen_; }

  // A class's screen name: the suffix dropped, words split at case changes, lower-cased;
  // "popup_other" when nothing remains. Cached per class name.
  std::string ClassScreenName(const std::string& class_name, std::string_view suffix);
  static std::string DronesViewName(std::int32_t view);

 private:
  void EndVisit(const std::string& next, double now);
  void AfterLifecycle(double now);

  std::function<Screen()> resolve_;
  std::function<void(const std::string&, std::string, std::string, std::int64_t, std::string)> log_;
  std::string screen_, screen_class_;
  double visit_start_ = 0, last_touch_ = 0, suspended_at_ = -1;
  bool visit_open_ = false, ad_showing_ = false, paused_ = false, unfocused_ = false;
  std::int64_t ad_start_frame_ = 0;
  std::map<std::string, std::string> class_names_;
};

}  // namespace orv
