// The exoplanet event's popups over a scripted server inside a running window: the planet strip
// of the weapon page (three planets, the first one fast, and the row that offers the next or leads
// to the upgrades), a planet's figures, the upgrades, the prestige, the storage greeting after a short
// and a long absence, and the shop.
#include <algorithm>
#include <cmath>
#include <memory>

#include "game/events/exoplanet/screens/exoplanet_generator_strip_ui.h"
#include "game/events/exoplanet/screens/exoplanet_popups.h"
#include "game/events/exoplanet/screens/exoplanet_popups_demo.h"
#include "game/events/exoplanet/screens/exoplanet_screens.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/framework/views/idle_popups_scenarios.h"

namespace orv::events {
namespace {

struct ExoplanetPopupScenes {
  using Demo = ExoplanetPopupsDemo;
  using Popups = ExoplanetPopups;
  using Strip = ExoplanetGeneratorStripUI;
  // The board, entry and result popups find the event's system through the mode registry.
  static void Attach(Demo& d) { EventModeRegistry::Main().Register(d.event().system()); }
  static void Detach(Demo& d) { EventModeRegistry::Main().Unregister(d.event().system()); }
  static void Installed(ExoplanetEvent& e, gameui::GamePopupController* popups) { ExoplanetScreens::Install(e, popups); }
};
using Scenes = IdlePopupsScenes<ExoplanetPopupScenes>;

std::unique_ptr<ExoplanetPopupsDemo>& Demo() { return Scenes::Current(); }

}  // namespace

#define ORV_EXOPLANET_POPUP_SCENARIO(id, name, text, options, strip, body) \
  ORV_IDLE_POPUP_SCENARIO(Scenes, id, name, text, options, strip, body)

// The speed upgrade at 11 levels brings the first planet's cycle under the fast time.
ORV_EXOPLANET_POPUP_SCENARIO(ExoplanetPlanetRows, "exoplanet-planet-rows",
                             "the exoplanet planets on the weapon page: three rows (the first fast, paying a second), the next one offered",
                             (ExoplanetPopupsDemo::Options{}), true, {
                               Demo()->event().state().SetUpgradeLevel(static_cast<std::int32_t>(ExoplanetUpgradeKind::Speed), 11);
                               Demo()->economy().UpgradesChanged.Emit();
                             })
ORV_EXOPLANET_POPUP_SCENARIO(ExoplanetPlanetRowsClosed, "exoplanet-planet-rows-closed",
                             "the exoplanet planets on the weapon page with every open orbit built: the next row leads to New Orbit",
                             (ExoplanetPopupsDemo::Options{.orbits = 3}), true, {})
ORV_EXOPLANET_POPUP_SCENARIO(ExoplanetPlanetInfo, "exoplanet-planet-info",
                             "a planet's figures: level 42, one doubling, its cycle, share and the run's earnings",
                             (ExoplanetPopupsDemo::Options{}), false, {
                               Demo()->event().state().AddGeneratorPayout(0, 5400, BigDouble(81000));
                               ExoplanetPopups::OpenGeneratorInfo(0);
                             })
ORV_EXOPLANET_POPUP_SCENARIO(ExoplanetUpgrades, "exoplanet-upgrades",
                             "the exoplanet upgrades paid with points: New Orbit (orbits of planets), speed, output and storage",
                             (ExoplanetPopupsDemo::Options{}), false, p.Open(ExoplanetPopups::Upgrades, {}, false))
ORV_EXOPLANET_POPUP_SCENARIO(ExoplanetPrestige, "exoplanet-prestige",
                             "the exoplanet prestige: a million lifetime credits, no bundle owned, the first bundle offered",
                             (ExoplanetPopupsDemo::Options{.credits = 400000, .lifetime = 600000}), false,
                             p.Open(ExoplanetPopups::Prestige, {}, false))
ORV_EXOPLANET_POPUP_SCENARIO(ExoplanetStorage, "exoplanet-storage",
                             "the exoplanet storage greeting after 40 minutes away: the time, the credits stored and the first bundle",
                             (ExoplanetPopupsDemo::Options{}), false, Demo()->AwayFor(40 * 60))
ORV_EXOPLANET_POPUP_SCENARIO(ExoplanetStorageFull, "exoplanet-storage-full",
                             "the exoplanet storage greeting after 3 hours away with 2 hours of storage: full, with its hint",
                             (ExoplanetPopupsDemo::Options{}), false, Demo()->AwayFor(3 * 3600))
ORV_EXOPLANET_POPUP_SCENARIO(ExoplanetShop, "exoplanet-shop",
                             "the exoplanet store: two bundles, the x2 and x5 boosters and three time warps priced on the run's income",
                             (ExoplanetPopupsDemo::Options{}), false, p.Open(ExoplanetPopups::Shop, {}, false))

// A finished window's result: 4th of the bucket with its points, gems and a large chest.
ResultRecord ScenarioResult() {
  ResultRecord r;
  r.key = "2027-01-19";
  r.final_rank = 4;
  r.member_count = 40;
  r.best = EventScore::FromValue(6920);
  r.stage = 6;  // the planets built
  r.rewards = {{"Gem", 300}, {"ExoplanetPoints", 50}, {"ChestLarge", 1}};
  return r;
}

// Not a member: the server's answers do not place the player in the bucket.
ORV_EXOPLANET_POPUP_SCENARIO(ExoplanetEntry, "exoplanet-entry",
                             "the exoplanet event's entry popup while a window runs, before joining",
                             (ExoplanetPopupsDemo::Options{.own_rank = 0, .join = false}), false,
                             EventPopups::Open(EventModeId::Exoplanet, EventPopupRole::Join, {}))
ORV_EXOPLANET_POPUP_SCENARIO(ExoplanetBoard, "exoplanet-board",
                             "the exoplanet board of 40: the player 7th, its row in the list and pinned while scrolled away",
                             (ExoplanetPopupsDemo::Options{}), false, {
                               // The board places the own row by the live score: the bucket's
                               // scores stand around it, so the player is 7th.
                               ExoplanetPopupsDemo& d = *Demo();
                               const double live = d.event().system().LiveScore().ToBigDouble().ToDouble();
                               ScriptedEventServer::Bucket b;
                               b.members = 40;
                               b.own_rank = 7;
                               b.score = [live](std::int32_t rank) {
                                 return EventScore::FromValue(std::floor(std::max(1.0, live) * std::pow(1.1, 7 - rank)));
                               };
                               d.server().SetBucket(d.event().system().Window(), b);
                               // Held before the popup opens, so it centres on the 7th row.
                               d.event().system().ApplyBoardResponse(d.server().Board(), false);
                               EventPopups::Open(EventModeId::Exoplanet, EventPopupRole::Board, {});
                             })
ORV_EXOPLANET_POPUP_SCENARIO(ExoplanetRewards, "exoplanet-rewards", "the exoplanet event's reward table by rank band",
                             (ExoplanetPopupsDemo::Options{}), false,
                             EventPopups::Open(EventModeId::Exoplanet, EventPopupRole::Rewards, {}))
ORV_EXOPLANET_POPUP_SCENARIO(ExoplanetResult, "exoplanet-result",
                             "the result of a finished exoplanet window: 4th, gems, points and a large chest",
                             (ExoplanetPopupsDemo::Options{}), false,
                             {
                               // The server's configuration first: the reward bands the result pays.
                               Demo()->event().system().OpenBoard(nullptr, false);
                               EventPopups::OpenClaim(EventModeId::Exoplanet, ScenarioResult(), false, {});
                             })

}  // namespace orv::events
