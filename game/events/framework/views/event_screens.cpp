/*
 * Holds one record of hooks and texts per event mode in a process-wide table, and supplies the
 * fallback where a mode left a text or colour hook empty. Register moves a record into the slot
 * its mode id numbers, and Of hands that slot back, null until the mode has registered.
 * BandRewards works apart from the table, turning rank bands into reward rows.
 */
#include "game/events/framework/views/event_screens.h"

#include <algorithm>
#include <array>
#include <memory>

#include "game/events/framework/event_mode_registry.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {
namespace {

// Built on first use, so a registration run during static initialisation still finds a constructed
// table.
std::array<std::unique_ptr<EventScreens>, kMaxEventModes>& Table() {
  static std::array<std::unique_ptr<EventScreens>, kMaxEventModes> table;
  return table;
}

// A negative id casts to a huge index, so the callers' upper bound check turns it away too.
std::size_t Index(EventModeId mode) { return static_cast<std::size_t>(mode); }

// Another owner's popup, opened by id.
constexpr std::string_view kNicknamePopupId = "NicknamePopup";

}  // namespace

std::string EventScreens::FormatScore(const EventScore& s) const {
  if (!s.HasScore()) return "-";
  return format_score ? format_score(s) : Methods::NotateInt(s.ToBigDouble(), 2);
}

std::string EventScreens::RewardText(const Reward& r) const {
  return reward_text ? reward_text(r) : std::to_string(r.amount) + " " + r.type;
}

std::string EventScreens::LeagueName(std::int32_t league) const {
  return league_name ? league_name(league) : std::string();
}

Color EventScreens::LeagueColor(std::int32_t league) const {
  return league_color ? league_color(league) : Color::white();
}

void EventScreens::AskLeaderboardName(std::function<void()> done) {
  if (auto* p = gameui::GamePopupController::Instance()) p->Open(kNicknamePopupId, std::move(done), false);
  else if (done) done();
}

void EventScreens::Register(EventScreens screens) {
  const std::size_t i = Index(screens.mode);
  if (i >= Table().size()) return;
  // Replacing a record destroys the old one, so a pointer got from Of holds only until its mode
  // registers again.
  Table()[i] = std::make_unique<EventScreens>(std::move(screens));
}

const EventScreens* EventScreens::Of(EventModeId mode) {
  const std::size_t i = Index(mode);
  return i < Table().size() ? Table()[i].get() : nullptr;
}

EventSystem* EventScreens::SystemOf(EventModeId mode) { return EventModeRegistry::Main().Find(mode); }

std::vector<RewardRange> EventScreens::BandRewards(const EventSystem& sys, const std::vector<RankBand>& bands,
                                                   std::int32_t bucket_size) {
  std::vector<RewardRange> out;
  const std::int32_t bucket = bucket_size > 0 ? bucket_size : sys.config().bucket_size;
  // A loaded board's count wins over the bucket size; with neither above zero the ranges are cut
  // for one member.
  const std::int32_t members = sys.MemberCount() > 0 ? sys.MemberCount() : std::max(1, bucket);
  for (const RankRange& r : RankBands::Ranges(bands, members))
    if (r.band) out.push_back({r.min_rank, r.max_rank, r.band->rewards});
  return out;
}

}  // namespace orv::events
