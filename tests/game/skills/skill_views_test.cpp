// The skills' views without drawing: the auras by style, the HUD bar's slots, the skills page's
// cards, slots, modes and roll, the skill popup's stat rows and the roll's reveal.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/run/views/ship_view.h"
#include "game/skills/views/skill_aura_fx.h"
#include "game/skills/views/skill_bar_ui.h"
#include "game/skills/views/skill_event_fx.h"
#include "game/skills/views/skill_indicator_view.h"
#include "game/skills/views/skill_claim_ui.h"
#include "game/skills/views/skill_popup.h"
#include "game/skills/views/skill_stat_display.h"
#include "game/skills/views/skills_page.h"
#include "game/skills/views/skills_view_hooks.h"
#include "game/ui/page_insets.h"
#include "game/ui/widgets/pointers.h"
#include "skills_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::test {
namespace {

namespace kit = ui::kit;
using skills::SkillAuraStyle;

// Runs the skill views on a headless canvas: tests press buttons and step frames by hand, then
// read the widgets and the player's data. The views talk to the rest of the game through static
// hooks, so the fixture sets those that tests need and clears them again. Warnings raised by a
// view are gathered in order in a list instead of being shown.
class SkillViewsTest : public SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    Engine::Reset();
    // The screen size is set before the canvas is made, and tests that change it do so before
    // building their page, because the layout depends on the screen's shape.
    Input::SetScreenSize(720, 1280);
    ui::fonts::EnsureSystemFonts();
    canvas = kit::MakeCanvas(kit::CanvasPreset::Hud);
    widgets::TutorialUI::ResetRegistry();
    // The hook outlives the fixture and captures it, so TearDown has to clear it.
    skills::SkillsViewHooks::ShowWarning = [this](const std::string& text) { warnings.push_back(text); };
  }
  void TearDown() override {
    skills::SkillFxConfig::Current.reset();
    using H = skills::SkillsViewHooks;
    // These statics hold lambdas that capture the fixture or a test's locals; left in place, a
    // later view could call into a stack frame that is gone.
    H::ShowWarning = nullptr;
    H::IsFreeRollAvailable = nullptr;
    H::FreeRollUsed = nullptr;
    H::SkillBought = nullptr;
    H::ShowClaim = nullptr;
    // The price is a static that a test may change, so it goes back to 100 for the next one.
    PlayerData::SkillBuyGemCost = 100;
    Engine::Reset();
    widgets::TutorialUI::ResetRegistry();
    SkillsTest::TearDown();
  }
  // Grants one copy for each kind in the list. A repeated kind gains another copy, which is how a
  // test sets up a skill that is ready to rise in rarity. A failed grant ends this helper but not
  // the calling test, as ASSERT does in a function of its own.
  void Own(std::initializer_list<SkillKind> kinds) {
    SkillKind k;
    bool n;
    for (SkillKind kind : kinds) ASSERT_TRUE(PlayerData::TryGrantSkill(kind, k, n));
  }
  // Builds a new page under the fixture's canvas on each call; a test that loops over screen
  // shapes destroys the old one before the next.
  skills::SkillsPage* Page() {
    GameObject* go = skills::SkillsPage::Build(canvas->transform());
    return go->GetComponent<skills::SkillsPage>();
  }
  // The page's open popup (built over the page's canvas without a popup service), or null.
  skills::SkillPopup* OpenPopup(skills::SkillsPage*) {
    // The search starts from the canvas because popups are not children of the page. Closed popups
    // may still exist in the tree, so hidden and inactive ones are passed over.
    for (skills::SkillPopup* p : canvas->gameObject()->GetComponentsInChildren<skills::SkillPopup>())
      if (!p->hidden() && p->gameObject()->activeSelf()) return p;
    return nullptr;
  }
  ui::Canvas* canvas = nullptr;
  std::vector<std::string> warnings;
};

// For each style, checks the parts shown when the skill is idle, just started, 1.2 s in and
// cancelled. The whole ship is rebuilt for each case, since the aura takes its style from the
// configuration that is current when it is made.
TEST_F(SkillViewsTest, AuraDrawsEachStyleOnlyWhileItsSkillRuns) {
  const struct {
    SkillAuraStyle style;
    // Later counts are a range because some styles change over time: the hull glow starts with 6
    // parts and may show anywhere from 2 to 6. The scan shows nothing in its first frame and one
    // part afterwards.
    int at_start, min_later, max_later;  // parts shown on activation, and 1.2 s later
  } cases[] = {{SkillAuraStyle::Ring, 2, 2, 2},   {SkillAuraStyle::Orbit, 5, 5, 5},     {SkillAuraStyle::Sheath, 2, 2, 2},
               {SkillAuraStyle::Trail, 5, 5, 5},  {SkillAuraStyle::Scan, 0, 1, 1},      {SkillAuraStyle::HullGlow, 6, 2, 6},
               {SkillAuraStyle::Magic, 0, 0, 0},  {SkillAuraStyle::None, 0, 0, 0}};
  for (const auto& c : cases) {
    auto fx = std::make_shared<skills::SkillFxConfig>();
    fx->PopulateDefaults();
    // Entry 0 is the one the base damage skill reads its look from.
    fx->Entries[0].Style = c.style;
    skills::SkillFxConfig::Current = fx;
    auto* view = GameObject::Create("Ship")->AddComponent<run::ShipView>();
    std::shared_ptr<ShipSkill> s = Make(SkillKind::BaseDamage);
    view->Logic().SetSkills({s});
    auto* aura = skills::SkillAuraFx::On(view->gameObject(), &view->Logic());
    auto* marks = skills::SkillEventFx::On(view->gameObject());
    aura->Step(0.016f);
    ASSERT_EQ(aura->Auras().size(), 1u);
    EXPECT_EQ(aura->VisibleParts(), 0) << "built hidden " << static_cast<int>(c.style);
    // RestoreState starts a 30 s activation outright, with no energy to award or spend; the views
    // see it as any other running skill.
    s->RestoreState(0, 30, 30, 0, &ship, &frame, &energy);
    aura->Step(0.016f);
    EXPECT_EQ(aura->VisibleParts(), c.at_start) << static_cast<int>(c.style);
    // The burst is counted apart from the aura's parts, so styles that show 0 parts at the start,
    // such as Scan and Magic, still have their 22 particles.
    const int burst = marks->LiveParticles();
    EXPECT_EQ(burst, c.style == SkillAuraStyle::None ? 0 : 22) << "the activation burst, none for no aura";
    // 75 steps of 0.016 s make the 1.2 s that the later counts refer to.
    for (int i = 0; i < 75; ++i) aura->Step(0.016f);
    EXPECT_GE(aura->VisibleParts(), c.min_later) << static_cast<int>(c.style);
    EXPECT_LE(aura->VisibleParts(), c.max_later) << static_cast<int>(c.style);
    s->CancelActive();
    aura->Step(0.016f);
    EXPECT_EQ(aura->VisibleParts(), 0) << "nothing once the skill ends " << static_cast<int>(c.style);
    Destroy(view->gameObject());
  }
  skills::ActiveSkills::ClearActive();
}

// With several skills the auras share one ship, so each takes a lane from its place in the list
// and a radius that widens with the lane. The test then follows the flare from one aura to the
// others and the removal of a skill while others run.
TEST_F(SkillViewsTest, AurasStackByLaneFlareWithTheOverrideAndGoWithTheirSkill) {
  auto* view = GameObject::Create("Ship")->AddComponent<run::ShipView>();
  std::vector<std::shared_ptr<ShipSkill>> list;
  for (SkillKind k : {SkillKind::BaseDamage, SkillKind::MoveSpeed, SkillKind::IncomeMultiplier,
                      SkillKind::SpecialBlockAmp, SkillKind::SystemicOverride})
    list.push_back(Make(k));
  view->Logic().SetSkills(list);
  auto* aura = skills::SkillAuraFx::On(view->gameObject(), &view->Logic());
  aura->Step(0.016f);
  ASSERT_EQ(aura->Auras().size(), 5u);
  // Lane 0 adds nothing to the configured radius. Lane 4 adds 0.3, as lane 3 would, so a long list
  // of skills does not push the rings ever farther from the hull.
  const float base = skills::SkillFxConfig::ResolveOrDefault(nullptr, SkillKind::BaseDamage).Radius;
  EXPECT_NEAR(aura->AuraOf(list[0].get())->Radius(), base, 1e-5f);
  EXPECT_NEAR(aura->AuraOf(list[4].get())->Radius(),
              skills::SkillFxConfig::ResolveOrDefault(nullptr, SkillKind::SystemicOverride).Radius + 0.3f, 1e-5f)
      << "the lane offset stops at three steps";
  for (int i : {0, 1}) list[static_cast<std::size_t>(i)]->RestoreState(0, 30, 30, 0, &ship, &frame, &energy);
  // 30 steps of 0.016 s, about half a second, let the flash of their own activation run out, so a
  // later flash can come from nothing but the skill started after it.
  for (int i = 0; i < 30; ++i) aura->Step(0.016f);
  EXPECT_EQ(aura->AuraOf(list[0].get())->Clock().FlashLevel(), 0);
  list[2]->RestoreState(0, 30, 30, 0, &ship, &frame, &energy);
  aura->Step(0.016f);
  EXPECT_EQ(aura->AuraOf(list[0].get())->Clock().FlashLevel(), 0) << "another skill flares only its own aura";
  list[4]->RestoreState(0, 30, 30, 0, &ship, &frame, &energy);
  aura->Step(0.016f);
  // Aura 2 is included though it started a single frame before: the flash level is back at its
  // peak of 1, not added to what was left.
  for (int i : {0, 1, 2})
    EXPECT_EQ(aura->AuraOf(list[static_cast<std::size_t>(i)].get())->Clock().FlashLevel(), 1)
        << "the override flares every other aura in its frame " << i;

  auto* marks = skills::SkillEventFx::On(view->gameObject());
  // Nearly a second passes so that the activation bursts do not hide a new one in the particle
  // count.
  for (int i = 0; i < 60; ++i) aura->Step(0.016f);  // the bursts die away
  const int before = marks->LiveParticles();
  const std::size_t shown_before = aura->Auras().size();
  // The new list alone removes nothing; the aura compares its skills with the ship's on the next
  // Step, and the first skill's aura goes there.
  view->Logic().SetSkills({list[1], list[2], list[3], list[4]});
  aura->Step(0.016f);
  EXPECT_EQ(aura->Auras().size(), shown_before - 1);
  EXPECT_EQ(aura->AuraOf(list[0].get()), nullptr) << "a removed skill's aura goes in the next late frame";
  EXPECT_LE(marks->LiveParticles(), before) << "without an inward burst";
  // The skill is now first in the list but stays in lane 1. Lanes are not dealt out again, so the
  // remaining auras do not jump to new radii.
  EXPECT_EQ(aura->AuraOf(list[1].get())->Lane(), 1) << "a kept skill keeps its aura and lane";
  Destroy(view->gameObject());
  skills::ActiveSkills::ClearActive();
}

// The orbit places its dashes again when their number changes, and it remembers the last number to
// know when. Hiding must clear that memory, or an aura shown again could keep the old layout.
TEST_F(SkillViewsTest, OrbitLaysItsDashesOutAgainWhenShownAgain) {
  auto fx = std::make_shared<skills::SkillFxConfig>();
  fx->PopulateDefaults();
  // Sets the style on all entries, so the test need not know which of them belongs to the stacking
  // skill.
  for (auto& e : fx->Entries) e.Style = SkillAuraStyle::Orbit;
  skills::SkillFxConfig::Current = fx;
  auto* view = GameObject::Create("Ship")->AddComponent<run::ShipView>();
  std::shared_ptr<ShipSkill> s = Make(SkillKind::StackingDamage);
  auto* st = static_cast<skills::StackingDamageSkill*>(s.get());
  view->Logic().SetSkills({s});
  auto* aura = skills::SkillAuraFx::On(view->gameObject(), &view->Logic());
  s->RestoreState(0, 30, 30, 0, &ship, &frame, &energy);
  // The dashes number 3 plus one for each completed stack. At a threshold of 25, 0 blocks give 3,
  // 25 give 4 and 50 give 5.
  st->BlockThreshold = 25;
  st->BlocksMinedThisActivation = 0;
  aura->Step(0.1f);
  // The pointer is kept through the hiding and showing below: the aura is hidden and reused, not
  // rebuilt.
  const skills::SkillAura* a = aura->AuraOf(s.get());
  EXPECT_EQ(a->MoteCount(), 3);
  st->BlocksMinedThisActivation = 25;
  aura->Step(0.1f);
  EXPECT_EQ(a->MoteCount(), 4) << "one more dash per completed stack";
  EXPECT_EQ(aura->VisibleParts(), 4);
  // Two steps of 0.1 s have passed, so 45 * 0.2 = 9 degrees; adding a dash does not set the spin
  // back.
  EXPECT_NEAR(a->SpinDeg(), 9, 1e-4f) << "45 degrees a second";
  s->CancelActive();
  aura->Step(0.1f);
  EXPECT_EQ(a->MoteCount(), -1) << "hidden: the layout is forgotten";
  s->RestoreState(0, 30, 30, 0, &ship, &frame, &energy);
  st->BlocksMinedThisActivation = 50;
  aura->Step(0.1f);
  EXPECT_EQ(a->MoteCount(), 5);
  Destroy(view->gameObject());
  skills::ActiveSkills::ClearActive();
}

// Two equipped kinds fill slots 0 and 1, and the other four stay empty. An empty slot and a filled
// one share the same button but act differently, which the count of openings tells apart.
TEST_F(SkillViewsTest, BarShowsKindsAndItsEmptySlotsOpenTheSkillsScreen) {
  Own({SkillKind::MoveSpeed, SkillKind::BaseDamage});
  // A slot of -1 asks for the first free one, so the order of these calls decides that move speed
  // is in slot 0.
  PlayerData::TryEquipSkill(SkillKind::MoveSpeed, -1);
  PlayerData::TryEquipSkill(SkillKind::BaseDamage, -1);
  skills::SkillBarUI* bar = skills::BuildSkillBar(canvas->transform(), 0);
  int opened = 0;
  bar->Init([&] { ++opened; });
  ASSERT_EQ(bar->Slots.size(), 6u);
  EXPECT_TRUE(bar->Unlocked()) << "no onboarding in this scene: revealed";
  EXPECT_EQ(bar->Slots[0].Cost->text(), "\xE2\x80\x94") << "no run: no runtime skill to price";
  EXPECT_FALSE(bar->Slots[0].Empty->activeSelf());
  EXPECT_TRUE(bar->Slots[2].Empty->activeSelf());
  bar->Slots[5].Button->Press();
  EXPECT_EQ(opened, 1);
  bar->Slots[0].Button->Press();
  EXPECT_EQ(opened, 1) << "a filled slot fires (nothing without a run) instead";
  skills::SkillBarUI::SkillsRevealed = [] { return false; };
  // The bar asks the hook again in each late frame, so it can hide after it was built and needs no
  // event for it.
  bar->LateUpdate();
  EXPECT_FALSE(bar->Content->activeSelf()) << "hidden until skills are revealed";
  // The hook is static: left returning false, it would hide the bar in later tests.
  skills::SkillBarUI::SkillsRevealed = nullptr;
}

// On a landscape screen the skill popup stands in two columns at a readable size, instead of
// shrinking its tall panel's text below the minimum; portrait keeps the tall panel.
TEST_F(SkillViewsTest, SkillPopupStandsInTwoColumnsWhenLandscape) {
  // One owned kind is enough, as owned cards come first and card 0 is then the one that opens a
  // popup.
  Own({SkillKind::CapitalYield});
  for (const test_support::ScreenShape shape : {test_support::ScreenShape{1280, 720}, test_support::ScreenShape{720, 1280}}) {
    Input::SetScreenSize(shape.width, shape.height);
    skills::SkillsPage* page = Page();
    page->Cards[0].Button->Press();
    skills::SkillPopup* popup = OpenPopup(page);
    ASSERT_NE(popup, nullptr);
    // One second of frames, so that the measurements are taken from a popup that has finished
    // opening and laying itself out.
    FixedStepDriver{1.0 / 30.0}.RunFrames(30);
    const std::string at = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    EXPECT_EQ(popup->wide(), shape.width > shape.height) << at;
    EXPECT_GE(test_support::SmallestTextSize(popup->gameObject(), canvas->transform()), 20.f) << at;
    EXPECT_TRUE(test_support::OnScreen(ui::RectTransform::On(popup->PanelRoot->gameObject()), shape)) << at;
    // The popup hangs from the canvas, so destroying the page leaves it standing, and the next
    // pass would find the old popup first. The frame that follows lets both deferred destructions
    // take place.
    Destroy(page->gameObject());
    Destroy(popup->gameObject());
    FixedStepDriver{1.0 / 30.0}.RunFrames(1);
  }
}

// The page between the HUD's bars on each phone shape: every slot, the first row of cards and the
// actions show whole inside the page's panel without overlapping, landscape included (where the
// slots stand beside the cards).
TEST_F(SkillViewsTest, PageShowsItsSlotsCardsAndActionsWholeOnEveryShape) {
  // All boxes are taken in world space, so widgets under different parents can be compared
  // directly.
  auto box = [](const Component* c) { return test_support::WorldBox(c); };
  using test_support::Apart, test_support::Inside;
  for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
    Input::SetScreenSize(shape.width, shape.height);
    skills::SkillsPage* page = Page();
    // A few frames pass before measuring, because the layout settles while frames run and not
    // inside Build.
    FixedStepDriver{1.0 / 30.0}.RunFrames(3);
    const std::string at = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    const bool landscape = shape.width > shape.height;
    EXPECT_EQ(page->landscape(), landscape) << at;
    const Rect body = box(ui::RectTransform::On(page->transform()->Find("Body")->gameObject()));
    const Rect list = box(page->ScrollRect.get());
    const Rect actions = box(page->ActionsRect.get());
    EXPECT_TRUE(Inside(actions, body)) << "the actions, " << at;
    EXPECT_TRUE(Inside(list, body)) << "the list, " << at;
    EXPECT_TRUE(Apart(actions, list)) << at;
    for (std::size_t i = 0; i < page->Slots.size(); ++i) {
      const Rect slot = box(page->Slots[i].Plate.get());
      // Half a unit of slack allows for rounding in the scaling, while a slot clearly smaller than
      // 56 still fails.
      EXPECT_GE(slot.width, 56 - 0.5f) << "slot " << i << ", " << at;
      EXPECT_TRUE(Inside(slot, body)) << "slot " << i << ", " << at;
      EXPECT_TRUE(Apart(slot, actions)) << "slot " << i << ", " << at;
      // In landscape the slots have a column of their own and must not touch the list. In portrait
      // they belong to the list's area, above the cards, so there the opposite is required.
      if (landscape) EXPECT_TRUE(Apart(slot, list)) << "slot " << i << " beside the cards, " << at;
      else EXPECT_TRUE(Inside(slot, list)) << "slot " << i << " over the cards, " << at;
    }
    // The first row of cards (those level with the first) shows whole in the list.
    const float first_top = box(page->Cards[0].Plate.get()).yMax();
    // The number of columns depends on the shape, so the row is found by height: cards whose top
    // is within half a unit of the first card's top belong to it. Later rows may be cut off by the
    // scroll view and are not checked.
    int in_first_row = 0;
    for (const auto& card : page->Cards) {
      const Rect c = box(card.Plate.get());
      if (std::abs(c.yMax() - first_top) > 0.5f) continue;
      ++in_first_row;
      EXPECT_TRUE(Inside(c, list)) << "a card of the first row, " << at;
    }
    EXPECT_GE(in_first_row, 3) << at;
    // A card's lines stand clear of one another: icon, name, rarity and the copies bar at its foot.
    for (const auto& card : page->Cards) {
      const Rect plate = box(card.Plate.get());
      // The copies bar is measured by the fill's parent, since the fill itself changes width with
      // the number of copies and would say little about the room the bar takes.
      const Rect parts[] = {box(card.Icon.get()), box(card.Name.get()), box(card.Rarity.get()),
                            box(ui::RectTransform::On(card.CopiesFill->transform()->parent()->gameObject()))};
      for (std::size_t i = 0; i < std::size(parts); ++i) {
        EXPECT_TRUE(Inside(parts[i], plate)) << "part " << i << " of a card, " << at;
        // Starting at i + 1 tests each pair once: four parts make six pairs.
        for (std::size_t j = i + 1; j < std::size(parts); ++j)
          EXPECT_TRUE(Apart(parts[i], parts[j])) << "parts " << i << " and " << j << " of a card, " << at;
      }
    }
    EXPECT_GE(test_support::SmallestTextSize(page->gameObject(), canvas->transform()), 20.f) << at;
    Destroy(page->gameObject());
    FixedStepDriver{1.0 / 30.0}.RunFrames(1);
  }
}

// Every skill's name stands on one line inside its card (the names have no room to wrap), and the slots inside the panel, on each
// shape, both between the HUD's bars and in the short room of the Items tab's sub-tab (a landscape
// page under the sub-tab buttons), where the wide layout has the least height.
TEST_F(SkillViewsTest, CardNamesAndSlotsStandWholeOnEveryShapeAndInAShortRoom) {
  // With all kinds owned, the names of all of them are put to the test and not just a few short
  // ones.
  for (std::int32_t k = 0; k < kSkillKindCount; ++k) Own({static_cast<SkillKind>(k)});
  auto box = [](const Component* c) { return test_support::WorldBox(c); };
  constexpr float kSubTabRoom = 312;  // 0: the page as built, between the bars
  for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
    for (const float room : {0.0f, kSubTabRoom}) {
      if (room > 0 && shape.width <= shape.height) continue;  // a portrait sub-tab is tall
      Input::SetScreenSize(shape.width, shape.height);
      skills::SkillsPage* page = Page();
      if (room > 0) {
        // The inset component fits the page between the HUD's bars; left on, it could undo the
        // size set by hand below.
        if (auto* fit = page->GetComponent<gameui::PageInsetFit>()) fit->setEnabled(false);
        auto* r = ui::RectTransform::On(page->gameObject());
        // The anchors stretch the page across its parent and hold it at mid-height. A size delta
        // of -48 then means 48 narrower than the parent, 24 on each side, while the height is the
        // room itself, as both vertical anchors are equal.
        r->setAnchors({0, 0.5f}, {1, 0.5f});
        r->setSizeDelta({-48, room});
        r->setAnchoredPosition({0, 0});
      }
      FixedStepDriver{1.0 / 30.0}.RunFrames(3);
      const std::string at = test_support::Name(shape) + (room > 0 ? " in the short room" : "");
      const Rect body = box(ui::RectTransform::On(page->transform()->Find("Body")->gameObject()));
      for (std::size_t i = 0; i < page->Slots.size(); ++i)
        EXPECT_TRUE(test_support::Inside(box(page->Slots[i].Plate.get()), body)) << "slot " << i << ", " << at;
      for (const auto& card : page->Cards) {
        ui::Label* name = card.Name.get();
        // Cards without a visible name have no layout to measure.
        if (!name || !name->gameObject()->activeInHierarchy()) continue;
        // Inside the card with a little of its edge to spare.
        const float width = ui::RectTransform::On(card.Plate->gameObject())->rect().width - 4;
        // Reads the lines as laid out, after any shrinking, so the test sees the size the player
        // gets and not the size asked for.
        const ui::TextLayout& t = name->CurrentLayout();
        // Stops here on an empty layout, as the first line is read below.
        ASSERT_FALSE(t.lines.empty()) << name->text() << ", " << at;
        EXPECT_EQ(t.lines.size(), 1u) << name->text() << ", " << at;
        EXPECT_LE(t.lines[0].width, width) << name->text() << " in a card of " << width + 4 << ", " << at;
      }
      Destroy(page->gameObject());
      FixedStepDriver{1.0 / 30.0}.RunFrames(1);
    }
  }
}

// With no place to break, the text has to be made smaller until it fits. The three strings go into
// the same label one after another, so the fit must also be worked out afresh for each text.
TEST_F(SkillViewsTest, ALongCompoundNameShrinksOnOneLineInsideItsCard) {
  // One word with no break in it ("Einkommensmultiplikator") is the widest a card name gets.
  Own({SkillKind::MoveSpeed});
  Input::SetScreenSize(720, 1280);
  skills::SkillsPage* page = Page();
  FixedStepDriver{1.0 / 30.0}.RunFrames(3);
  ASSERT_FALSE(page->Cards.empty());
  const auto& card = page->Cards[0];
  ui::Label* name = card.Name.get();
  ASSERT_NE(name, nullptr);
  for (const char* text : {"Einkommensmultiplikator", "Systemüberbrückung", "\u30b7\u30b9\u30c6\u30e0\u30aa\u30fc\u30d0\u30fc\u30e9\u30a4\u30c9"}) {
    Loc::SetText(*name, text);
    // The layout is read after a frame, when the label has taken up the new text.
    FixedStepDriver{1.0 / 30.0}.RunFrames(1);
    const float width = ui::RectTransform::On(card.Plate->gameObject())->rect().width - 4;
    const ui::TextLayout& t = name->CurrentLayout();
    ASSERT_FALSE(t.lines.empty()) << text;
    EXPECT_EQ(t.lines.size(), 1u) << text;
    EXPECT_LE(t.lines[0].width, width) << text << " in a card of " << width + 4;
  }
}

// Follows a skill from its card to a slot and back, both times through the popup, then raises the
// rarity of another. Each step checks the player's data as well as the widgets, since the page is
// expected to follow the data and not its own buttons.
TEST_F(SkillViewsTest, PageEquipsAndTakesOffThroughTheSkillPopup) {
  Own({SkillKind::CapitalYield, SkillKind::MoveSpeed, SkillKind::MoveSpeed});
  skills::SkillsPage* page = Page();
  ASSERT_EQ(page->Cards.size(), 9u);
  EXPECT_EQ(page->Cards[0].Name->text(), Loc::SkillName(SkillKind::MoveSpeed)) << "more copies first";
  EXPECT_EQ(page->Cards[0].Copies->text(), "2/2");
  // Two kinds are owned and owned cards come first, so card 2 is the first without a copy.
  EXPECT_FALSE(page->Cards[2].Button->interactable()) << "an unowned card";
  page->Cards[1].Button->Press();
  skills::SkillPopup* popup = OpenPopup(page);
  ASSERT_NE(popup, nullptr) << "a card opens its skill's popup";
  EXPECT_EQ(popup->Kind, SkillKind::CapitalYield);
  EXPECT_EQ(popup->EquipButtonText->text(), Loc::Get("Popups.Skill.Equip"));
  popup->EquipButton->Press();
  EXPECT_EQ(PlayerData::GetEquippedSkillAt(0), SkillKind::CapitalYield);
  // The popup stays open after equipping and its button turns round, so a second press would take
  // the skill off again.
  EXPECT_EQ(popup->EquipButtonText->text(), Loc::Get("Popups.Skill.Unequip"));
  EXPECT_TRUE(page->Cards[1].Equipped->activeSelf()) << "the page redraws on the equip";
  popup->CloseButton->Press();
  page->Slots[0].Button->Press();
  // The popup is looked up anew, as the one closed before need not be the one now shown.
  popup = OpenPopup(page);
  ASSERT_NE(popup, nullptr) << "a filled slot opens its skill's popup";
  popup->EquipButton->Press();
  EXPECT_FALSE(PlayerData::IsSkillEquipped(SkillKind::CapitalYield));
  EXPECT_TRUE(page->HasNotification()) << "Move Speed can rise";
  // Two copies are what Common needs to become Rare, so the first press spends both. The second
  // press has nothing left to raise and must say so instead of doing nothing.
  page->UpgradeButton->Press();
  EXPECT_EQ(PlayerData::GetSkillState(SkillKind::MoveSpeed).Rarity, Rarity::Rare);
  page->UpgradeButton->Press();
  EXPECT_EQ(warnings, std::vector<std::string>{Loc::Get("Messages.NothingToUpgrade")});
}

// The rows are built from a skill made at the given rarity, so they match what the skill does in a
// run. Common gives the level 0 figures: x1.50, 60 s and 100 energy for base damage. Texts are
// compared through Loc, which keeps the test independent of the language in use.
TEST_F(SkillViewsTest, StatRowsReadTheKindBuiltAtItsRarity) {
  using skills::SkillStatDisplay;
  const struct {
    SkillKind kind;
    Rarity rarity;
    std::vector<std::pair<const char*, std::string>> rows;
  } cases[] = {
      {SkillKind::SystemicOverride, Rarity::Epic,
       {{"UI.SkillStat.CostReduction", "19%"}, {"UI.SkillStat.DurationBonus", "+" + SkillStatDisplay::Secs(14)},
        {"UI.SkillStat.ActiveDuration", SkillStatDisplay::Secs(150)}, {"UI.SkillStat.UseCost", Loc::Get("UI.SkillStat.EnergyCost", "230")}}},
      {SkillKind::BaseDamage, Rarity::Common,
       {{"UI.SkillStat.DamageMultiplier", "x1.50"}, {"UI.SkillStat.ActiveDuration", SkillStatDisplay::Secs(60)},
        {"UI.SkillStat.UseCost", Loc::Get("UI.SkillStat.EnergyCost", "100")}}},
      {SkillKind::StackingDamage, Rarity::Rare,
       {{"UI.SkillStat.DamagePerStack", "+0.6%"}, {"UI.SkillStat.DamageCap", "+125%"},
        {"UI.SkillStat.ActiveDuration", SkillStatDisplay::Secs(100)}, {"UI.SkillStat.UseCost", Loc::Get("UI.SkillStat.EnergyCost", "140")}}},
      {SkillKind::SpecialBlockGen, Rarity::Legendary,
       {{"UI.SkillStat.ConversionCount", "6"}, {"UI.SkillStat.ActiveDuration", SkillStatDisplay::Secs(60)},
        {"UI.SkillStat.UseCost", Loc::Get("UI.SkillStat.EnergyCost", "370")}}},
  };
  for (const auto& c : cases) {
    const auto rows = SkillStatDisplay::BuildRows(c.kind, c.rarity);
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(rows.size(), c.rows.size()) << static_cast<int>(c.kind);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].Header, Loc::Get(c.rows[i].first)) << static_cast<int>(c.kind) << " row " << i;
      EXPECT_EQ(rows[i].Value, c.rows[i].second) << static_cast<int>(c.kind) << " row " << i;
    }
  }
  // The format depends on the kind of figure: multipliers keep two decimals, percentages drop a
  // decimal that is zero, and seconds are rounded to whole numbers.
  EXPECT_EQ(SkillStatDisplay::Mult(1.5f), "x1.50");
  EXPECT_EQ(SkillStatDisplay::Pct(0.5f), "0.5%");
  EXPECT_EQ(SkillStatDisplay::Pct(15), "15%");
  EXPECT_EQ(SkillStatDisplay::Secs(14.5f), SkillStatDisplay::Secs(14)) << "ties to even";
  EXPECT_EQ(SkillStatDisplay::Secs(15.5f), SkillStatDisplay::Secs(16));
  // The rows come from the current loadout configuration, so without one the result is an empty
  // list and not a crash.
  skills::SkillLoadoutConfig::Current.reset();
  EXPECT_TRUE(SkillStatDisplay::BuildRows(SkillKind::BaseDamage, Rarity::Common).empty()) << "no configuration, no rows";
}

// Shows the two forms of the copies text: progress toward the next rarity, and a fixed word once
// there is no further one.
TEST_F(SkillViewsTest, CardCountsShowCopiesTowardTheNextRarityAndMaxAtTheTop) {
  SkillKind k;
  bool n;
  // 15 copies reach Legendary (2 + 5 + 8), 7 more wait toward 12; 27 reach Ultimate.
  for (int i = 0; i < 22; ++i) PlayerData::TryGrantSkill(SkillKind::RevenueProc, k, n);
  // Three more than the 27 that reach Ultimate, so that copies left over at the top are shown to
  // be ignored by the text.
  for (int i = 0; i < 27 + 3; ++i) PlayerData::TryGrantSkill(SkillKind::MoveSpeed, k, n);
  // One call takes each skill through as many rarities as its copies allow. For 22 copies that is
  // 2, 5 and 8, which leaves 7 of the 12 needed next.
  PlayerData::UpgradeAllSkills();
  ASSERT_EQ(PlayerData::GetSkillState(SkillKind::RevenueProc).Rarity, Rarity::Legendary);
  ASSERT_EQ(PlayerData::GetSkillState(SkillKind::MoveSpeed).Rarity, Rarity::Ultimate);
  skills::SkillsPage* page = Page();
  EXPECT_EQ(page->CardKind(0), SkillKind::MoveSpeed);
  EXPECT_EQ(page->Cards[0].Copies->text(), Loc::Get("Common.Max"));
  EXPECT_EQ(page->Cards[1].Copies->text(), "7/12");
}

// Tapping an empty slot starts a mode in which the next card tapped is equipped. The test enters
// it with nothing owned, with a pick to make and with a cancel, and checks which buttons respond
// in each state.
TEST_F(SkillViewsTest, AnEmptySlotPicksTheNextCardAndSkipsEquippedOnes) {
  skills::SkillsPage* page = Page();
  page->Slots[0].Button->Press();
  EXPECT_FALSE(page->InSlotPickMode()) << "nothing owned";
  EXPECT_EQ(warnings, std::vector<std::string>{Loc::Get("Messages.NoSkills")});
  Own({SkillKind::BaseDamage, SkillKind::IncomeMultiplier});
  PlayerData::TryEquipSkill(SkillKind::BaseDamage, -1);
  page->Slots[3].Button->Press();
  ASSERT_TRUE(page->InSlotPickMode());
  EXPECT_TRUE(page->ModeRoot->activeSelf());
  // Both kinds have one copy, so the test looks up which came first instead of relying on the
  // order of equals; the other card is then at 1 - base.
  const std::size_t base = page->CardKind(0) == SkillKind::BaseDamage ? 0 : 1;
  EXPECT_FALSE(page->Cards[base].Button->interactable()) << "an equipped card cannot be picked";
  EXPECT_TRUE(page->Cards[1 - base].Button->interactable());
  page->Slots[0].Button->Press();
  EXPECT_EQ(OpenPopup(page), nullptr) << "slots are ignored while picking";
  page->Cards[1 - base].Button->Press();
  EXPECT_FALSE(page->InSlotPickMode());
  // Slot 3 was tapped but slot 1 is filled: the tap starts the pick, and the skill goes to the
  // first free place, which follows base damage in slot 0.
  EXPECT_EQ(PlayerData::GetEquippedSkillAt(1), SkillKind::IncomeMultiplier) << "the next free slot";
  // Advance feeds the page's animations directly. At 0.09 s the bump is at its peak, 6 % larger,
  // and at 0.19 s it is over and the scale is back to exactly 1.
  page->Advance(0.09f);
  EXPECT_NEAR(page->SlotScale(1), 1.06f, 1e-3) << "the filled slot bumps";
  page->Advance(0.1f);
  EXPECT_FLOAT_EQ(page->SlotScale(1), 1.0f);
  page->Slots[4].Button->Press();
  ASSERT_TRUE(page->InSlotPickMode());
  page->ModeCancelButton->Press();
  EXPECT_FALSE(page->InSlotPickMode());
  EXPECT_TRUE(page->Cards[base].Button->interactable()) << "cards are tappable again";
}

// With no free slot left, equipping a seventh skill needs the player to choose which one to give
// up. The popup closes and the page waits for a slot, but a skill that is running in the run
// cannot be the one to go, whichever way it is tried.
TEST_F(SkillViewsTest, EquippingWithSixEquippedReplacesTheSlotTappedButNeverARunningSkill) {
  Own({SkillKind::BaseDamage, SkillKind::StackingDamage, SkillKind::MoveSpeed, SkillKind::RevenueProc,
       SkillKind::SystemicOverride, SkillKind::IncomeMultiplier, SkillKind::CapitalYield});
  for (SkillKind kind : {SkillKind::BaseDamage, SkillKind::StackingDamage, SkillKind::MoveSpeed, SkillKind::RevenueProc,
                         SkillKind::SystemicOverride, SkillKind::IncomeMultiplier})
    ASSERT_TRUE(PlayerData::TryEquipSkill(kind, -1));
  skills::SkillsPage* page = Page();
  // The search is certain to end, since the kind was granted above and so has a card.
  std::size_t card = 0;
  while (page->CardKind(card) != SkillKind::CapitalYield) ++card;
  page->Cards[card].Button->Press();
  skills::SkillPopup* popup = OpenPopup(page);
  ASSERT_NE(popup, nullptr);
  popup->EquipButton->Press();
  EXPECT_TRUE(page->InReplaceMode()) << "six equipped: the popup hands over to replace mode";
  EXPECT_EQ(page->PendingReplaceKind(), SkillKind::CapitalYield);
  EXPECT_TRUE(popup->hidden());
  EXPECT_TRUE(page->Slots[2].Highlight->activeSelf());
  // The base damage skill runs in the run: its slot is refused and the mode stays.
  auto running = Make(SkillKind::BaseDamage);
  // This skill is not handed to the page. The refusal works because a restored skill enters the
  // registry of running skills, where its kind can be found.
  running->RestoreState(0, 30, 30, 0, &ship, &frame, &energy);
  page->Slots[0].Button->Press();
  EXPECT_TRUE(page->InReplaceMode());
  EXPECT_EQ(PlayerData::GetEquippedSkillAt(0), SkillKind::BaseDamage);
  EXPECT_EQ(warnings, std::vector<std::string>{Loc::Get("Messages.SkillActive")});
  // Move speed was equipped third and so holds slot 2. It is idle, so the same tap that was
  // refused before now replaces it and ends the mode.
  page->Slots[2].Button->Press();
  EXPECT_FALSE(page->InReplaceMode());
  EXPECT_EQ(PlayerData::GetEquippedSkillAt(2), SkillKind::CapitalYield);
  EXPECT_FALSE(PlayerData::IsSkillEquipped(SkillKind::MoveSpeed));
  EXPECT_FALSE(page->Slots[2].Highlight->activeSelf());
  // Taking a running skill off from its popup is refused too.
  page->Slots[0].Button->Press();
  popup = OpenPopup(page);
  ASSERT_NE(popup, nullptr);
  popup->EquipButton->Press();
  EXPECT_TRUE(PlayerData::IsSkillEquipped(SkillKind::BaseDamage));
  EXPECT_EQ(warnings.size(), 2u);
}

// Equipping the best set would replace the whole selection. If that drops a running skill, the
// whole change is refused, not carried out in part, which the count of 1 shows.
TEST_F(SkillViewsTest, EquipBestNeverDropsARunningSkill) {
  SkillKind k;
  bool n;
  Own({SkillKind::BaseDamage});
  for (SkillKind kind : {SkillKind::StackingDamage, SkillKind::MoveSpeed, SkillKind::RevenueProc, SkillKind::SystemicOverride,
                         SkillKind::IncomeMultiplier, SkillKind::CapitalYield})
    for (int i = 0; i < 3; ++i) PlayerData::TryGrantSkill(kind, k, n);
  // Six kinds have three copies, of which two raise them to Rare. Base damage has a single copy
  // and stays Common, so it is seventh of seven and falls out of the best six.
  PlayerData::UpgradeAllSkills();
  PlayerData::TryEquipSkill(SkillKind::BaseDamage, -1);
  skills::SkillsPage* page = Page();
  auto running = Make(SkillKind::BaseDamage);
  running->RestoreState(0, 30, 30, 0, &ship, &frame, &energy);
  page->EquipBestButton->Press();
  EXPECT_EQ(PlayerData::EquippedSkillCount(), 1) << "the running Common skill is not among the best six";
  EXPECT_EQ(warnings, std::vector<std::string>{Loc::Get("Messages.SkillActive")});
  // With the skill no longer running, the same press goes through and base damage is dropped.
  skills::ActiveSkills::ClearActive();
  page->EquipBestButton->Press();
  EXPECT_TRUE(PlayerData::IsCurrentEquipBest());
  EXPECT_FALSE(PlayerData::IsSkillEquipped(SkillKind::BaseDamage));
}

// Takes the roll button through free, too dear and affordable. The hooks stand in for the quests,
// the onboarding and the claim panel, and the counters show which of them each tap reached.
TEST_F(SkillViewsTest, TheFirstRollIsFreeAndLaterRollsPayOnlyForACopy) {
  bool free = true;
  int used = 0, bought = 0;
  std::vector<SkillKind> claimed;
  skills::SkillsViewHooks::IsFreeRollAvailable = [&] { return free; };
  // Using the free roll ends its availability, as the real owner of the flag would; the page asks
  // again and goes on to show the price.
  skills::SkillsViewHooks::FreeRollUsed = [&] { free = false, ++used; };
  skills::SkillsViewHooks::SkillBought = [&] { ++bought; };
  skills::SkillsViewHooks::ShowClaim = [&](SkillKind kind) { claimed.push_back(kind); };
  std::vector<std::string> shorts;
  skills::SkillsViewHooks::CurrencyShort = [&](const std::string& currency, const std::string& sink,
                                               std::int64_t cost, std::int64_t balance) {
    shorts.push_back(currency + " " + sink + " " + std::to_string(cost) + " " + std::to_string(balance));
  };
  PlayerData::SkillBuyGemCost = 100;
  PlayerData::AwardGems(99, "test");
  skills::SkillsPage* page = Page();
  EXPECT_EQ(page->RollText->text(), Loc::Get("UI.Skills.BuySkillFree"));
  EXPECT_TRUE(page->RollButton->interactable());
  page->OnBuyShortTap();
  EXPECT_TRUE(shorts.empty()) << "no shortfall while the roll is free";
  page->RollButton->Press();
  EXPECT_EQ(PlayerData::GetSkillState(SkillKind::MoveSpeed).Count, 1) << "the free roll's kind";
  EXPECT_EQ(PlayerData::Gems(), 99);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(bought, 1) << "a free roll counts for the quests";
  EXPECT_EQ(claimed, std::vector<SkillKind>{SkillKind::MoveSpeed});
  // The free roll took no gems, so the balance is still one short of the price.
  EXPECT_FALSE(page->RollButton->interactable()) << "99 gems for a roll of 100";
  page->RollButton->onDisabledTap.Emit();
  EXPECT_EQ(shorts, std::vector<std::string>{"gem skill_roll 100 99"}) << "the tap on the disabled roll";
  EXPECT_EQ(claimed.size(), 1u) << "and grants nothing";
  // Calls the purchase itself, past the disabled button, to show that it checks the gems on its
  // own: it warns, takes nothing and grants nothing.
  page->OnBuyClicked();
  EXPECT_EQ(warnings, std::vector<std::string>{Loc::Get("Messages.NotEnoughGems")});
  EXPECT_EQ(PlayerData::Gems(), 99);
  EXPECT_EQ(claimed.size(), 1u);
  PlayerData::AwardGems(1, "test");
  EXPECT_TRUE(page->RollButton->interactable()) << "the button follows the gems";
  page->RollButton->Press();
  EXPECT_EQ(PlayerData::Gems(), 0);
  ASSERT_EQ(claimed.size(), 2u);
  EXPECT_EQ(bought, 2);
  std::int32_t copies = 0;
  // The paid roll is random and may give the same kind again, so the test adds up copies and does
  // not count kinds.
  for (const SkillState& s : PlayerData::AllSkillStates()) copies += s.Count;
  EXPECT_EQ(copies, 2) << "one copy per roll";
  PlayerData::AwardGems(100, "test");
  page->OnBuyShortTap();
  EXPECT_EQ(shorts.size(), 1u) << "enough gems: no shortfall";
}

// Each card starts its fade a little after the one before. At 0.25 s the first is fully shown
// while the ninth is still on its way, and by 0.55 s the ninth has arrived too.
TEST_F(SkillViewsTest, CardsFadeInOneAfterAnotherWhenThePageOpens) {
  Own({SkillKind::BaseDamage});
  skills::SkillsPage* page = Page();
  page->OnPageShown();
  EXPECT_FLOAT_EQ(page->CardAlpha(0), 0);
  page->Advance(0.25f);
  EXPECT_FLOAT_EQ(page->CardAlpha(0), 1);
  EXPECT_LT(page->CardAlpha(8), 1) << "the last card starts 8 staggers later";
  page->Advance(0.3f);
  EXPECT_FLOAT_EQ(page->CardAlpha(8), 1);
}

// The panel types the name and holds back its button until the text is done; a tap on the
// background jumps to the finished state. From there the claim button closes it.
TEST_F(SkillViewsTest, TheClaimPanelTypesTheRolledSkillAndSkipsToTheButton) {
  Own({SkillKind::SpecialBlockAmp});
  skills::SkillClaimUI* claim = skills::BuildSkillClaimUI(canvas->transform());
  claim->Open(SkillKind::SpecialBlockAmp);
  EXPECT_TRUE(claim->gameObject()->activeSelf());
  EXPECT_EQ(claim->NameText->text(), Loc::SkillName(SkillKind::SpecialBlockAmp).substr(0, 1));
  EXPECT_FALSE(claim->ClaimButton->gameObject()->activeSelf());
  EXPECT_EQ(widgets::TutorialUI::OverlayCount(), 1) << "pointers hide behind the reveal";
  claim->BackgroundButton->Press();
  EXPECT_EQ(claim->NameText->text(), Loc::SkillName(SkillKind::SpecialBlockAmp));
  EXPECT_EQ(claim->DescriptionText->text(), Loc::SkillDescription(SkillKind::SpecialBlockAmp));
  EXPECT_TRUE(claim->ClaimButton->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(claim->SkillCanvasGroup->alpha(), 1);
  claim->ClaimButton->Press();
  EXPECT_FALSE(claim->gameObject()->activeSelf());
  // Opening and closing must balance: an overlay left in the count would keep the tutorial's
  // pointers hidden.
  EXPECT_EQ(widgets::TutorialUI::OverlayCount(), 0);
}
// The indicators belong to the ship's object and follow it from step to step. Three skills cover
// the three cases: running with an indicator, running without one, and idle with one.
TEST_F(SkillViewsTest, IndicatorsShowTheRunningSkillsValuesBesideTheShip) {
  GameObject* hull = GameObject::Create("Ship");
  hull->transform()->setPosition({3, -2, 0});
  // A turned hull shows whether the label takes on the ship's rotation, in its own angle or in the
  // place where it stands.
  hull->transform()->setRotationZ(70);
  auto* view = skills::SkillIndicatorView::On(hull, &ship);
  std::shared_ptr<skills::Skill> income = Make(SkillKind::IncomeMultiplier);
  std::shared_ptr<skills::Skill> damage = Make(SkillKind::BaseDamage);
  std::shared_ptr<skills::Skill> speed = Make(SkillKind::MoveSpeed);
  // A round multiplier gives a text that is known in advance and has no decimals. The cast to a
  // reference throws if the kind is built as some other type.
  dynamic_cast<skills::MultiplierSkill&>(*income).Multiplier = 2;
  ship.SetSkills({income, damage, speed});
  view->Step(1.0f / 60);
  EXPECT_EQ(view->VisibleLabels(), 0) << "nothing while no skill runs";
  income->RestoreState(0, 30, 30, 0, &ship, &frame, &energy);
  speed->RestoreState(0, 30, 30, 0, &ship, &frame, &energy);
  for (int i = 0; i < 30; ++i) view->Step(1.0f / 60);
  EXPECT_EQ(view->VisibleLabels(), 1) << "speed has no indicator; damage is idle";
  const ui::WorldLabel* label = view->LabelOf(income.get());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "x2 CR");
  EXPECT_TRUE(label->enabled());
  const Vec3 at = label->transform()->position();
  // The offset is -0.9 across and 1.0 up from the ship in world axes. Had it turned with the
  // hull's 70 degrees, both coordinates would be off.
  EXPECT_NEAR(at.x, 3 - 0.9f, 1e-4f) << "at the anchor beside the ship";
  EXPECT_NEAR(at.y, -2 + 1.0f, 1e-4f);
  EXPECT_NEAR(label->transform()->rotationZ(), 0, 1e-3f) << "upright whatever the ship's heading";
  income->CancelActive();
  view->Step(1.0f / 60);
  EXPECT_EQ(view->VisibleLabels(), 0);
  EXPECT_FALSE(label->enabled());
  // The labels go with the ship's object (a rebuild makes a new ship).
  Ref<const ui::WorldLabel> kept(label);
  // DestroyImmediate takes effect before the next line, so the weak reference can be checked
  // without running a frame.
  DestroyImmediate(hull);
  EXPECT_FALSE(kept) << "gone with the ship";
}

// The marks listen to the static events of the running skills, so the test raises those events
// directly and needs no running skill or grid.
TEST_F(SkillViewsTest, ProcAndConversionEventsLeaveTheirMarks) {
  GameObject* hull = GameObject::Create("Ship");
  hull->transform()->setPosition({1, 1, 0});
  auto* fx = skills::SkillEventFx::On(hull);
  skills::ActiveSkills::RevenueProc.Emit({4, 4}, 10);
  EXPECT_EQ(fx->LiveParticles(), skills::SkillEventFx::kProcPop) << "a gold pop at the block";
  skills::ActiveSkills::SpecialBlockConverted.Emit({2, 2}, BlockKind::Gold);
  // No time has passed between the two events, so the first pop is still alive and the counts add
  // up.
  EXPECT_EQ(fx->LiveParticles(), skills::SkillEventFx::kProcPop + skills::SkillEventFx::kConvertPop);

  // A cast straight above the ship bends along x (the side of an upward line); a zero travel time
  // still lasts 0.05 s; it flies from the ship to the target.
  skills::ActiveSkills::SpecialConvertCast.Emit({1, 5}, 0);
  ASSERT_EQ(fx->Casts().size(), 1u);
  // A copy, because the list it comes from changes as the casts are ticked.
  const auto cast = fx->Casts()[0];
  EXPECT_FLOAT_EQ(cast.duration, 0.05f);
  // The path is a curve from (1, 1) to (1, 5), and its control point lies at mid-height, y = 3. It
  // is pushed sideways by 0.18 to 0.38 of the length of 4, which is 0.72 to 1.52, to either side;
  // hence the absolute value.
  EXPECT_FLOAT_EQ(cast.ctrl.y, 3);
  EXPECT_GE(std::fabs(cast.ctrl.x - 1), 4 * 0.18f - 1e-4f);
  EXPECT_LE(std::fabs(cast.ctrl.x - 1), 4 * 0.38f + 1e-4f);
  fx->TickCasts(0.03f);
  ASSERT_EQ(fx->Casts().size(), 1u);
  // 0.03 + 0.03 = 0.06 s passes the duration of 0.05, so the cast is removed in this step.
  fx->TickCasts(0.03f);
  EXPECT_TRUE(fx->Casts().empty()) << "the cast ends as it arrives";
  // A cast whose time is fully used: its head is on the target at (2, 0), with no pull left from
  // the control point at (1, 1).
  skills::SkillEventFx::Cast c{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, 1, 1};
  EXPECT_FLOAT_EQ(c.Head().x, 2);
  EXPECT_FLOAT_EQ(c.Head().y, 0);

  // The run's reset drops proc listeners; the marks of a torn-down ship go with it.
  DestroyImmediate(hull);
  // Raised after the hull is gone: the marks must have disconnected as they were destroyed, or
  // these calls would run on freed objects.
  skills::ActiveSkills::RevenueProc.Emit({4, 4}, 10);
  skills::ActiveSkills::SpecialConvertCast.Emit({1, 5}, 1);
}

}  // namespace
}  // namespace orv::test
