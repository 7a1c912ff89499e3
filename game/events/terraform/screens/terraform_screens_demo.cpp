/*
 * Builds the scripted event behind the screens' scenarios. The schedule goes to the base class
 * first; then the constructor joins and writes the asked-for levels, wallets and bundles into the
 * run. The two notices come last, so listeners read the finished state.
 */
#include "game/events/terraform/screens/terraform_screens_demo.h"

#include "engine/platform/json_record.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

// The shipped schedule (its rank bands) with every slot the terraform event's, so a window runs
// whatever the date.
EventsConfig TerraformSchedule() {
  Json file = Json::object();
  if (auto text = ReadTextFile(Loc::AssetDir() + "/server/events.json"))
    if (auto j = ParseJson(*text); j && j->is_object()) file = *j;
  // Set after the file is read, so it replaces the file's own lineup.
  file["lineup"] = {{"weekend", "terraform"}, {"weekday", "terraform"}};
  if (!file.contains("terraform")) file["terraform"] = Json::object();
  std::string error;
  auto c = ParseEventsConfig(file.dump(), &error);
  return c ? *c : EventsConfig{};
}

}  // namespace

TerraformScreensDemo::TerraformScreensDemo(Options o)
    : ScriptedEventDemo({.mode = EventModeId::Terraform, .schedule = TerraformSchedule(), .members = o.members,
                         .own_rank = o.own_rank, .gems = o.gems, .config = o.config, .top_score = 9.4e6}) {
  // Without a join, the levels, wallets and bundles in the options are ignored.
  if (!o.join) return;
  JoinAndEnter();
  TerraformEconomy& e = economy();
  // The index is the station: {30, 12, 4} sets stations 0, 1 and 2.
  for (std::size_t i = 0; i < o.levels.size(); ++i) e.SetLevel(static_cast<std::int32_t>(i), o.levels[i], false);
  if (o.pop > 0) e.Earn(o.pop);
  if (o.terra_gems > 0) e.AwardDirect(o.terra_gems);
  if (o.bundle_a) event().shop().GrantToRun(TerraformShop::kBundleA);
  if (o.bundle_b) event().shop().GrantToRun(TerraformShop::kBundleB);
  e.GeneratorsChanged.Emit();
  e.RaiseMultiplierChanged();
}

}  // namespace orv::events
