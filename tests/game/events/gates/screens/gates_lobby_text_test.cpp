// The lobby's line for a refused start: told for the refusals the buttons do not show already.
#include <gtest/gtest.h>

#include "game/events/gates/screens/gates_lobby_ui.h"

namespace orv::events {
namespace {

static_assert(static_cast<int>(GatesStartRefusal::Busy) == 3 && static_cast<int>(GatesStartRefusal::NotInside) == 2);

TEST(GatesLobbyText, RefusalsTheLobbyTells) {
  struct Case {
    GatesStartRefusal refusal;
    bool told;
  };
  for (const Case& c : {Case{GatesStartRefusal::None, false}, Case{GatesStartRefusal::Busy, false},
                        Case{GatesStartRefusal::NotInside, false}, Case{GatesStartRefusal::NoToken, true},
                        Case{GatesStartRefusal::CannotPlay, true}, Case{GatesStartRefusal::TooLate, true}})
    EXPECT_EQ(!::orv::gates::GatesRefusalText({c.refusal, 90}).empty(), c.told) << static_cast<int>(c.refusal);
}

}  // namespace
}  // namespace orv::events
