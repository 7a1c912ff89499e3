/*
 * Checks which local reminders the notification controller hands to the device and when they fire,
 * using a recording service in place of the real one. The fixture installs that service before it
 * creates the controller, and the tests read the results back through it. Scheduling is driven
 * either by emitting the time-fetch event or by calling the controller directly.
 */
#include "engine/platform/clock.h"
#include "game/shell/notification_controller.h"
#include "services/notifications/local_notifications.h"
#include "game/localization/localization.h"
#include "tests/game/shell/shell_fixture.h"

namespace orv::testing {
namespace {

class NotificationTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    auto svc = std::make_unique<notifications::RecordingNotificationService>();
    // Taken before the move below, which leaves svc null; the pointer does not own the service.
    device = svc.get();
    notifications::SetService(std::move(svc));
    controller = GameObject::Create("Notifications")->AddComponent<NotificationController>();
  }
  void TearDown() override {
    notifications::SetService(nullptr);
    ShellTest::TearDown();
  }
  // The server clock reads `server_unix` now.
  static void SetServerNow(std::int64_t server_unix) {
    // The offset is in milliseconds: a server 90 s ahead of the device clock gives 90000.
    ServerClock::SetOffsetMs((server_unix - clock::UnixSeconds()) * 1000);
  }

  notifications::RecordingNotificationService* device = nullptr;
  NotificationController* controller = nullptr;
};

TEST_F(NotificationTest, TheFirstSuccessfulFetchSchedulesTheSetOnce) {
  TimeController::TimeFetchCompleted.Emit(false);
  EXPECT_EQ(device->cancel_count(), 0) << "a failed fetch leaves the previous reminders in force";
  TimeController::TimeFetchCompleted.Emit(true);
  TimeController::TimeFetchCompleted.Emit(true);
  driver.RunFrames(2);
  EXPECT_EQ(device->cancel_count(), 1);
  EXPECT_EQ(device->permission_requests(), 1);
  ASSERT_EQ(device->scheduled().size(), 5u);
  // Read after the scheduling, so the checks below allow two seconds of drift.
  const std::int64_t now = clock::UnixSeconds();
  const int hours[] = {24, 72, 168, 720};
  const char* keys[] = {"Messages.Push.Day1", "Messages.Push.Day3", "Messages.Push.Day7", "Messages.Push.Day30"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(static_cast<double>(device->scheduled()[i].fire_at_unix - now), hours[i] * 3600.0, 2);
    EXPECT_EQ(device->scheduled()[i].text, Loc::Get(keys[i]));
    EXPECT_EQ(device->scheduled()[i].repeat_seconds, 0);
  }
  // The fifth entry is the daily reminder, the only one of the set that repeats.
  EXPECT_EQ(device->scheduled()[4].repeat_seconds, 86400);
  const notifications::Channel* ch = device->FindChannel("game_notifications");
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->importance, notifications::Importance::Default);
}

TEST_F(NotificationTest, TheDailyReminderFallsOnTheNextServerMidnight) {
  // A whole number of 86400 s days since the Unix epoch, so this is a UTC midnight. At exactly
  // midnight the reminder is due a full day later, not at once.
  const std::int64_t day = 20'000 * 86400LL;
  const struct {
    std::int64_t server_now;
    std::int64_t expect_in;
  } cases[] = {{day + 23 * 3600, 3600}, {day + 1800, 23 * 3600 + 1800}, {day, 86400}};
  for (const auto& c : cases) {
    SetServerNow(c.server_now);
    // Empties the list so that index 0 is this case's reminder.
    device->CancelAll();
    controller->ScheduleDailyQuestNotification();
    ASSERT_EQ(device->scheduled().size(), 1u);
    EXPECT_NEAR(static_cast<double>(device->scheduled()[0].fire_at_unix - c.server_now), c.expect_in, 2);
  }
}

TEST_F(NotificationTest, ASecondStartReplacesTheReminders) {
  controller->ScheduleNotifications();
  controller->ScheduleNotifications();
  EXPECT_EQ(device->scheduled().size(), 5u) << "the old set is cancelled, not kept beside the new";
}

}  // namespace
}  // namespace orv::testing
