/*
 * Simulates an ad network from per-unit scripts, on a clock that Tick sets. Load queues a request,
 * a later Tick answers it and puts a filled ad into held_, and Show takes that ad out and keeps it
 * on screen until Close. Tick also finishes the start-up and pays the reward of a rewarded show.
 * Listeners are called directly from these methods and may call back in, so state is updated
 * first.
 */
#include "services/ads/house_ad_network.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

namespace orv::ads {

void HouseAdNetwork::Initialize(std::function<void()> on_ready) {
  if (initialized_) {
    if (on_ready) on_ready();
    return;
  }
  // The delay counts from the last Tick's time, and the network becomes ready in a Tick even when
  // init_seconds is 0. Calling again before then replaces the callback and restarts the delay.
  on_ready_ = std::move(on_ready);
  ready_at_ = now_ + init_seconds;
}

void HouseAdNetwork::SetExtraParameter(const std::string& unit, const std::string& key, const std::string& value) {
  extras_[unit][key] = value;
}

void HouseAdNetwork::SetGlobalParameter(const std::string& key, const std::string& value) { globals_[key] = value; }

std::string HouseAdNetwork::ExtraParameter(const std::string& unit, const std::string& key) const {
  const auto u = extras_.find(unit);
  if (u == extras_.end()) return {};
  const auto k = u->second.find(key);
  return k == u->second.end() ? std::string() : k->second;
}

std::string HouseAdNetwork::GlobalParameter(const std::string& key) const {
  const auto it = globals_.find(key);
  return it == globals_.end() ? std::string() : it->second;
}

const HouseAdScript& HouseAdNetwork::ScriptFor(const std::string& unit) const {
  const auto it = scripts_.find(unit);
  return it == scripts_.end() ? default_script : it->second;
}

AdInfo HouseAdNetwork::MakeAd(const std::string& unit, AdFormat format, double revenue) const {
  AdInfo ad;
  ad.unit_id = unit;
  ad.format = format == AdFormat::Rewarded ? "REWARDED" : "INTER";
  ad.network_name = "House";
  ad.creative_id = "house-" + std::to_string(serial_);
  ad.dsp_name = "";
  ad.revenue = revenue;
  ad.revenue_precision = "exact";
  return ad;
}

void HouseAdNetwork::Load(const std::string& unit, AdFormat format) {
  if (!initialized_ || unit.empty()) return;
  // A load while one is out for the unit replaces it, as a mediation SDK does.
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.unit == unit; }),
                 pending_.end());
  held_.erase(unit);
  ++loads_requested;
  pending_.push_back({unit, format, now_ + std::max(0.0, ScriptFor(unit).load_seconds)});
}

bool HouseAdNetwork::IsReady(const std::string& unit, AdFormat format) const {
  const auto it = held_.find(unit);
  if (it == held_.end()) return false;
  if (it->second.ad.format != (format == AdFormat::Rewarded ? "REWARDED" : "INTER")) return false;
  return it->second.expires_at < 0 || now_ < it->second.expires_at;
}

void HouseAdNetwork::Show(const std::string& unit, AdFormat format, const std::string& placement) {
  const HouseAdScript& script = ScriptFor(unit);
  // A refused show also drops the unit's held ad, so the unit needs another filled load before it
  // can show.
  if (show_ || !IsReady(unit, format) || script.display_fails) {
    held_.erase(unit);
    if (listener_.display_failed) listener_.display_failed(unit, script.error_code);
    return;
  }
  const AdInfo ad = held_[unit].ad;
  held_.erase(unit);
  // Set before the callbacks, so a listener that calls Show again is refused while this ad is up.
  show_ = ShowState{unit, placement, format, now_,
                    format == AdFormat::Rewarded ? rewarded_countdown : interstitial_countdown, false};
  if (listener_.displayed) listener_.displayed(unit);
  if (listener_.revenue_paid) listener_.revenue_paid(unit, ad);
}

double HouseAdNetwork::SecondsLeft() const {
  if (!show_) return 0;
  return std::max(0.0, show_->started_at + show_->countdown - now_);
}

bool HouseAdNetwork::CanClose() const { return show_ && (closable_early || SecondsLeft() <= 0); }

bool HouseAdNetwork::Close() {
  if (!CanClose()) return false;
  // Copied because the reset destroys the show, which happens before the callback so that the
  // listener can start the next one.
  const std::string unit = show_->unit;
  show_.reset();
  if (listener_.hidden) listener_.hidden(unit);
  return true;
}

void HouseAdNetwork::SendRewardCallback(const std::string& unit) {
  if (listener_.reward_received) listener_.reward_received(unit);
}

void HouseAdNetwork::Click() {
  if (show_ && listener_.clicked) listener_.clicked(show_->unit);
}

void HouseAdNetwork::Tick(double now) {
  now_ = now;
  if (!initialized_ && ready_at_ >= 0 && now_ >= ready_at_) {
    initialized_ = true;
    if (auto ready = std::exchange(on_ready_, {})) ready();
  }
  // Answers due now, in request order; a listener may load again while we walk.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (now_ >= it->answer_at) {
      due.push_back(*it);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (const Pending& p : due) {
    // Looked up when the answer falls due, so a script changed since Load decides the outcome.
    const HouseAdScript& script = ScriptFor(p.unit);
    if (script.fill == HouseAdScript::Fill::TimesOut) continue;
    double floor = -1;
    const std::string floor_text = ExtraParameter(p.unit, kFloorKey);
    if (!floor_text.empty()) floor = std::strtod(floor_text.c_str(), nullptr);
    // Revenue is per impression and the floor per thousand: at 0.01 the ad is worth 10, so a floor
    // of 8 fills and one of 12 fails. A floor of zero or less refuses nothing.
    const bool fills = script.fill == HouseAdScript::Fill::Fills && !(floor > 0 && script.revenue * 1000 < floor);
    if (!fills) {
      if (listener_.load_failed) listener_.load_failed(p.unit, script.error_code);
      continue;
    }
    ++serial_;
    const AdInfo ad = MakeAd(p.unit, p.format, script.revenue);
    // An ad filled at 100 with expires_after 30 is ready until just before 130; a negative value
    // never expires.
    held_[p.unit] = Held{ad, script.expires_after < 0 ? -1 : now_ + script.expires_after};
    if (listener_.loaded) listener_.loaded(p.unit, ad);
  }
  if (show_ && show_->format == AdFormat::Rewarded && !show_->reward_paid && SecondsLeft() <= 0) {
    // Marked before the callback, so later ticks with the ad still open do not pay again. An ad
    // closed before its countdown ends leaves no show here, and Tick pays nothing for it.
    show_->reward_paid = true;
    if (listener_.reward_received) listener_.reward_received(show_->unit);
  }
}

}  // namespace orv::ads
