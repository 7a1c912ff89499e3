#pragma once
// Local notifications: once per process, at the first successful server time fetch, asks for the
// permission when missing, cancels what was scheduled before and schedules the re-engagement
// reminders (1, 3, 7 and 30 days from now) and the daily quest reminder at the next server UTC
// midnight, repeating daily. The reminders therefore always count from the latest start.
#include <cstdint>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"

namespace orv {

class NotificationController final : public Component {
 public:
  static constexpr const char* kChannelId = "game_notifications";

  bool handledThisSession() const { return handled_; }

  void ScheduleNotifications();
  void CancelAllNotifications();
  void ScheduleAndroidNotification(const std::string& title, const std::string& text, int hours_from_now);
  void ScheduleDailyQuestNotification();
  // The next UTC midnight after a server time, in Unix seconds.
  static std::int64_t NextUtcMidnight(std::int64_t server_unix_seconds);

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnTimeFetchCompleted(bool success);
  void RegisterChannel();
  Routine Run();

  bool handled_ = false;
  Connection time_conn_;
};

}  // namespace orv
