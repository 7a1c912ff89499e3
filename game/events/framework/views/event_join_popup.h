#pragma once
// The join popup of a mode: its league, the countdown to the end of the running window (or to the
// next start), what joining means, the join button and the reward table. A waiting result opens
// the claim popup first; a player without a leaderboard name is asked for one before the join;
// once joined the popup hands over to the board, or, for a mode with a scene, enters it.
#include <vector>

#include "game/core/perf_probe.h"
#include "game/events/framework/views/event_popup.h"

namespace orv::events {

class EventJoinPopup final : public EventPopup {
 public:
  // `mode`: the mode the popup shows when the factory hands it no mode of its own.
  static Template MakeTemplate(EventModeId mode);

  Ref<ui::Label> DescriptionText, JoinButtonText, LoadingText;
  Ref<ui::Button> JoinButton, RewardsButton;
  Ref<ui::RectTransform> RouteParent;
  // The route's icons, in stage order (icon 0 is stage 1).
  const std::vector<Ref<ui::Image>>& Route() const { return route_; }

  void Init(Action on_complete) override;
  void Update() override;
  void Refresh();
  void OnJoinClicked();
  bool Busy() const { return fetching_ || joining_; }
  // Closes every popup, then enters the mode's scene the frame after, once the mode's wait (a
  // planet the main run is finishing) is over; a refused entry warns.
  static void Enter(EventModeId mode);
  // The join button's label and whether it can be pressed (a request in flight aside): Enter once
  // joined; Join while joining is open; the mode's joining-closed text while the window runs but
  // takes no new members, pressable only to present a result still owed.
  struct EntryButton {
    std::string label_key;
    bool enabled = false;
  };
  static EntryButton EntryButtonFor(const EventSystem& sys, const EventScreens& s);

 private:
  void Fetch();
  void SendJoin();
  void Present(const ResultRecord& result);
  void SetLoading(bool on);
  void BuildRoute(const EventScreens& s);
  // One pending stop's picture made and shown (a stop whose maker gives none keeps its glyph);
  // false when none was left or the next one's maker is not ready.
  bool PutNextIcon();
  // The mode's warm-up steps run while this frame's share of time since `start` lasts, at least
  // one; true once every step has run this showing.
  static constexpr float kShareMs = 0.5f;
  bool WarmUp(PerfProbe::Stamp start);

  std::vector<Ref<ui::Image>> route_;
  // The stops whose pictures are still to be made, in route order.
  struct PendingIcon {
    Ref<ui::Image> image;
    std::function<SpritePtr()> make;
    std::function<bool()> ready;
  };
  std::vector<PendingIcon> pending_icons_;
  // How many of the mode's warm-up steps (EventScreens::warm_up) have run this showing.
  std::size_t warmed_ = 0;
  bool fetching_ = false, joining_ = false;
  int shown_running_ = -1;
};

}  // namespace orv::events
