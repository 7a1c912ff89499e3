/*
 * Keeps the process-wide notification service and a default that stores notifications instead of
 * showing them. A channel has to be registered before Send accepts anything for it; DueBy then
 * works out what would have appeared by a given time, without removing it.
 */
#include "services/notifications/local_notifications.h"

#include <algorithm>

#include "engine/platform/log.h"

namespace orv::notifications {

void RecordingNotificationService::RequestPermission() {
  ++permission_requests_;
  if (grant_on_request) permission_ = true;
}

// Registering a known id again overwrites that channel, so ids stay unique.
void RecordingNotificationService::RegisterChannel(const Channel& channel) {
  for (Channel& c : channels_)
    if (c.id == channel.id) {
      c = channel;
      return;
    }
  channels_.push_back(channel);
}

// The pointer leads into the channel list and may dangle once another channel is registered.
const Channel* RecordingNotificationService::FindChannel(const std::string& id) const {
  for (const Channel& c : channels_)
    if (c.id == id) return &c;
  return nullptr;
}

void RecordingNotificationService::CancelAll() {
  ++cancel_count_;
  scheduled_.clear();
}

bool RecordingNotificationService::Send(const Notification& n) {
  if (!FindChannel(n.channel_id)) {
    log::Warn("Notifications", "no channel \"" + n.channel_id + "\"; notification dropped");
    return false;
  }
  scheduled_.push_back(n);
  return true;
}

std::vector<Notification> RecordingNotificationService::DueBy(std::int64_t unix_seconds) const {
  std::vector<Notification> out;
  // Permission is checked here and not in Send, so notifications scheduled before it was granted
  // still count afterwards.
  if (!permission_) return out;
  for (const Notification& n : scheduled_) {
    if (n.fire_at_unix > unix_seconds) continue;
    if (n.repeat_seconds <= 0) {
      out.push_back(n);
      continue;
    }
    // Bounded: a repeat far in the past would otherwise list without end.
    int shown = 0;
    // Fired first at 100 and repeating every 60, a notification asked about at 250 is listed at
    // 100, 160 and 220.
    for (std::int64_t t = n.fire_at_unix; t <= unix_seconds && shown < 1000; t += n.repeat_seconds, ++shown) {
      Notification occurrence = n;
      occurrence.fire_at_unix = t;
      out.push_back(occurrence);
    }
  }
  // The stable sort leaves notifications with equal times in the order they were sent.
  std::stable_sort(out.begin(), out.end(),
                   [](const Notification& a, const Notification& b) { return a.fire_at_unix < b.fire_at_unix; });
  return out;
}

namespace {
std::unique_ptr<LocalNotificationService>& Slot() {
  static std::unique_ptr<LocalNotificationService> s = std::make_unique<RecordingNotificationService>();
  return s;
}
}  // namespace

LocalNotificationService& Service() { return *Slot(); }

void SetService(std::unique_ptr<LocalNotificationService> service) {
  Slot() = service ? std::move(service) : std::make_unique<RecordingNotificationService>();
}

}  // namespace orv::notifications
