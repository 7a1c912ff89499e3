// The event modes' popups on the factory: every kind opens its own template in its order of Init,
// hands its values over before the popup is stacked, and a missing template either logs (nothing
// called back) or, for the completed kinds, completes at once. Also the boost-ad dialog's variants.
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "tests/game/ui/popup_fixture.h"

namespace orv::gameui::testing {
namespace {

// A stand-in popup of a role with data: records what it was handed and whether it was stacked then.
template <class... Data>
class RoleProbe final : public ProbePopup, public PopupInput<Data...> {
 public:
  std::tuple<Data...> handed;
  bool handed_once = false;
  bool on_stack_when_handed = false;
  void SetInput(const Data&... values) override {
    handed = {values...};
    handed_once = true;
    if (auto* p = GamePopupController::Instance())
      for (Popup* open : p->OpenPopups()) on_stack_when_handed |= open == this;
  }
};

template <class P>
Template ProbeOf(std::string tag) {
  return [tag] {
    auto popup = ui::kit::Popup(nullptr, tag, {500, 400});
    popup.object()->AddComponent<P>()->tag = tag;
    return popup.object();
  };
}

using Show = std::function<void(GamePopupController*, Action, bool)>;
constexpr std::int32_t kHandedInt = 7;

struct Row {
  std::string kind;
  TemplateRef GamePopupController::*field;
  Template probe;
  Show show;
};

// One overload per argument shape: the stand-in takes the shape's data and the call passes some.
using C = GamePopupController;
Row MakeRow(std::string kind, TemplateRef C::*field, void (C::*show)(Action, bool)) {
  Template t = ProbeTemplate(kind);
  return {kind, field, t, [show](C* p, Action done, bool close) { (p->*show)(std::move(done), close); }};
}
template <class R>
Row MakeRow(std::string kind, TemplateRef C::*field, void (C::*show)(const R&, Action, bool, bool)) {
  Template t = ProbeOf<RoleProbe<R, bool>>(kind);
  return {kind, field, t, [show](C* p, Action done, bool close) { (p->*show)(R{}, std::move(done), close, true); }};
}
template <class R>
Row MakeRow(std::string kind, TemplateRef C::*field, void (C::*show)(const R&, Action, bool)) {
  Template t = ProbeOf<RoleProbe<R>>(kind);
  return {kind, field, t, [show](C* p, Action done, bool close) { (p->*show)(R{}, std::move(done), close); }};
}
Row MakeRow(std::string kind, TemplateRef C::*field, void (C::*show)(std::int32_t, Action, bool)) {
  Template t = ProbeOf<RoleProbe<std::int32_t>>(kind);
  return {kind, field, t, [show](C* p, Action done, bool close) { (p->*show)(kHandedInt, std::move(done), close); }};
}

std::vector<Row> Family() {
  std::vector<Row> rows;
#define ORV_ROW(kind, opener, order, missing, params, handover) \
  rows.push_back(MakeRow(#kind, &C::kind##Prefab, &C::Show##kind));
  ORV_EVENT_POPUP_KINDS(ORV_ROW)
#undef ORV_ROW
  return rows;
}

const std::set<std::string> kInitFirst = {"DysonGeneratorInfoPopup", "ExoplanetGeneratorInfoPopup",
                                          "SolarBoostInfoPopup"};
const std::set<std::string> kCompletes = {"AsteroidFieldCompletedPopup", "DysonPlanetCompletedPopup",
                                          "SolarPlanetCompletedPopup", "TerraformPlanetCompletedPopup"};

// Whether the stand-in was handed its values (and while unstacked); kinds without data say so.
struct Handed {
  bool data = false, on_stack = false, preview = false;
  std::int32_t value = 0;
};
Handed HandedTo(Popup* p) {
  Handed h;
  if (auto* r = dynamic_cast<RoleProbe<std::int32_t>*>(p)) {
    h = {r->handed_once, r->on_stack_when_handed, false, std::get<0>(r->handed)};
  }
  auto result = [&](auto* r) {
    if (r) h = {r->handed_once, r->on_stack_when_handed, std::get<1>(r->handed), 0};
  };
  result(dynamic_cast<RoleProbe<std::optional<events::ResultRecord>, bool>*>(p));
  result(dynamic_cast<RoleProbe<events::DysonResultDTO, bool>*>(p));
  result(dynamic_cast<RoleProbe<events::ExoplanetResultDTO, bool>*>(p));
  result(dynamic_cast<RoleProbe<events::SolarResultDTO, bool>*>(p));
  result(dynamic_cast<RoleProbe<events::TerraformResultDTO, bool>*>(p));
  auto single = [&](auto* r) {
    if (r) h = {r->handed_once, r->on_stack_when_handed, false, 0};
  };
  single(dynamic_cast<RoleProbe<events::GatesResultDTO>*>(p));
  single(dynamic_cast<RoleProbe<events::GatesRunOutcome>*>(p));
  single(dynamic_cast<RoleProbe<events::AsteroidFieldCompletion>*>(p));
  single(dynamic_cast<RoleProbe<events::DysonPlanetCompletion>*>(p));
  single(dynamic_cast<RoleProbe<events::SolarStopCompletion>*>(p));
  single(dynamic_cast<RoleProbe<events::TerraformPlanetCompletion>*>(p));
  return h;
}

TEST_F(PopupTest, TheFamilyHasFiftySixKindsSixModes) {
  const std::vector<Row> rows = Family();
  EXPECT_EQ(rows.size(), 56u);
  std::map<std::string, int> per_mode;
  for (const Row& r : rows)
    for (const char* mode : {"Asteroid", "Dyson", "Exoplanet", "Solar", "Terraform", "Gates"})
      if (r.kind.rfind(mode, 0) == 0) ++per_mode[mode];
  EXPECT_EQ(per_mode, (std::map<std::string, int>{{"Asteroid", 11}, {"Dyson", 10}, {"Exoplanet", 9},
                                                  {"Solar", 9}, {"Terraform", 10}, {"Gates", 7}}));
}

TEST_F(PopupTest, EveryEventKindOpensItsTemplateInItsOrderWithItsValuesHandedFirst) {
  const std::vector<Row> rows = Family();
  for (const Row& r : rows) popups->*r.field = r.probe;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    int completed = 0;
    r.show(popups, [&] { ++completed; }, true);
    auto* open = dynamic_cast<ProbePopup*>(popups->ActivePopup());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->tag, r.kind);
    EXPECT_EQ(popups->OpenPopups().size(), 1u) << "close existing closed the previous kind";
    EXPECT_EQ(open->onStackAtInit, !kInitFirst.count(r.kind)) << "order of Init";
    const Handed h = HandedTo(open);
    if (r.kind.find("GeneratorInfo") != std::string::npos || r.kind.find("Weapon") != std::string::npos) {
      EXPECT_TRUE(h.data);
      EXPECT_EQ(h.value, kHandedInt);
    }
    if (r.kind.find("EventResult") != std::string::npos) {
      EXPECT_TRUE(h.data);
      EXPECT_EQ(h.preview, r.kind.rfind("Gates", 0) != 0) << "preview is handed except in gates";
    }
    if (h.data) {
      EXPECT_FALSE(h.on_stack) << "values are written before the popup is stacked";
    }
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(popups->darkImage->gameObject()->activeSelf());
  }
  EXPECT_TRUE(std::none_of(log_lines.begin(), log_lines.end(),
                           [](const std::string& l) { return l.find("GamePopupController") != std::string::npos; }));
}

TEST_F(PopupTest, AMissingEventTemplateLogsOrCompletesAtOnce) {
  popups->ShowPopup(ProbeTemplate("open"), {}, false);
  for (const Row& r : Family()) {
    SCOPED_TRACE(r.kind);
    log_lines.clear();
    int completed = 0;
    r.show(popups, [&] { ++completed; }, true);
    if (kCompletes.count(r.kind)) {
      EXPECT_EQ(completed, 1) << "a waiting caller goes on";
      EXPECT_TRUE(log_lines.empty());
    } else {
      EXPECT_EQ(completed, 0);
      EXPECT_TRUE(Logged("GamePopupController." + r.kind + "Prefab is empty"));
    }
    EXPECT_EQ(popups->OpenPopups().size(), 1u) << "nothing closed, nothing opened";
  }
  // A destroyed authored template counts as missing too.
  GameObject* authored = ProbeTemplate("authored")();
  popups->TerraformPlanetCompletedPopupPrefab = TemplateRef::Of(authored);
  DestroyImmediate(authored);
  int completed = 0;
  popups->ShowTerraformPlanetCompletedPopup({}, [&] { ++completed; }, false);
  EXPECT_EQ(completed, 1);
}

TEST_F(PopupTest, TheHandedRecordsArriveWhole) {
  popups->DysonEventResultPopupPrefab = ProbeOf<RoleProbe<events::DysonResultDTO, bool>>("dyson");
  popups->GatesLevelResultPopupPrefab = ProbeOf<RoleProbe<events::GatesRunOutcome>>("gates");
  popups->AsteroidFieldCompletedPopupPrefab = ProbeOf<RoleProbe<events::AsteroidFieldCompletion>>("field");
  events::DysonResultDTO result;
  result.key = "w-12";
  result.finalRank = 3;
  popups->ShowDysonEventResultPopup(result, {}, false, false);
  auto* dyson = dynamic_cast<RoleProbe<events::DysonResultDTO, bool>*>(popups->ActivePopup());
  ASSERT_NE(dyson, nullptr);
  EXPECT_EQ(std::get<0>(dyson->handed).key, "w-12");
  EXPECT_EQ(std::get<0>(dyson->handed).finalRank, 3);
  EXPECT_FALSE(std::get<1>(dyson->handed));

  events::GatesRunOutcome outcome;
  outcome.Level = 9;
  outcome.Outcome = events::GatesOutcome::Won;
  popups->ShowGatesLevelResultPopup(outcome, {}, false);
  auto* gates = dynamic_cast<RoleProbe<events::GatesRunOutcome>*>(popups->ActivePopup());
  ASSERT_NE(gates, nullptr);
  EXPECT_EQ(std::get<0>(gates->handed).Level, 9);
  EXPECT_TRUE(std::get<0>(gates->handed).Won());

  events::AsteroidFieldCompletion field;
  field.FieldName = "Kessler Belt";
  field.GemsAwarded = 40;
  popups->ShowAsteroidFieldCompletedPopup(field, {}, false);
  auto* done = dynamic_cast<RoleProbe<events::AsteroidFieldCompletion>*>(popups->ActivePopup());
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(std::get<0>(done->handed).FieldName, "Kessler Belt");
  EXPECT_EQ(std::get<0>(done->handed).GemsAwarded, 40);
}

TEST_F(PopupTest, AStandInWithoutTheKindsDataFailsTheOpenAndCompletes) {
  popups->AsteroidWeaponSelectPopupPrefab = ProbeTemplate("no data");
  int completed = 0;
  popups->ShowAsteroidWeaponSelectPopup(2, [&] { ++completed; }, false);
  EXPECT_EQ(popups->ActivePopup(), nullptr);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(PopupObjects(), 0) << "nothing left behind";
}

TEST_F(PopupTest, TheGenericOpenersNameTheirFieldAndRunTheSetupBeforeTheAppend) {
  popups->ShowAsteroidPopup(TemplateRef(), "AsteroidShopPopupPrefab", {}, false);
  EXPECT_TRUE(Logged("GamePopupController.AsteroidShopPopupPrefab is empty"));
  bool stacked_at_setup = true;
  popups->ShowTerraformPopup(TemplateRef(ProbeTemplate("terra")), "TerraformShopPopupPrefab", {}, false,
                             [&](Popup& p) {
                               stacked_at_setup = false;
                               for (Popup* open : popups->OpenPopups()) stacked_at_setup |= open == &p;
                             });
  auto* open = dynamic_cast<ProbePopup*>(popups->ActivePopup());
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(stacked_at_setup);
  EXPECT_TRUE(open->onStackAtInit);
}

TEST_F(PopupTest, TheBoostAdDialogPicksItsTemplateByKindAndEconomy) {
  popups->AdInfoPopupPrefab = ProbeTemplate("main");
  popups->SolarAdInfoPopupPrefab = ProbeTemplate("solar");
  popups->AsteroidAdInfoPopupPrefab = ProbeTemplate("asteroid");
  popups->TerraformAdInfoPopupPrefab = ProbeTemplate("terraform");
  struct Case {
    AdInfoKind kind;
    bool economy;
    const TemplateRef* expected;
  };
  const Case cases[] = {
      {AdInfoKind::SolarBoost, false, &popups->AdInfoPopupPrefab},
      {AdInfoKind::CreditBoost, true, &popups->SolarAdInfoPopupPrefab},
      {AdInfoKind::Prestige, true, &popups->SolarAdInfoPopupPrefab},
      {AdInfoKind::Prestige, false, &popups->AdInfoPopupPrefab},
      {AdInfoKind::AsteroidBoost, true, &popups->AsteroidAdInfoPopupPrefab},
      {AdInfoKind::TerraformBoost, false, &popups->TerraformAdInfoPopupPrefab},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    in_event_economy = c.economy;
    EXPECT_EQ(popups->ChooseAdInfo(c.kind).templ, c.expected);
  }
  in_event_economy = false;
  popups->AsteroidAdInfoPopupPrefab = TemplateRef();
  EXPECT_FALSE(popups->ShowAdInfoPopup(AdInfoKind::AsteroidBoost, {}, 2, 30, {}));
  EXPECT_TRUE(Logged("GamePopupController.AsteroidAdInfoPopupPrefab is empty"));
  using AdProbe = RoleProbe<AdInfoKind, std::function<void(float)>, float, std::int32_t>;
  popups->AdInfoPopupPrefab = ProbeOf<AdProbe>("main");
  float rewarded = 0;
  EXPECT_TRUE(popups->ShowAdInfoPopup(AdInfoKind::CreditBoost, [&](float m) { rewarded = m; }, 2, 30, {}));
  auto* ad = dynamic_cast<AdProbe*>(popups->ActivePopup());
  ASSERT_NE(ad, nullptr);
  EXPECT_FALSE(ad->onStackAtInit) << "init first";
  EXPECT_EQ(std::get<2>(ad->handed), 2.0f);
  EXPECT_EQ(std::get<3>(ad->handed), 30);
  std::get<1>(ad->handed)(3.0f);
  EXPECT_EQ(rewarded, 3.0f);
}

}  // namespace
}  // namespace orv::gameui::testing
