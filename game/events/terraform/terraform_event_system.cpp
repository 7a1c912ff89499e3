#include "game/events/terraform/terraform_event_system.h"

#include <algorithm>

namespace orv::events {

TerraformEventSystem::TerraformEventSystem(const EventsConfig& events, EventState& state, Sources sources,
                                           TerraformEconomyPort economy, EventSceneHost host)
    : IdleEventSystem(events, std::move(sources), std::move(host),
                      {EventModeId::Terraform, TerraformSavedKeys::kRecord, kIgnoreUnlockPref, kEntrySeconds}),
      economy_(std::move(economy)),
      rewards_(this->sources().grants) {
  Start(state, rewards_.registry());
}

TerraformEventSystem::~TerraformEventSystem() = default;

void TerraformEventSystem::AddModeHooks(ClientMode& m) {
  m.stage = [this] { return Planet(); };
  m.analytics_value = [this](const std::string& name) -> std::int64_t { return name == "planet" ? Planet() : 0; };
  // A planet completed is news for the bucket until the server echoes it.
  // The server keeps the furthest planet reported: only a further one is news.
  m.report_news = [this] { return server_planet_ >= 0 && server_planet_ < Planet(); };
  m.read_answer = [this](const Json& answer, bool overtaken) {
    if (overtaken) return;  // its row holds an older planet than the report's answer did
    auto p = answer.find("player");
    if (p == answer.end() || !p->is_object()) return;
    auto joined = p->find("joined");
    if (joined == p->end() || !joined->is_boolean() || !joined->get<bool>()) return;
    server_planet_ = static_cast<std::int32_t>(
        IntMemberIn(*p, ModeDescriptors::Of(EventModeId::Terraform).stage_member, 0, kMaxPlanet, server_planet_));
  };
}

void TerraformEventSystem::ResetSession() {
  server_planet_ = -1;
  IdleEventSystem::ResetSession();
}

std::vector<TerraformMember> TerraformEventSystem::Others() const {
  return OthersAs<TerraformMember>([](TerraformMember& m, const RowRecord& r) { m.planet = r.stage; });
}

std::vector<RankBand> TerraformEventSystem::FallbackBands() const {
  return preview_bands_.empty() ? IdleEventSystem::FallbackBands() : preview_bands_;
}

}  // namespace orv::events
