// The icon column (which feature buttons exist, their state events, the latch of an event layout,
// the schedule poll), the milestone toast's timeline, the gem label, and the reward fly landing on
// the HUD's gem readout.
#include "engine/ui/kit/theme.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/milestone_toast_ui.h"
#include "game/ui/widgets/flying_icon_animator.h"
#include "tests/game/hud/hud_fixture.h"

namespace orv::gameui::testing {
namespace {

using events::EventModeId;

// The slots the stand-in features take.
constexpr IconSlot kQuests = IconSlot::Head1, kChest = IconSlot::Head2, kTournament = IconSlot::Head3,
                   kPass = IconSlot::Head4, kExotic = IconSlot::Foot1, kPack = IconSlot::Foot2, kNoAds = IconSlot::Foot3;

class ColumnTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // Clears hooks an earlier test may have set. It has to come before the assignments below,
    // which it would otherwise wipe out.
    IconsHooks::Reset();
    IconsUI::Now = [this] { return now; };
    IconsHooks::EventButtonVisible = [this](EventModeId m) { return event_visible[static_cast<int>(m)]; };
    IconsHooks::RefreshEventLocalState = [this](EventModeId m) { polled.push_back(m); };
    // The tournament gets an answer of its own, which wins over the shared one assigned above.
    // SetAllEvents therefore does not move its button until a test takes this answer away.
    IconsHooks::EventButtonVisible.Assign(events::EventModeId::Tournament, [this] { return tournament_enabled; });
    // Stand-ins for the features' entries: the quests' (left as it is), the chest's, the pass's
    // and the exotic's, with the reveals the first steps of play hold.
    entries += HudIcons::Register(kQuests, {});
    entries += HudIcons::Register(kChest, {.visible = [] { return PlayerData::PendingChestCount() > 0; }});
    // The chest's rule is not polled, so this connection is what has the slot asked again when the
    // pending count changes.
    entries += ScopedConnection(PlayerData::ChestsChanged.Connect([] { HudIcons::Changed(kChest); }));
    entries += HudIcons::Register(kPass, {.visible = [] { return true; }});
    // A reveal is a second condition beside the rule: the pass's rule is true from the start, yet
    // its button stays hidden until pass_revealed is set and the slot is asked again.
    entries += HudIcons::Reveal(kPass, [this] { return pass_revealed; });
    entries += HudIcons::Reveal(kTournament, [this] { return tournament_revealed; });
    entries += HudIcons::Register(kExotic, {.visible = [this] { return exotic; }, .polled = true});
    entries += ScopedConnection(run::SectorProgress::GalaxyChanged().Connect([] { HudIcons::Changed(kExotic); }));
    HudViewOptions o;
    o.tabs = ProbeTabs();
    hud = BuildHud(std::move(o));
    // Starts at the first feature slot, so the settings button the HUD built for itself is kept.
    // Every later slot gets a plain object, which lets Shown read any of them.
    for (int i = static_cast<int>(kQuests); i < kIconSlotCount; ++i) {
      GameObject* b = ui::CreateUiObject("Button" + std::to_string(i));
      hud->Icons->SetButton(static_cast<IconSlot>(i), b);
    }
    hud->Init(nullptr);
  }
  void TearDown() override {
    // Drops the entries and their connections while the flags their lambdas read through `this`
    // are still alive, and before the hooks and the base fixture are reset.
    entries.Clear();
    IconsHooks::Reset();
    IconsUI::Now = nullptr;
    HudTest::TearDown();
  }
  // Reads the button's own flag, not its state in the hierarchy, so the answer still holds while a
  // page hides the whole column.
  bool Shown(IconSlot s) const { return hud->Icons->Button(s)->activeSelf(); }
  // The six event buttons and the exotic one, as a string of 0/1 in slot order.
  std::string EventRow() const {
    // For example "000010" means that only the asteroid's button is on. The tournament has no
    // digit here and is checked through kTournament.
    std::string r;
    for (EventModeId m : {EventModeId::Solar, EventModeId::Gates, EventModeId::Dyson, EventModeId::Exoplanet,
                          EventModeId::Asteroid, EventModeId::Terraform})
      r += Shown(IconsUI::SlotOf(m)) ? '1' : '0';
    return r;
  }
  // Changes the shared answers only, the tournament's included. The buttons keep their old state
  // until something asks them again.
  void SetAllEvents(bool on) {
    for (bool& v : event_visible) v = on;
  }

  bool event_visible[events::kMaxEventModes] = {};  // the shared answer, by mode id
  bool tournament_enabled = false, tournament_revealed = false, pass_revealed = false, exotic = false;
  std::vector<EventModeId> polled;
  HookHandles entries;
};

TEST_F(ColumnTest, EachButtonFollowsItsFeaturesState) {
  EXPECT_TRUE(Shown(IconSlot::Settings));
  EXPECT_FALSE(Shown(kChest));
  PlayerData::GrantChest(ChestType{}, "test", nullptr);  // raises ChestsChanged
  EXPECT_TRUE(Shown(kChest));
  ChestType type;
  std::string source;
  std::vector<std::string> items;
  ASSERT_TRUE(PlayerData::TryDequeueChest(type, source, items));
  // Raising the event runs the fixture's connection, which asks the chest's slot again. The queue
  // is now empty, so the rule answers false.
  PlayerData::RaiseChestsChanged();
  EXPECT_FALSE(Shown(kChest));

  // Onboarding reveals the tournament button, but a disabled tournament keeps it hidden.
  tournament_revealed = pass_revealed = true;
  // One signal asks both held slots again. The pass has rule and reveal both true and appears,
  // while the tournament still fails on its own answer.
  IconsHooks::OnboardingChanged.Emit();
  EXPECT_FALSE(Shown(kTournament));
  EXPECT_TRUE(Shown(kPass));
  tournament_enabled = true;
  IconsHooks::EventStateChanged.Emit(EventModeId::Tournament);
  EXPECT_TRUE(Shown(kTournament));

  exotic = true;
  // The entry is polled, but no frame has run since the flag changed, so the button still shows
  // the earlier answer.
  EXPECT_FALSE(Shown(kExotic));
  run::SectorProgress::GalaxyChanged().Emit();
  EXPECT_TRUE(Shown(kExotic));
  exotic = false;
  HudIcons::Changed(kExotic);
  EXPECT_FALSE(Shown(kExotic));

  // The daily quest button is the scene's: the column leaves it as it is.
  EXPECT_TRUE(hud->Icons->Button(kQuests)->activeSelf());
}

TEST_F(ColumnTest, APageCoversTheColumnWhichStillFollowsTheFeaturesMeanwhile) {
  Frame();
  ASSERT_TRUE(hud->Icons->gameObject()->activeInHierarchy());
  Tap(TabIds::Shop);
  Frame();
  EXPECT_FALSE(hud->Icons->gameObject()->activeInHierarchy());
  // The reveal opens while the column is inactive. Its signal must still be handled then, because
  // nothing repeats it after the return to the main screen.
  pass_revealed = true;
  IconsHooks::OnboardingChanged.Emit();
  Tap(TabIds::Mine);
  Frame();
  EXPECT_TRUE(hud->Icons->gameObject()->activeInHierarchy());
  EXPECT_TRUE(Shown(kPass));
}

TEST_F(ColumnTest, EachModeAnswersForItsOwnEventButton) {
  // The modes install their own answers over the test's shared one; neither replaces the other.
  bool asteroid_on = true, dyson_on = false;
  HookHandle asteroid = IconsHooks::EventButtonVisible.Install(EventModeId::Asteroid, [&] { return asteroid_on; });
  HookHandle dyson = IconsHooks::EventButtonVisible.Install(EventModeId::Dyson, [&] { return dyson_on; });
  ASSERT_TRUE(asteroid.connected() && dyson.connected());
  // A second claim on the same mode comes back unconnected and leaves the first answer in force,
  // as the asteroid's digit in the row below confirms.
  EXPECT_FALSE(IconsHooks::EventButtonVisible.Install(EventModeId::Asteroid, [] { return false; }).connected());
  hud->Icons->RefreshAll();
  EXPECT_EQ(EventRow(), "000010");
  dyson_on = true;
  asteroid_on = false;
  // Both answers have flipped, but only Dyson's change is announced. The asteroid's button keeps
  // its stale 1 until its own signal two steps later.
  IconsHooks::EventStateChanged.Emit(EventModeId::Dyson);
  EXPECT_EQ(EventRow(), "001010");  // only the mode that changed is asked again
  IconsHooks::EventStateChanged.Emit(EventModeId::Asteroid);
  EXPECT_EQ(EventRow(), "001000");
  // Dropping the asteroid's answer leaves the dyson's and falls back to the shared one.
  asteroid.Disconnect();
  // The shared answer is made true so that the asteroid's digit can only come from the fallback:
  // its dropped answer would have given 0.
  event_visible[static_cast<int>(EventModeId::Asteroid)] = true;
  hud->Icons->RefreshAll();
  EXPECT_EQ(EventRow(), "001010");
}

TEST_F(ColumnTest, TheTournamentsSlotIsAModesSlotLikeTheOthers) {
  using events::EventModeId;
  IconsHooks::EventButtonVisible.Assign(EventModeId::Tournament, nullptr);  // the test's hand-set answer
  tournament_revealed = true;
  hud->Icons->RefreshAll();
  EXPECT_FALSE(Shown(kTournament));
  // Without an answer of its own it reads the shared one, as every mode does.
  EXPECT_TRUE(IconsHooks::EventButtonVisible.Has(EventModeId::Tournament));
  SetAllEvents(true);
  hud->Icons->RefreshAll();
  EXPECT_TRUE(Shown(kTournament));
  SetAllEvents(false);

  bool enabled = true;
  HookHandle tournament = IconsHooks::EventButtonVisible.Install(EventModeId::Tournament, [&] { return enabled; });
  ASSERT_TRUE(tournament.connected());
  EXPECT_TRUE(IconsHooks::EventButtonVisible.Installed(EventModeId::Tournament));
  EXPECT_FALSE(IconsHooks::EventButtonVisible.Install(EventModeId::Tournament, [] { return false; }).connected())
      << "one owner, as for every mode";
  // Its own slot: the six modes' answers neither see nor replace it.
  HookHandle solar = IconsHooks::EventButtonVisible.Install(EventModeId::Solar, [] { return false; });
  ASSERT_TRUE(solar.connected());
  SetAllEvents(true);
  hud->Icons->RefreshAll();
  EXPECT_TRUE(Shown(kTournament));
  // Solar's own answer is false and overrules the shared true, which gives the leading 0. The
  // other five modes read the shared answer.
  EXPECT_EQ(EventRow(), "011111");
  enabled = false;
  IconsHooks::EventStateChanged.Emit(EventModeId::Tournament);
  EXPECT_FALSE(Shown(kTournament));
  enabled = true;
  IconsHooks::EventStateChanged.Emit(EventModeId::Tournament);
  EXPECT_TRUE(Shown(kTournament)) << "its state change refreshes its own button";
  // The shared answer is turned off while `enabled` stays true, so the two disagree and the hidden
  // button proves which one is read after the disconnect.
  event_visible[static_cast<int>(EventModeId::Tournament)] = false;
  tournament.Disconnect();
  hud->Icons->RefreshAll();
  EXPECT_FALSE(Shown(kTournament)) << "gone with its owner's handle, back to the shared answer";
  EXPECT_TRUE(IconsHooks::EventButtonVisible.Install(EventModeId::Tournament, [] { return true; }).connected())
      << "free for the next owner";
}

TEST_F(ColumnTest, AnEventsStateChangeRefreshesItsGroup) {
  struct Case {
    EventModeId changed;
    const char* row;  // solar gates dyson exoplanet asteroid terraform, all visible after the change
  };
  // The groups are not symmetric. A Gates change also refreshes Dyson and Exoplanet, giving
  // "011100", but a change of either of those leaves the Gates button alone, giving "001100".
  // Solar, Asteroid and Terraform each refresh all three of their group.
  const Case cases[] = {
      {EventModeId::Solar, "100011"},     {EventModeId::Asteroid, "100011"}, {EventModeId::Terraform, "100011"},
      {EventModeId::Gates, "011100"},     {EventModeId::Dyson, "001100"},    {EventModeId::Exoplanet, "001100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.changed));
    // Every button is first hidden by a full refresh, then the answers turn true without one. Each
    // 1 in the row therefore marks a button that the single signal below asked again.
    SetAllEvents(false);
    hud->Icons->RefreshAll();
    SetAllEvents(true);
    IconsHooks::EventStateChanged.Emit(c.changed);
    EXPECT_EQ(EventRow(), c.row);
  }
}

TEST_F(ColumnTest, AnEventLayoutFreezesTheColumnUntilItIsSwitchedOff) {
  hud->SetEventMode(events::EventModeId::Dyson);
  EXPECT_TRUE(hud->Icons->Latched());
  SetAllEvents(true);
  PlayerData::GrantChest(ChestType{}, "test", nullptr);
  IconsHooks::EventStateChanged.Emit(EventModeId::Solar);
  // Moves the clock 25 s on, past the 20 s poll period, so the next frame is due to poll.
  now += 25;
  driver.RunFrames(1);  // the poll runs while latched: the modes update, the buttons do not
  EXPECT_FALSE(polled.empty());
  EXPECT_EQ(EventRow(), "000000");
  EXPECT_FALSE(Shown(kChest));
  // Leaving the layout must refresh everything by itself: the chest and Solar signals sent during
  // the latch are not repeated.
  hud->SetEventMode(std::nullopt);
  EXPECT_FALSE(hud->Icons->Latched());
  EXPECT_EQ(EventRow(), "111111") << "switching off refreshes every button";
  EXPECT_TRUE(Shown(kChest));
}

TEST_F(ColumnTest, OfferButtonsFollowTheirRuleWhenTheOffersChange) {
  EXPECT_FALSE(Shown(kPack)) << "no rule installed: hidden";
  EXPECT_FALSE(Shown(kNoAds));
  bool pack = true;
  // Holds the entries for this test only. Their rules are asked through offers_changed, since
  // neither entry is polled.
  HookHandles offers;
  offers += HudIcons::Register(kPack, {.visible = [&pack] { return pack; }});
  offers += HudIcons::Register(kNoAds, {.visible = [] { return false; }});
  auto offers_changed = [] {
    HudIcons::Changed(kPack);
    HudIcons::Changed(kNoAds);
  };
  offers_changed();
  EXPECT_TRUE(Shown(kPack));
  EXPECT_FALSE(Shown(kNoAds));
  hud->SetEventMode(events::EventModeId::Dyson);
  pack = false;
  offers_changed();
  EXPECT_TRUE(Shown(kPack)) << "frozen while an event layout is on";
  // No second offers_changed follows, so the change missed during the latch is made up by the
  // refresh that comes with switching off.
  hud->SetEventMode(std::nullopt);
  EXPECT_FALSE(Shown(kPack));
}

TEST_F(ColumnTest, AWindowEndingWithoutAnEventHidesItsButtonWithinTwentySeconds) {
  SetAllEvents(true);
  // Forgets any poll made before this point, so the list below holds exactly one round. The
  // expected round follows EventRow's order and has no entry for the tournament.
  polled.clear();
  now = 200;
  driver.RunFrames(1);
  EXPECT_EQ(polled, (std::vector<EventModeId>{EventModeId::Solar, EventModeId::Gates, EventModeId::Dyson,
                                            EventModeId::Exoplanet, EventModeId::Asteroid, EventModeId::Terraform}));
  EXPECT_EQ(EventRow(), "111111");
  event_visible[static_cast<int>(EventModeId::Solar)] = false;
  polled.clear();
  // Ten seconds after the poll at 200 nothing is due, so Solar's button still shows the old
  // answer.
  now = 210;
  driver.RunFrames(1);
  EXPECT_TRUE(polled.empty()) << "one poll per 20 s";
  EXPECT_TRUE(Shown(IconsUI::SlotOf(EventModeId::Solar)));
  // Exactly 20 s after the last poll counts as due. The poll asks the buttons again as well, which
  // hides Solar without any signal.
  now = 220;
  driver.RunFrames(1);
  EXPECT_FALSE(Shown(IconsUI::SlotOf(EventModeId::Solar)));
}

TEST_F(ColumnTest, ASecondButtonForASlotReplacesTheFirstInSlotOrder) {
  // Watches the first button through a Ref, which tests false once the object is gone. That is
  // checked after a frame has run.
  Ref<GameObject> old = hud->Icons->Button(kTournament);
  GameObject* fresh = ui::CreateUiObject("Fresh");
  // Both conditions are set with no signal sent, so the new button can only be right if SetButton
  // itself asks the rule.
  tournament_enabled = tournament_revealed = true;
  hud->Icons->SetButton(kTournament, fresh);
  EXPECT_TRUE(fresh->activeSelf()) << "the slot's rule applies at once";
  driver.RunFrames(1);
  EXPECT_FALSE(old);
  Transform* column = hud->Icons->transform();
  EXPECT_EQ(fresh->transform()->parent(), column);
  // The fixture filled every slot from kQuests up, so the replacement has to take over the child
  // index equal to its slot number instead of landing at the end.
  EXPECT_EQ(column->GetChild(static_cast<int>(kTournament))->gameObject(), fresh);
}

// ---- the milestone toast -----------------------------------------------------------------------------

TEST_F(HudTest, AMilestoneToastFadesInHoldsAndFadesOutAtItsHeight) {
  Build();
  auto* toast = dynamic_cast<MilestoneToastUI*>(hud->MilestoneToast);
  ASSERT_NE(toast, nullptr);
  EXPECT_FALSE(toast->MessageRectTransform->gameObject()->activeSelf());
  struct Step {
    double at;     // seconds since the show
    float alpha;   // expected, within one frame's change
    bool box_on;
  };
  // The times follow from a 0.3 s fade in, a 1.2 s hold and a 0.35 s fade out, 1.85 s in all. At
  // 1.675 s half of the fade out is left, 0.175 / 0.35 = 0.5. The steps must stay in rising order
  // because `t` runs on from one to the next.
  const Step steps[] = {{0.15, 0.5f, true}, {0.3, 1.0f, true},  {1.0, 1.0f, true},
                        {1.675, 0.5f, true}, {1.9, 0.0f, false}};
  const double dt = driver.dt();
  for (bool skills : {true, false}) {
    SCOPED_TRACE(skills);
    toast->Show("Planet 3 cleared!", skills);
    EXPECT_EQ(toast->Text->text(), "Planet 3 cleared!");
    EXPECT_FLOAT_EQ(toast->MessageRectTransform->anchoredPosition().y,
                    skills ? toast->YWhenStripShown : toast->YWhenStripHidden);
    double t = 0;
    for (const Step& s : steps) {
      // The half frame stops the loop at the frame nearest to the step. For 1.675 s at 30 frames a
      // second, that is frame 50, at about 1.667 s.
      while (t + dt / 2 < s.at) {
        driver.RunFrames(1);
        t += dt;
      }
      // One frame changes alpha by about 0.11 in the fade in and 0.095 in the fade out, so 0.12
      // allows for one frame and no more.
      EXPECT_NEAR(toast->CanvasGroup->alpha(), s.alpha, 0.12f) << "at " << s.at;
      EXPECT_EQ(toast->MessageRectTransform->gameObject()->activeSelf(), s.box_on) << "at " << s.at;
    }
  }
  EXPECT_GT(toast->YWhenStripShown, toast->YWhenStripHidden) << "higher over the skill strip";
}

TEST_F(HudTest, ASecondToastReplacesTheFirstAndRunsItsOwnCourse) {
  Build();
  auto* toast = dynamic_cast<MilestoneToastUI*>(hud->MilestoneToast);
  ASSERT_NE(toast, nullptr);
  EXPECT_FLOAT_EQ(toast->TotalDuration(), 1.85f);
  toast->Show("first", true);
  driver.RunSeconds(0.5);
  toast->Show("second", true);
  EXPECT_EQ(toast->Text->text(), "second");
  EXPECT_FLOAT_EQ(toast->Elapsed(), 0);
  // The second toast is now at 1.75 s of its 1.85 s. Had it inherited the first one's 0.5 s, it
  // would be past its end and no longer running.
  driver.RunSeconds(1.75);
  EXPECT_TRUE(toast->Running());
  driver.RunSeconds(0.2);
  EXPECT_FALSE(toast->Running());
  EXPECT_FALSE(toast->MessageRectTransform->gameObject()->activeSelf());

  toast->HoldDuration = -3;  // counts as 0
  // With the hold at 0 only the two fades remain, 0.3 + 0.35 = 0.65. Taking -3 as it stands would
  // give a negative length.
  EXPECT_FLOAT_EQ(toast->TotalDuration(), 0.65f);
  toast->Show("cut", false);
  // Stops 0.2 s into a 0.65 s run, so it is disabling the component, not the end of the timeline,
  // that clears the toast.
  driver.RunSeconds(0.2);
  toast->setEnabled(false);
  EXPECT_FALSE(toast->Running());
  EXPECT_FLOAT_EQ(toast->CanvasGroup->alpha(), 0);
}

// ---- gems ----------------------------------------------------------------------------------------

TEST_F(HudTest, TheGemLabelShowsTheWholeBalanceWhileTheReadoutHolds) {
  Build();
  PlayerData::AwardGems(500, "test");
  auto label = ui::kit::Label(hud->gameObject(), "", ui::kit::TextStyle::Number);
  label.object()->AddComponent<GemCurrencyText>();
  // The hold is taken off what the HUD's readout shows, not off the balance, so the separate label
  // still shows the full amount.
  hud->HoldGems(200);
  const std::string all = std::to_string(PlayerData::Gems());
  EXPECT_NE(label.label()->text().find(all), std::string::npos);
  EXPECT_EQ(hud->GemText->text().find(all), std::string::npos);
  PlayerData::AwardGems(1, "test");
  EXPECT_NE(label.label()->text().find(std::to_string(PlayerData::Gems())), std::string::npos);
}

TEST_F(HudTest, AThousandGemFlyLandsOnTheReadoutInTwelveSteps) {
  ui::kit::InstallIconSheet();
  Build();
  driver.RunFrames(1);
  PlayerData::AwardGems(1000, "test");
  const std::int64_t balance = PlayerData::Gems();
  auto shown = [this] {
    std::string t = hud->GemText->text();
    // Keeps what follows the last '>' of any markup. Without one, find_last_of gives npos, and
    // npos + 1 wraps to 0, which keeps the whole text.
    t = t.substr(t.find_last_of('>') + 1);
    // Without this, stoll would stop at the first comma and read "1,500" as 1.
    std::erase(t, ',');  // the readout groups thousands
    return std::stoll(t);
  };
  ASSERT_TRUE(widgets::GemFlyFx::Play({360, 400}, 1000));
  EXPECT_EQ(hud->GemHold(), 1000);
  EXPECT_EQ(shown(), balance - 1000) << "held while the icons fly";
  std::vector<std::int64_t> steps;
  std::int64_t last = shown();
  // The limit of 300 frames, 10 s at this driver's step, makes a hold that never ends fail the
  // checks below instead of hanging the test.
  for (int i = 0; i < 300 && hud->GemHold() > 0; ++i) {
    driver.RunFrames(1);
    if (shown() != last) steps.push_back(shown() - last);
    last = shown();
  }
  // Twelve icons share 1000 gems: 1000 / 12 is 83 with 4 left over, and the first four icons carry
  // one extra each. 4 × 84 + 8 × 83 = 336 + 664 = 1000, so nothing is lost to rounding.
  std::vector<std::int64_t> expected(4, 84);
  expected.insert(expected.end(), 8, 83);
  EXPECT_EQ(steps, expected) << "it climbs as each icon arrives";
  EXPECT_EQ(shown(), balance);
  EXPECT_EQ(hud->GemHold(), 0);

  // Icons that never land: the hold ends by itself.
  ASSERT_TRUE(widgets::GemFlyFx::Play({360, 400}, 50));
  // Removes the flights before any icon arrives, so no landing can release the hold. No gems were
  // awarded for this second fly, which is why the readout sits 50 below the balance.
  anim::Tweens::Clear();
  EXPECT_EQ(shown(), balance - 50);
  // The time limit is measured on the HUD's own clock, which frames do not advance, so the test
  // moves it just past the limit by hand.
  now += GameplayUI::GemHoldMaxSeconds + 0.1;
  driver.RunFrames(1);
  EXPECT_EQ(shown(), balance);
}

TEST_F(HudTest, ThePopupQueueWaitsWhileAPageCoversTheMainScreen) {
  // Created ahead of the HUD, whose building is expected to leave the mainScreenCovered predicate
  // set on it.
  auto* popups = GamePopupController::Create();
  Build();
  ASSERT_TRUE(popups->mainScreenCovered);
  EXPECT_FALSE(popups->mainScreenCovered());
  Tap(TabIds::Shop);
  EXPECT_TRUE(popups->mainScreenCovered());
  // A second tap on the open tab closes its page, which uncovers the main screen.
  Tap(TabIds::Shop);
  EXPECT_FALSE(popups->mainScreenCovered());
}

// Carries a tag so that a test can tell which template the controller opened.
class StandInPopup final : public Popup {
 public:
  std::string tag;
  void Init(Action on_complete) override { SetCallback(std::move(on_complete)); }
};

TEST_F(HudTest, TheHudsButtonsOpenTheGalaxyBrowserAndTheSettings) {
  auto* popups = GamePopupController::Create();
  auto stand_in = [](const char* name) {
    // The popup is made when the template is used, after this lambda has returned. Only the
    // pointer is captured, so the name has to be a string literal or something else that lives as
    // long.
    return Template([name] {
      auto popup = ui::kit::Popup(nullptr, name, {400, 300});
      popup.object()->AddComponent<StandInPopup>()->tag = name;
      return popup.object();
    });
  };
  *popups->Field("GalaxyPopup") = stand_in("galaxy");
  *popups->Field("SettingsPopup") = stand_in("settings");
  Build();
  auto press = [this](const char* path) {
    Transform* t = hud->transform()->Find(path);
    // A failed assertion returns from this lambda alone, so callers check ActivePopup themselves
    // before they use it.
    ASSERT_NE(t, nullptr) << path;
    t->gameObject()->GetComponent<ui::Button>()->Press();
  };
  press("RunStrip/GalaxyButton");
  ASSERT_NE(popups->ActivePopup(), nullptr);
  // The cast holds because both templates above put a StandInPopup on their object.
  EXPECT_EQ(static_cast<StandInPopup*>(popups->ActivePopup())->tag, "galaxy");
  popups->CloseAllPopups({});
  // Gives the closing a second of frames, so the popup found after the next press is the one that
  // press opened.
  driver.RunSeconds(1);
  press("Icons/SettingsButton");
  ASSERT_NE(popups->ActivePopup(), nullptr);
  EXPECT_EQ(static_cast<StandInPopup*>(popups->ActivePopup())->tag, "settings");
}

}  // namespace
}  // namespace orv::gameui::testing
