/*
 * Feeds channels, notifications and permission answers to the recording service and reads back
 * what it kept. A channel has to be registered before Send accepts a notification for it, and
 * DueBy returns nothing until permission is granted.
 */
#include "services/notifications/local_notifications.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"

namespace orv::notifications {
namespace {

class RecordingServiceTest : public ::testing::Test {
 protected:
  // Logging is switched back on in TearDown, so tests run later in the same process keep their
  // output.
  void SetUp() override { log::SetEnabled(false); }
  void TearDown() override { log::SetEnabled(true); }
  RecordingNotificationService svc;
  Channel game{"game_notifications", "Game", "Reminders", Importance::Default};
};

TEST_F(RecordingServiceTest, ChannelsUpdateInPlaceAndUnknownChannelsAreRefused) {
  EXPECT_FALSE(svc.Send({"t", "x", 100, 0, "game_notifications"}));
  svc.RegisterChannel(game);
  Channel renamed = game;
  renamed.name = "Spiel";
  svc.RegisterChannel(renamed);
  ASSERT_EQ(svc.channels().size(), 1u);
  EXPECT_EQ(svc.channels()[0].name, "Spiel");
  EXPECT_TRUE(svc.Send({"t", "x", 100, 0, "game_notifications"}));
  EXPECT_EQ(svc.scheduled().size(), 1u);
}

TEST_F(RecordingServiceTest, CancelAllForgetsEverythingScheduled) {
  svc.RegisterChannel(game);
  svc.Send({"t", "a", 100, 0, game.id});
  // The fourth field is the repeat interval in seconds, where 0 means once.
  svc.Send({"t", "b", 200, 86400, game.id});
  svc.CancelAll();
  EXPECT_TRUE(svc.scheduled().empty());
  EXPECT_EQ(svc.cancel_count(), 1);
}

TEST_F(RecordingServiceTest, DueNotificationsNeedThePermissionAndRepeat) {
  svc.RegisterChannel(game);
  svc.Send({"t", "daily", 1000, 86400, game.id});
  svc.Send({"t", "once", 50000, 0, game.id});
  EXPECT_TRUE(svc.DueBy(1000000).empty()) << "nothing is shown without the permission";
  svc.grant_on_request = false;
  svc.RequestPermission();
  EXPECT_FALSE(svc.HasPermission());
  svc.grant_on_request = true;
  svc.RequestPermission();
  EXPECT_TRUE(svc.HasPermission());
  EXPECT_EQ(svc.permission_requests(), 2);
  // By 173800 the daily one fires at 1000, 87400 and 173800, and the single one at 50000. That
  // makes four, sorted by time, with the limit itself included.
  const auto due = svc.DueBy(1000 + 2 * 86400);
  ASSERT_EQ(due.size(), 4u);
  EXPECT_EQ(due[0].text, "daily");
  EXPECT_EQ(due[1].text, "once");
  EXPECT_EQ(due[3].fire_at_unix, 1000 + 2 * 86400);
}

}  // namespace
}  // namespace orv::notifications
