/*
 * Adds the tournament's record to the saved keys at static initialisation, under its slot.
 */
#include "game/events/tournament/tournament_saved_keys.h"

#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kTournamentKeys{{
    SavedKey{.key = TournamentSavedKeys::kRecord, .slot = TournamentSavedKeys::kSlot},
}};

}  // namespace
}  // namespace orv
