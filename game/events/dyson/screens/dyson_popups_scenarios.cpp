// The Dyson event's popups over a scripted server inside a running window: the generator strip
// of the weapon page (three generators, the first one fast, and the row that leads to the
// upgrades), a generator's figures, the upgrades, the prestige, the storage greeting after a short
// and a long absence, and the shop.
#include <memory>

#include "game/events/dyson/screens/dyson_generator_strip_ui.h"
#include "game/events/dyson/screens/dyson_popups.h"
#include "game/events/dyson/screens/dyson_popups_demo.h"
#include "game/events/framework/views/idle_popups_scenarios.h"

namespace orv::events {
namespace {

struct DysonPopupScenes {
  using Demo = DysonPopupsDemo;
  using Popups = DysonPopups;
  using Strip = DysonGeneratorStripUI;
  static void Attach(Demo&) {}
  static void Detach(Demo&) {}
  static void Installed(DysonEvent&, gameui::GamePopupController*) {}
};
using Scenes = IdlePopupsScenes<DysonPopupScenes>;

std::unique_ptr<DysonPopupsDemo>& Demo() { return Scenes::Current(); }

}  // namespace

#define ORV_DYSON_POPUP_SCENARIO(id, name, text, options, strip, body) \
  ORV_IDLE_POPUP_SCENARIO(Scenes, id, name, text, options, strip, body)

// The speed upgrade at 11 levels brings the first generator's 1 s cycle under the fast time.
ORV_DYSON_POPUP_SCENARIO(DysonGeneratorRows, "dyson-generator-rows",
                         "the Dyson generators on the weapon page: three rows (the first fast, paying a second), the next one lacking cells",
                         (DysonPopupsDemo::Options{}),
                         true, {
                           Demo()->event().state().SetUpgradeLevel(static_cast<std::int32_t>(DysonUpgradeKind::Speed), 11);
                           Demo()->economy().UpgradesChanged.Emit();
                         })
ORV_DYSON_POPUP_SCENARIO(DysonGeneratorInfo, "dyson-generator-info",
                         "a Dyson generator's figures: level 42, one doubling, its cycle, share and the run's earnings",
                         (DysonPopupsDemo::Options{}), false, {
                           Demo()->event().state().AddGeneratorPayout(0, 5400, BigDouble(81000));
                           DysonPopups::OpenGeneratorInfo(0);
                         })
ORV_DYSON_POPUP_SCENARIO(DysonUpgrades, "dyson-upgrades",
                         "the Dyson upgrades paid with points: expand (cells towards the next generator), speed, output and storage",
                         (DysonPopupsDemo::Options{}), false, p.Open(DysonPopups::Upgrades, {}, false))
ORV_DYSON_POPUP_SCENARIO(DysonPrestige, "dyson-prestige",
                         "the Dyson prestige: a million lifetime credits worth 69 points, no bundle owned, the first bundle offered",
                         (DysonPopupsDemo::Options{.credits = 400000, .lifetime = 600000}), false,
                         p.Open(DysonPopups::Prestige, {}, false))
ORV_DYSON_POPUP_SCENARIO(DysonStorage, "dyson-storage",
                         "the Dyson storage greeting after 40 minutes away: the time, the credits stored and the first bundle",
                         (DysonPopupsDemo::Options{}), false, Demo()->AwayFor(40 * 60))
ORV_DYSON_POPUP_SCENARIO(DysonStorageFull, "dyson-storage-full",
                         "the Dyson storage greeting after 3 hours away with 2 hours of storage: full, with its hint",
                         (DysonPopupsDemo::Options{}), false, Demo()->AwayFor(3 * 3600))
ORV_DYSON_POPUP_SCENARIO(DysonShop, "dyson-shop",
                         "the Dyson store: two bundles, the x2 and x5 boosters and three time warps priced on the run's income",
                         (DysonPopupsDemo::Options{}), false, p.Open(DysonPopups::Shop, {}, false))

}  // namespace orv::events
