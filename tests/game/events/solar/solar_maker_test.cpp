// The solar event as the online services make it from its folder's registration: its system in
// the registry it is given and the run's weapon hooks answering with the configuration's set while
// the run plays the stops, all of it gone again when the made mode is dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/platform/prefs.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/solar/solar_weapons.h"
#include "game/events/solar/solar_event_system.h"
#include "game/localization/localization.h"
#include "game/weapons/ui/weapon_info_texts.h"
#include "game/localization/localization.h"
#include "game/weapons/attack_config.h"

namespace orv::events {
namespace {

TEST(SolarMakerTest, TheMadeEventBuildsTheSolarVariantsOnlyInsideAndForAsLongAsItLives) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
  const EventsConfig schedule = EventsConfig::Defaults();
  EventModeRegistry registry;
  EventModeSources sources;
  sources.clock = {[] { return std::int64_t{1'800'000'000}; }, [] { return 10.0; }};
  sources.identity = {[] { return std::string("me"); }, [] { return std::string("Nova"); }, [] { return std::string(); }};
  // The sources hold pointers, so the schedule and the registry are declared outside the block
  // that holds the made modes and outlive them.
  sources.events = &schedule;
  sources.registry = &registry;
  const weapons::AttackLoadoutConfig loadout;
  using W = weapons::EventWeaponHooks;
  {
    // The hooks follow the life of made: its destruction at the end of this block is what empties
    // them for the checks below.
    auto made = EventModeFactories::MakeAll(sources);
    ASSERT_NE(registry.Find(EventModeId::Solar), nullptr);
    SolarEventSystem* solar = SolarEventSystem::Instance();
    ASSERT_NE(solar, nullptr);
    ASSERT_TRUE(W::BuildVariant);
    // Without a host nothing says that a stop is being played, so the hooks are set but answer
    // null or empty text and the main weapon stays.
    EXPECT_EQ(W::BuildVariant(AttackKind::RotatingStar, loadout), nullptr) << "the main weapon outside the stops";
    EXPECT_EQ(W::WeaponName(AttackKind::RotatingStar), "");
    EXPECT_EQ(W::WeaponDescription(AttackKind::RotatingStar), "") << "the main description outside the stops";

    bool inside = true;
    SolarHost host;
    host.in_event = [&] { return inside; };
    solar->SetHost(host);
    const auto tendrils = W::BuildVariant(AttackKind::RotatingStar, loadout);
    ASSERT_NE(tendrils, nullptr);
    // typeid of the dereferenced pointer gives the dynamic type, which is what the static_cast in
    // the next check relies on to read CoreColor.
    EXPECT_EQ(typeid(*tendrils), typeid(SolarTendrilsAttack));
    EXPECT_EQ(static_cast<SolarTendrilsAttack&>(*tendrils).CoreColor, solar->config()->EventWeapons.TendrilCore);
    EXPECT_EQ(W::WeaponName(AttackKind::RotatingStar), solar->config().Weapon(1)->Name);
    EXPECT_EQ(W::WeaponDescription(AttackKind::RotatingStar), solar->config().Weapon(1)->Description);
    EXPECT_EQ(weapons::ShownWeaponDescription(AttackKind::RotatingStar), solar->config().Weapon(1)->Description)
        << "the weapon info popup's text";
    EXPECT_EQ(weapons::ShownWeaponName(AttackKind::RotatingStar), solar->config().Weapon(1)->Name) << "the weapon cards' name";
    EXPECT_EQ(W::BuildVariant(AttackKind::Basic, loadout), nullptr) << "a kind without a variant";
    // The host's callback refers to the local inside, which dies before made does, so an empty
    // host replaces it while both still exist.
    solar->SetHost({});
  }
  // Empty hooks are the normal state without the event: the shown description then falls back to
  // the localized main text, as the last check wants.
  EXPECT_FALSE(W::BuildVariant);
  EXPECT_FALSE(W::WeaponName);
  EXPECT_FALSE(W::WeaponDescription);
  EXPECT_EQ(weapons::ShownWeaponDescription(AttackKind::RotatingStar), Loc::WeaponDescription(AttackKind::RotatingStar));
}

}  // namespace
}  // namespace orv::events
