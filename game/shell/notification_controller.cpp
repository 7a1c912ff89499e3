/*
 * Waits for the first successful time fetch, then rebuilds the whole set of local notifications.
 * The signal handler sets a flag before it starts work, so later fetches change nothing. An
 * enabled component goes through Run, which also asks for permission; a disabled one schedules
 * directly. ScheduleNotifications cancels first and then adds, so calling it again replaces the
 * set rather than doubling it.
 */
#include "game/shell/notification_controller.h"

#include "engine/core/routine.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "game/core/server_clock.h"
#include "game/localization/localization.h"
#include "game/shell/time_controller.h"
#include "services/notifications/local_notifications.h"

namespace orv {

void NotificationController::Awake() {
  Ref<NotificationController> self(this);
  time_conn_ = TimeController::TimeFetchCompleted.Connect(this, [self](bool ok) {
    if (self) self->OnTimeFetchCompleted(ok);
  });
}

void NotificationController::OnDestroy() { time_conn_.Disconnect(); }

void NotificationController::OnTimeFetchCompleted(bool success) {
  // A failed fetch leaves handled_ false, so a later success still schedules.
  if (!success || handled_) return;
  handled_ = true;
  if (isActiveAndEnabled()) {
    StartRoutine(Run());
  } else {
    ScheduleNotifications();
  }
}

Routine NotificationController::Run() {
  notifications::LocalNotificationService& svc = notifications::Service();
  // Asked without waiting: a refusal only means the system will not show them.
  if (!svc.HasPermission()) svc.RequestPermission();
  ScheduleNotifications();
  co_await NextFrame();
}

void NotificationController::RegisterChannel() {
  notifications::Service().RegisterChannel({kChannelId, Loc::Get("Messages.Push.ChannelName"),
                                            Loc::Get("Messages.Push.ChannelDescription"),
                                            notifications::Importance::Default});
}

void NotificationController::CancelAllNotifications() { notifications::Service().CancelAll(); }

void NotificationController::ScheduleAndroidNotification(const std::string& title, const std::string& text,
                                                         int hours_from_now) {
  RegisterChannel();
  // The hours are widened to 64 bits before the multiplication; 24 hours gives the current time
  // plus 86400 seconds. The 0 sits where the daily quest reminder passes its repeat interval of
  // 86400, so this one fires once.
  notifications::Service().Send(
      {title, text, clock::UnixSeconds() + static_cast<std::int64_t>(hours_from_now) * 3600, 0, kChannelId});
}

std::int64_t NotificationController::NextUtcMidnight(std::int64_t server_unix_seconds) {
  // For example, 1000000 lies in day 11, so the result is 12 * 86400 = 1036800. A time exactly at
  // midnight gives the following midnight, not itself: 86400 yields 172800.
  return (clock::DayNumber(server_unix_seconds) + 1) * 86400;
}

void NotificationController::ScheduleDailyQuestNotification() {
  RegisterChannel();
  // An instant needs no conversion to local time; the device shows it at its local clock reading.
  notifications::Service().Send({Loc::Get("Messages.Push.Title"), Loc::Get("Messages.Push.DailyQuests"),
                                 NextUtcMidnight(ServerClock::UnixSeconds()), 86400, kChannelId});
}

void NotificationController::ScheduleNotifications() {
  CancelAllNotifications();
  const std::string title = Loc::Get("Messages.Push.Title");
  const struct {
    const char* key;
    int hours;
  } reminders[] = {{"Messages.Push.Day1", 24}, {"Messages.Push.Day3", 72}, {"Messages.Push.Day7", 168},
                   {"Messages.Push.Day30", 720}};
  for (const auto& r : reminders) ScheduleAndroidNotification(title, Loc::Get(r.key), r.hours);
  ScheduleDailyQuestNotification();
  log::Info("Notifications", "Local notifications scheduled");
}

}  // namespace orv
