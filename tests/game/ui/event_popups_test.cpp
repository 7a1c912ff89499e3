// The generic open by kind and by id: every kind opens its own template in its order of Init, hands
// its values over before the popup is stacked, and a missing template either logs (nothing called
// back) or, for the completed kinds, completes at once.
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "game/events/asteroid/asteroid_records.h"
#include "tests/game/ui/popup_fixture.h"
#include "wire/events/event_wire.h"

namespace orv::gameui::testing {
namespace {

// A stand-in popup of a role with data: records what it was handed and whether it was stacked then.
template <class... Data>
class RoleProbe final : public ProbePopup, public PopupInput<Data...> {
 public:
  // A copy of the values, kept so that a test can still inspect them after the open has returned.
  std::tuple<Data...> handed;
  bool handed_once = false;
  bool on_stack_when_handed = false;
  void SetInput(const Data&... values) override {
    handed = {values...};
    handed_once = true;
    // Looks for this popup among the open ones at the moment of the handover. Without a controller
    // instance the flag stays false.
    if (auto* p = GamePopupController::Instance())
      for (Popup* open : p->OpenPopups()) on_stack_when_handed |= open == this;
  }
};

// Makes a factory that builds a popup window and adds P to it. The tag is captured by value
// because the factory runs long after this call has returned.
template <class P>
Template ProbeOf(std::string tag) {
  return [tag] {
    auto popup = ui::kit::Popup(nullptr, tag, {500, 400});
    popup.object()->AddComponent<P>()->tag = tag;
    return popup.object();
  };
}

using Show = std::function<bool(GamePopupController*, Action, bool)>;
// Differs from the 0 of a default Handed, so a value that was never handed over cannot pass for
// it.
constexpr std::int32_t kHandedInt = 7;

// A kind with data and one without; the record kinds hand their record (and a preview flag).
struct Row {
  std::string kind;
  Template probe;
  Show show;
};

template <class... Data>
Row MakeRow(const PopupKind& kind, Data... data) {
  Template t = ProbeTemplate(kind.id());
  std::function<void(Popup&)> handover;
  if constexpr (sizeof...(Data) > 0) {
    t = ProbeOf<RoleProbe<Data...>>(kind.id());
    handover = HandOver(data...);
  }
  // The kind is held by reference and must outlive the row, which the namespace constants below
  // do. The handover is captured by value, so a row can be shown more than once.
  return {kind.id(), t, [&kind, handover](GamePopupController* p, Action done, bool close) {
            return p->Open(kind, std::move(done), close, handover);
          }};
}

// ShowFirst puts the popup on the stack before its Init runs; kinds with default traits, such as
// kGenerator, get Init first.
constexpr PopupTraits kShown{.order = InitOrder::ShowFirst};
constexpr PopupTraits kShownCompletes{.order = InitOrder::ShowFirst, .completes_when_missing = true};
const PopupKind kEntry{"ProbeEventEntryPopup", kShown};
const PopupKind kField{"ProbeFieldCompletedPopup", kShownCompletes};
const PopupKind kResult{"ProbeEventResultPopup", kShown};
const PopupKind kGenerator{"ProbeGeneratorInfoPopup", {}};
const PopupKind kWeapon{"ProbeWeaponSelectPopup", kShown};
const PopupKind kLevel{"ProbeLevelResultPopup", kShown};

// Covers both orders of Init, both answers to a missing template, and kinds with no, one and two
// values.
std::vector<Row> Family() {
  return {MakeRow(kEntry),
          MakeRow(kField, events::AsteroidFieldCompletion{}),
          MakeRow(kResult, std::optional<events::ResultRecord>{}, true),
          MakeRow(kGenerator, kHandedInt),
          MakeRow(kWeapon, kHandedInt),
          MakeRow(kLevel, events::ResultRecord{})};
}

// These two sets repeat what the traits above declare, keyed by id; a kind whose traits change has
// to change here too.
const std::set<std::string> kInitFirst = {"ProbeGeneratorInfoPopup"};
const std::set<std::string> kCompletes = {"ProbeFieldCompletedPopup"};

// Whether the stand-in was handed its values (and while unstacked); kinds without data say so.
struct Handed {
  bool data = false, on_stack = false, preview = false;
  std::int32_t value = 0;
};
// Each RoleProbe instantiation is its own type, so at most one cast succeeds. A plain probe
// matches none and returns the default, with data false.
Handed HandedTo(Popup* p) {
  Handed h;
  if (auto* r = dynamic_cast<RoleProbe<std::int32_t>*>(p)) {
    h = {r->handed_once, r->on_stack_when_handed, false, std::get<0>(r->handed)};
  }
  if (auto* r = dynamic_cast<RoleProbe<std::optional<events::ResultRecord>, bool>*>(p))
    h = {r->handed_once, r->on_stack_when_handed, std::get<1>(r->handed), 0};
  // Generic because the two record probes share no common type that has these fields.
  auto single = [&](auto* r) {
    if (r) h = {r->handed_once, r->on_stack_when_handed, false, 0};
  };
  single(dynamic_cast<RoleProbe<events::ResultRecord>*>(p));
  single(dynamic_cast<RoleProbe<events::AsteroidFieldCompletion>*>(p));
  return h;
}

TEST_F(PopupTest, EveryEventKindOpensItsTemplateInItsOrderWithItsValuesHandedFirst) {
  const std::vector<Row> rows = Family();
  // Templates are registered for all rows first; the second loop then opens them one after
  // another.
  for (const Row& r : rows) *popups->Field(r.kind) = r.probe;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    int completed = 0;
    // The true asks to close what is open, which is why the stack holds one popup on every round
    // and not a growing number.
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
      EXPECT_TRUE(h.preview) << "the preview flag is handed";
    }
    // Skips the entry kind, which has no data and so no moment of handover to judge.
    if (h.data) {
      EXPECT_FALSE(h.on_stack) << "values are written before the popup is stacked";
    }
    // Opening alone does not run the completion action.
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(popups->darkImage->gameObject()->activeSelf());
  }
  // The controller logs when a template is missing, so no line naming it means that every lookup
  // succeeded.
  EXPECT_TRUE(std::none_of(log_lines.begin(), log_lines.end(),
                           [](const std::string& l) { return l.find("GamePopupController") != std::string::npos; }));
}

TEST_F(PopupTest, AMissingEventTemplateLogsOrCompletesAtOnce) {
  // Something is already open, to show that a failed open leaves it alone even though each row
  // asks to close existing popups.
  popups->ShowPopup(ProbeTemplate("open"), {}, false);
  for (const Row& r : Family()) {
    SCOPED_TRACE(r.kind);
    // Cleared for each row, so that a line logged for an earlier kind cannot satisfy the check.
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
  *popups->Field(kField.id()) = TemplateRef::Of(authored);
  // The field still holds its reference, but the object behind it is gone, so the open must notice
  // that and complete as for an empty field.
  DestroyImmediate(authored);
  int completed = 0;
  popups->Open(kField, [&] { ++completed; }, false, HandOver(events::AsteroidFieldCompletion{}));
  EXPECT_EQ(completed, 1);
}

TEST_F(PopupTest, TheHandedRecordsArriveWhole) {
  *popups->Field(kLevel.id()) = ProbeOf<RoleProbe<events::ResultRecord>>("level");
  *popups->Field(kField.id()) = ProbeOf<RoleProbe<events::AsteroidFieldCompletion>>("field");
  // The fields are set away from their defaults, so an empty record reaching the popup would fail
  // the checks.
  events::ResultRecord result;
  result.key = "w-12";
  result.final_rank = 3;
  popups->Open(kLevel, {}, false, HandOver(result));
  auto* level = dynamic_cast<RoleProbe<events::ResultRecord>*>(popups->ActivePopup());
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(std::get<0>(level->handed).key, "w-12");
  EXPECT_EQ(std::get<0>(level->handed).final_rank, 3);

  events::AsteroidFieldCompletion field;
  field.FieldName = "Kessler Belt";
  field.GemsAwarded = 40;
  popups->Open(kField, {}, false, HandOver(field));
  auto* done = dynamic_cast<RoleProbe<events::AsteroidFieldCompletion>*>(popups->ActivePopup());
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(std::get<0>(done->handed).FieldName, "Kessler Belt");
  EXPECT_EQ(std::get<0>(done->handed).GemsAwarded, 40);
}

TEST_F(PopupTest, AStandInWithoutTheKindsDataFailsTheOpenAndCompletes) {
  *popups->Field(kWeapon.id()) = ProbeTemplate("no data");
  // The plain probe cannot take an int32, so the open is abandoned after the popup was built. The
  // action still runs, although this kind does not complete when its template is missing.
  int completed = 0;
  popups->Open(kWeapon, [&] { ++completed; }, false, HandOver(std::int32_t{2}));
  EXPECT_EQ(popups->ActivePopup(), nullptr);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(PopupObjects(), 0) << "nothing left behind";
}

TEST_F(PopupTest, AnOpenByIdNamesItsTemplateAndRunsTheHandoverBeforeTheAppend) {
  // This id belongs to no kind declared here; the log names the field by adding "Prefab" to the
  // id.
  popups->Open("ProbeShopPopup", {}, false);
  EXPECT_TRUE(Logged("GamePopupController.ProbeShopPopupPrefab is empty"));
  // Starts true, so the check below also fails if the handover is never run.
  bool stacked_at_setup = true;
  *popups->Field(kEntry.id()) = ProbeTemplate("entry");
  popups->Open(kEntry.id(), {}, false, [&](Popup& p) {
    stacked_at_setup = false;
    for (Popup* open : popups->OpenPopups()) stacked_at_setup |= open == &p;
  });
  auto* open = dynamic_cast<ProbePopup*>(popups->ActivePopup());
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(stacked_at_setup);
  // Opening by the bare id still finds the traits of kEntry; otherwise the default order would
  // have run Init first.
  EXPECT_TRUE(open->onStackAtInit) << "the declared kind's order: shown first";
}

TEST_F(PopupTest, AKindWithSeveralValuesHandsThemAllInItsOrder) {
  using AdProbe = RoleProbe<std::int32_t, std::function<void(float)>, float, std::int32_t>;
  // Declared without traits, so it takes the default order, Init before the stack.
  const PopupKind kind{"ProbeAdInfoPopup"};
  *popups->Field(kind.id()) = ProbeOf<AdProbe>("main");
  float rewarded = 0;
  // HandOver deduces its types from the arguments and they must equal the probe's list, hence the
  // explicit int32 values and the std::function around the lambda.
  EXPECT_TRUE(popups->Open(kind, {}, false,
                           HandOver(std::int32_t{0}, std::function<void(float)>([&](float m) { rewarded = m; }), 2.0f,
                                    std::int32_t{30})));
  auto* ad = dynamic_cast<AdProbe*>(popups->ActivePopup());
  ASSERT_NE(ad, nullptr);
  EXPECT_FALSE(ad->onStackAtInit) << "init first";
  EXPECT_EQ(std::get<2>(ad->handed), 2.0f);
  EXPECT_EQ(std::get<3>(ad->handed), 30);
  // Calling the handed function reaches the test's own variable, which shows that the callback
  // itself arrived and not an empty one.
  std::get<1>(ad->handed)(3.0f);
  EXPECT_EQ(rewarded, 3.0f);
}

}  // namespace
}  // namespace orv::gameui::testing
