/*
 * Builds the two popups of planet completion and decides which of them, if either, a cleared
 * planet shows. A template lambda builds a popup's tree and stores its refs; the input must be in
 * place before Init, which fills in what varies and takes the completion callback. A button close
 * hands that callback to the factory's close, while a hide by another route runs it from OnHide;
 * emptying the stored callback keeps the two from both running it. The ShowPopup hook wraps the
 * run's `closed` in a shared run-once holder and queues the opening.
 */
#include "game/run/screens/planet_completed_popup.h"

#include <cmath>
#include <exception>
#include <memory>

#include "engine/platform/log.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/localization/localization.h"
#include "game/seams/planet_completion_hooks.h"
#include "game/seams/popup_hooks.h"
#include "game/state/player_data.h"

namespace orv::run {
namespace {
namespace kit = ui::kit;

// The panel's column: the chest's card, then the gems and the line under it.
constexpr float kPanelHeight = 760, kGemsY = -430, kDescriptionY = -540;
constexpr float kChestBand = 250;  // the card and its gap, closed up when there is no chest

// A closed chest drawn from boxes: the stand-in until a chest definition brings its sprite.
void DrawChest(kit::Parent parent) {
  // The boxes are placed by anchor fractions with zero size, so they follow the parent: on the 200
  // by 170 chest the body is 160 wide. The lid starts at 0.56, just under the body's top at 0.58,
  // and the band from 0.52 to 0.6 is added after both to cover that seam.
  const kit::Palette& p = kit::Theme::Current().palette;
  const Color wood{0.55f, 0.34f, 0.18f, 1}, lid{0.66f, 0.42f, 0.22f, 1};
  kit::Box(parent, wood, "ChestBody").Anchors({0.1f, 0.05f}, {0.9f, 0.58f}).Pos(0, 0).Size(0, 0);
  kit::Box(parent, lid, "ChestLid").Anchors({0.06f, 0.56f}, {0.94f, 0.86f}).Pos(0, 0).Size(0, 0);
  kit::Box(parent, p.credits, "ChestBand").Anchors({0.06f, 0.52f}, {0.94f, 0.6f}).Pos(0, 0).Size(0, 0);
  kit::Box(parent, p.credits, "ChestClasp").Anchors({0.42f, 0.34f}, {0.58f, 0.66f}).Pos(0, 0).Size(0, 0);
}

// Corners 0 and 2 are diagonal, so their midpoint is the centre wherever the pivot lies: (100, 40)
// and (300, 120) give (200, 80). `rect` must not be null.
Vec2 ScreenCentre(const ui::RectTransform* rect) {
  Vec3 c[4];
  rect->GetWorldCorners(c);
  return ui::WorldToScreenPoint(nullptr, Vec3{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f, 0});
}

}  // namespace

// The work sits in the returned lambda, so the theme is read when a popup is built, not when the
// template is made.
Template PlanetCompletedPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("PlanetCompletedPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<PlanetCompletedPopup>();

    kit::ImageElement panel = kit::Panel(root, "Panel").Size(620, kPanelHeight);
    kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
    title.Dock(ui::RectTransform::Edge::Top, 72, sp.l).Color(th.palette.success).AutoSize();
    kit::KeepClearOfCornerClose(title);
    popup->CloseButton = kit::CornerCloseButton(panel).button();

    // The chest on a raised card, the gems it comes with beneath it.
    kit::ImageElement card = kit::Card(panel, "ChestCard").Anchors({0.5f, 1}, {0.5f, 1}).Size(300, 240).Pos(0, -260);
    kit::ImageElement chest = kit::Box(card, Color{1, 1, 1, 1}, "Chest").Size(200, 170).Pos(0, 0);
    if (ui::Image* img = chest.image()) img->setColor(Color{1, 1, 1, 0});  // no sprite until a definition gives one
    // The boxes become children of the transparent chest image, which lets Init hide them as a
    // group once a sprite arrives.
    DrawChest(chest);
    popup->ChestImage = chest.image();

    kit::Element gems = kit::Rect(panel, "Gems").Anchors({0.5f, 1}, {0.5f, 1}).Size(170, 64).Pos(0, kGemsY);
    kit::Icon(gems, kIconGem, 52).Anchors({0, 0.5f}, {0, 0.5f}).Pos(26, 0);
    kit::LabelElement amount = kit::Label(gems, "", kit::TextStyle::Number).Name("GemAmount");
    // The 52-wide icon is centred at x 26 and ends at 52, so the inset of 64 leaves a gap of 12
    // before the amount.
    amount.Fill(ui::Padding{64, 0, 0, 0}).Align(ui::HAlign::Left).Color(th.palette.gems).FontSize(40);
    popup->GemAmountText = amount.label();

    kit::LabelElement desc = kit::Label(panel, "", kit::TextStyle::Body).Name("Description");
    // The anchors stretch across the panel, so the width is relative to it: the negative value
    // insets the text by sp.l on both sides.
    desc.Anchors({0, 1}, {1, 1}).Pos(0, kDescriptionY).Size(-2 * sp.l, 120).Wrap().Align(ui::HAlign::Center).Color(th.palette.text_muted);
    popup->DescriptionText = desc.label();

    kit::ButtonElement claim = kit::FooterButton(panel, kit::Accent::Success, "Claim");
    popup->ClaimButton = claim.button();
    popup->ClaimButtonText = claim.caption();

    popup->TitleText = title.label();
    if (popup->TitleText) Loc::Set(*popup->TitleText, "Popups.PlanetCompleted.Title");
    if (popup->DescriptionText) Loc::Set(*popup->DescriptionText, "Popups.PlanetCompleted.Description");
    if (popup->ClaimButtonText) Loc::Set(*popup->ClaimButtonText, "Common.Claim");
    return root;
  };
}

// Only stores the input. Init reads both fields, so a call after Init would not change what is
// shown.
void PlanetCompletedPopup::SetInput(const ChestType& type, const std::string& title) {
  ChestTypeShown = type;
  TitleOverride = title;
}

void PlanetCompletedPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  // Re-arms the buttons: left true by an earlier close, the flag would make a claim return at
  // once.
  dismissed_ = false;
  if (PlanetCompletedServices::PlayPlanetComplete) PlanetCompletedServices::PlayPlanetComplete();

  if (ui::Label* gems = GemAmountText.get()) {
    // A count of 5 reads "x5"; at 0 or below the whole row is hidden, so "x0" is not seen.
    const std::int32_t n = PlayerData::GemsPerPlanetComplete;
    Loc::SetText(*gems, "x" + std::to_string(n));
    // The gem icon sits beside the amount: both go with it.
    GameObject* row = gems->transform()->parent() ? gems->transform()->parent()->gameObject() : gems->gameObject();
    row->SetActive(n > 0);
  }
  // Stays empty when the hook is not installed or knows no such chest, and the drawn chest is then
  // kept.
  std::optional<PlanetCompletedServices::ChestLook> def;
  if (PlanetCompletedServices::ChestDefinition) def = PlanetCompletedServices::ChestDefinition(ChestTypeShown);
  // An empty override leaves the title that the template set.
  if (TitleText && !TitleOverride.empty()) Loc::SetText(*TitleText, TitleOverride);
  if (ui::Image* chest = ChestImage.get()) {
    if (def && def->closed) {
      chest->setSprite(def->closed);
      // The image was built with zero alpha, so the sprite would stay invisible without a new
      // colour. An `opening` with zero alpha, its default, counts as unset and gives white, which
      // leaves the sprite untinted.
      chest->setColor(def->opening.a > 0 ? def->opening : Color{1, 1, 1, 1});
      // A real sprite replaces the drawn stand-in.
      for (int i = 0; i < chest->transform()->childCount(); ++i) chest->transform()->GetChild(i)->gameObject()->SetActive(false);
    }
    const bool suppressed = PlanetCompletedServices::PlanetChestSuppressed && PlanetCompletedServices::PlanetChestSuppressed();
    chest->gameObject()->SetActive(!suppressed);
    if (Transform* card = chest->transform()->parent()) card->gameObject()->SetActive(!suppressed);
    // Without the chest its band closes up: the gems and the line sit under the title, with no
    // empty box above them.
    const float lift = suppressed ? kChestBand : 0;
    // Computed from the constants, not from the current layout, so a repeated Init does not shift
    // things twice. Without the chest the panel shrinks from 760 to 510, the gems move from -430
    // to -180 and the description from -540 to -290.
    if (Transform* panel = transform()->Find("Panel"))
      if (auto* r = panel->gameObject()->GetComponent<ui::RectTransform>()) r->setSizeDelta({r->sizeDelta().x, kPanelHeight - lift});
    if (ui::Label* gems = GemAmountText.get())
      if (Transform* row = gems->transform()->parent())
        if (auto* r = row->gameObject()->GetComponent<ui::RectTransform>()) r->setAnchoredPosition({0, kGemsY + lift});
    if (ui::Label* desc = DescriptionText.get())
      if (auto* r = desc->rectTransform()) r->setAnchoredPosition({r->anchoredPosition().x, kDescriptionY + lift});
  }

  if (ClaimButton) {
    kit::Rebind(ClaimButton->onClick, this, [this] { OnClaimButtonClicked(); });
  } else {
    log::Warn(kOwner,
                 "ClaimButton is not assigned; the popup cannot be dismissed unless a button is wired to "
                 "OnClaimButtonClicked.");
  }
  // The corner button takes the claim path too, so closing there still completes the reward.
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { OnClaimButtonClicked(); });
}

// Shared by both buttons and the backdrop. The flag is set before the close is requested, so a
// second tap while the popup is going cannot start another one.
void PlanetCompletedPopup::OnClaimButtonClicked() {
  if (dismissed_) return;
  dismissed_ = true;
  if (PlanetCompletedServices::SetPlanetGemFlyOrigin) {
    // Measured before the close is requested, while the button is still in place; without a claim
    // button the popup's own centre serves.
    const ui::RectTransform* from = ClaimButton ? ClaimButton->gameObject()->GetComponent<ui::RectTransform>()
                                            : gameObject()->GetComponent<ui::RectTransform>();
    if (from) PlanetCompletedServices::SetPlanetGemFlyOrigin(ScreenCentre(from));
  }
  // Taken out first: the close's completion runs it, and the clean-up must not run it again.
  Action done = Callback();
  SetCallback({});
  PopupFactory::CloseActivePopup(true, std::move(done));
}

bool PlanetCompletedPopup::OnDarkImageClicked() {
  if (closeOnClickDark) OnClaimButtonClicked();
  return false;
}

// After a claim the stored callback is already empty and nothing runs here. On another kind of
// close it is still set, and this is where the waiting run gets its completion.
void PlanetCompletedPopup::OnHide() {
  dismissed_ = true;
  Action done = Callback();
  SetCallback({});
  if (done) done();
}

Template PlanetCompletedNoRewardsPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("PlanetCompletedNoRewardsPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<PlanetCompletedNoRewardsPopup>();

    kit::ImageElement panel = kit::Panel(root, "Panel").Size(620, 520);
    kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
    title.Dock(ui::RectTransform::Edge::Top, 72, sp.l).Color(th.palette.success).AutoSize();
    kit::KeepClearOfCornerClose(title);
    kit::Icon(panel, kIconPlanet, 120).Anchors({0.5f, 1}, {0.5f, 1}).Pos(0, -190).Color(th.palette.action);
    kit::LabelElement desc = kit::Label(panel, "", kit::TextStyle::Body).Name("Description");
    desc.Anchors({0, 1}, {1, 1}).Pos(0, -320).Size(-2 * sp.l, 100).Wrap().Align(ui::HAlign::Center).Color(th.palette.text_muted);
    kit::ButtonElement cont = kit::FooterButton(panel, kit::Accent::Action, "Continue");
    // No text is set here: the title needs the planet's number, which is known only once the input
    // has arrived, so Init sets them all.
    popup->TitleText = title.label();
    popup->DescriptionText = desc.label();
    popup->ContinueButton = cont.button();
    popup->ContinueButtonText = cont.caption();
    return root;
  };
}

// `Planet` must be set by SetInput beforehand, or the title names planet 0.
void PlanetCompletedNoRewardsPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  dismissed_ = false;
  if (PlanetCompletedServices::PlayPlanetComplete) PlanetCompletedServices::PlayPlanetComplete();
  if (TitleText) Loc::Set(*TitleText, "Popups.PlanetCompleted.NoRewardsTitle", Planet);
  if (DescriptionText) Loc::Set(*DescriptionText, "Popups.PlanetCompleted.NoRewardsDescription");
  if (ContinueButtonText) Loc::Set(*ContinueButtonText, "Common.Continue");
  if (ContinueButton) kit::Rebind(ContinueButton->onClick, this, [this] { OnContinueClicked(); });
}

// Same order as the reward popup's claim: flag, take the callback out, then close, so that OnHide
// finds nothing left to run.
void PlanetCompletedNoRewardsPopup::OnContinueClicked() {
  if (dismissed_) return;
  dismissed_ = true;
  Action done = Callback();
  SetCallback({});
  PopupFactory::CloseActivePopup(true, std::move(done));
}

bool PlanetCompletedNoRewardsPopup::OnDarkImageClicked() {
  if (closeOnClickDark) OnContinueClicked();
  return false;
}

void PlanetCompletedNoRewardsPopup::OnHide() {
  dismissed_ = true;
  Action done = Callback();
  SetCallback({});
  if (done) done();
}

namespace {
// Not copyable, since a copy would carry a second `closed` and could run it again; holders share
// one instance through a shared_ptr.
struct OnceClosed {
  explicit OnceClosed(PlanetCompletionHooks::Closed f) : closed(std::move(f)) {}
  OnceClosed(const OnceClosed&) = delete;
  OnceClosed& operator=(const OnceClosed&) = delete;
  ~OnceClosed() {
    // Destructors are noexcept by default, so an exception escaping here would end the program; it
    // is logged instead. A direct call of Run lets it through to the caller.
    try {
      Run();
    } catch (const std::exception& e) {
      log::Error(PlanetCompletedPopup::kOwner, std::string("completion failed: ") + e.what());
    } catch (...) {
      log::Error(PlanetCompletedPopup::kOwner, "completion failed");
    }
  }
  void Run() {
    if (!closed) return;
    // Emptied before the call, so a nested Run returns at once and a throwing `closed` is not
    // retried by the destructor. The explicit reset is needed because a moved-from callable need
    // not be empty.
    auto f = std::move(closed);
    closed = {};
    f();
  }
  PlanetCompletionHooks::Closed closed;
};

// The reward popup's own template, handed to the factory by its opener.
gameui::TemplateRef& RewardTemplate() {
  static gameui::TemplateRef t;
  return t;
}
}  // namespace

HookHandle InstallNoRewardsPopup(gameui::GamePopupController& popups) {
  return popups.Install(PlanetCompletedNoRewardsPopup::Kind, PlanetCompletedNoRewardsPopup::MakeTemplate());
}

HookHandle InstallPlanetCompletedPopups(gameui::GamePopupController& popups) {
  popups.InstallKept(PlanetCompletedNoRewardsPopup::Kind, PlanetCompletedNoRewardsPopup::MakeTemplate());
  // A template already set is kept, so installing again does not replace it.
  if (!RewardTemplate().IsSet()) RewardTemplate() = PlanetCompletedPopup::MakeTemplate();
  return PlanetCompletionHooks::ShowPopup.Install([](std::int32_t, std::int32_t planet, bool first_clear,
                                                     PlanetCompletionHooks::Closed closed) {
    // `closed` grants what the run owes: it must run exactly once, also when nothing opens, and
    // also when every holder of it is dropped unrun (the popup destroyed unseen, the queue
    // cleared before it opened): the last one to go runs it.
    auto once = std::make_shared<OnceClosed>(std::move(closed));
    // Copies of `done` share the one holder, so it may be handed to several paths and called on
    // each.
    auto done = [once] { once->Run(); };
    gameui::GamePopupController* p = gameui::GamePopupController::Instance();
    if (!p) return done();
    // True only for a repeated clear in the segment mode with the plain template set. A first
    // clear always goes on to the reward popup.
    const bool plain = !first_clear && PlanetCompletedServices::AdRoasSegmentMode &&
                       PlanetCompletedServices::AdRoasSegmentMode() && p->Find(PlanetCompletedNoRewardsPopup::Kind.id()) && p->Find(PlanetCompletedNoRewardsPopup::Kind.id())->IsSet();
    if (!first_clear && !plain) return done();
    // Queued, not opened at once: after a restart the welcome-back popup may already be waiting
    // or showing, and the two open one after the other.
    Ref<gameui::GamePopupController> popups(p);
    // Runs later from the queue, when the controller may be gone, hence the Ref tested again here.
    auto show = [popups, done, first_clear, planet] {
      if (!popups) return done();
      if (first_clear) {
        popups->OpenKind(RewardTemplate(), gameui::InitOrder::InitFirst, done, false,
                         gameui::HandOver(ChestType::Small, Loc::Get("Popups.PlanetCompleted.NoRewardsTitle", planet)));
      } else if (!popups->Open(PlanetCompletedNoRewardsPopup::Kind, done, false, gameui::HandOver(planet))) {
        done();
      }
    };
    // A refused entry will not open later, so the run is completed now.
    if (!p->EnqueuePopup(show, 0, kPlanetCompletedPriority, std::string(kPlanetCompletedKey))) done();
  });
}

const gameui::PopupKind PlanetCompletedNoRewardsPopup::Kind{"PlanetCompletedNoRewardsPopup", {}};

}  // namespace orv::run
