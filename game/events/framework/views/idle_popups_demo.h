#pragma once
// An idle mode's event over a scripted server, for its popups' scenarios and tests: a clock the
// caller moves, inside a running window of the mode's slot, a bucket of `members` players, the
// player joined and inside the scene with a run that has built some generators, earned some
// credits and points. The store and boosts act as in the game (main gems from `gems`).
//
// `M` names the mode: its Event; its Options (members, own_rank, join, levels, credits, lifetime,
// points, gems, config and the mode's own knobs); kMode; Schedule() (a line-up whose every slot is
// the mode's); Decorate(server) (what the mode's answers carry beyond the board, may do nothing);
// Open(state, options) (the upgrades the mode's own knobs stand for).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "game/events/framework/views/scripted_event_demo.h"

namespace orv::events {

template <class M>
class IdlePopupsDemo : public ScriptedEventDemo<typename M::Event> {
 public:
  using Base = ScriptedEventDemo<typename M::Event>;
  using Event = typename M::Event;
  using Options = typename M::Options;
  using Economy = typename Event::Economy;

  explicit IdlePopupsDemo(Options options)
      : Base({.mode = M::kMode, .schedule = M::Schedule(), .members = options.members, .own_rank = options.own_rank,
              .gems = options.gems, .config = options.config}),
        options_(std::move(options)) {
    M::Decorate(this->server());
    if (!options_.join) return;
    this->JoinAndEnter();
    auto& st = this->event().state();
    for (std::size_t i = 0; i < options_.levels.size(); ++i) st.SetGeneratorLevel(static_cast<std::int32_t>(i), options_.levels[i]);
    M::Open(st, options_);
    Economy& e = this->event().economy();
    if (options_.lifetime > 0) {
      e.EarnCredits(BigDouble(options_.lifetime));
      e.TrySpendCredits(BigDouble(options_.lifetime));
    }
    e.EarnCredits(BigDouble(options_.credits));
    e.AddPoints(BigDouble(options_.points));
    e.GeneratorsChanged.Emit();
    e.UpgradesChanged.Emit();
  }

  Economy& economy() { return this->event().economy(); }

 private:
  Options options_;
};

}  // namespace orv::events
