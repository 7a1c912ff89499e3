/*
 * Builds the full-screen ad once and then mirrors the network's running show onto it. Create lays
 * out the bars and the creative and leaves the root hidden; Update calls Refresh, which shows or
 * hides the root, fits the creative to the room and redraws the countdown, the status and the bar.
 * The view keeps no timer of its own: the time left and the right to close are read from the
 * network, and the two buttons only report back to it.
 */
#include "game/monetisation/views/house_ad_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/icon_sheet.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"

namespace orv::monetisation {

namespace kit = ui::kit;
using E = ui::RectTransform::Edge;

HouseAdView* HouseAdView::Create(ads::HouseAdNetwork* network) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Palette& pal = th.palette;
  const kit::Spacing& sp = th.spacing;
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Popup, "[House Ad]");
  canvas->setSortingOrder(kSortingOrder);
  // The ad has to outlive scene loads, so whoever creates the view also destroys its object, as
  // the ads host does.
  DontDestroyOnLoad(canvas->gameObject());
  auto* view = canvas->gameObject()->AddComponent<HouseAdView>();
  view->Network = network;

  // The ad hangs on a child of the canvas, and only that child is switched off. The component
  // stays on the active canvas object, so its Update keeps running and can notice the next show.
  GameObject* root = ui::CreateUiObject("HouseAd", canvas->transform());
  kit::Element(root).Fill(0);
  view->Root = root;
  // The ad covers the game and takes every tap meant for it.
  auto back = kit::Image(root, SpriteFactory::LinearGradient(4, 256, Color{0.05f, 0.03f, 0.16f, 1}, pal.backdrop),
                         Color::white(), "Backdrop");
  back.Fill(0).Raycast(true);

  // The top bar: the "Sponsored" tag at the left, the countdown that turns into the close button.
  auto top = kit::Rect(root, "TopBar");
  top.Dock(E::Top, 112, sp.m);
  auto sponsored = kit::Label(top, "", kit::TextStyle::Small).Name("Sponsored");
  // The tag takes the left 60% of the bar, which leaves the right end to the close button.
  sponsored.Anchors({0, 0}, {0.6f, 1}).Pivot({0, 0.5f}).Pos(0, 0).Size(0, 0).Align(ui::HAlign::Left).Color(pal.text_muted);
  auto close = kit::Button(top, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Close");
  close.Anchor({1, 0.5f}).Size(104, 104);
  view->CloseButton = close.button();
  view->CloseCaption = close.caption();
  // The cross takes the countdown's place once the ad may close.
  auto cross = kit::Icon(close, kIconClose, 48).Name("Cross");
  cross.Anchor({0.5f, 0.5f});
  view->CloseIcon = cross.object();
  if (auto* b = close.button()) view->Listen(b->onClick, [view] {
      if (view->Network) view->Network->Close();
      // Refreshing at once hides the ad in the same frame as the tap if the network has ended the
      // show.
      view->Refresh();
    });

  // The creative: a ringed planet over (portrait) or beside (landscape) the name, the line and a
  // call to action; scaled down to fit the room between the bars.
  auto area = kit::Rect(root, "CreativeArea");
  // The last two values are the room of the bars: 112 and 120 are the heights docked for the top
  // and bottom bars, each with its margin on both sides. Change them together with those Dock
  // calls.
  area.Fill(ui::Padding{sp.m, sp.m, 112 + 2 * sp.m, 120 + 2 * sp.l});
  auto art = kit::Rect(area, "Creative");
  // No size is set here; Refresh gives the creative its size and scale from the room it finds.
  art.Anchor({0.5f, 0.5f});
  auto visual = kit::Rect(art, "Visual");
  visual.Size(kVisualWidth, kVisualHeight);
  const Vec2 planet_at{0.5f, 0.5f};
  // The looks come at the first show (MakeLooks).
  auto glow = kit::Image(visual, nullptr, Color::white(), "Glow");
  glow.Anchor(planet_at).Size(440, 440);
  auto ring = kit::Image(visual, nullptr, Color::white(), "Ring");
  ring.Anchor(planet_at).Size(440, 130);
  auto planet = kit::Image(visual, nullptr, Color{0.22f, 0.20f, 0.62f, 1}, "Planet");
  planet.Anchor(planet_at).Size(280, 280);
  // Lit from the upper left.
  auto light = kit::Image(planet, nullptr, Color::white(), "Light");
  light.Anchor({0.38f, 0.62f}).Size(220, 220);
  view->GlowImage = glow.image();
  view->RingImage = ring.image();
  view->PlanetImage = planet.image();
  view->LightImage = light.image();
  auto copy = kit::Rect(art, "Copy");
  copy.Size(kCopyWidth, kCopyHeight);
  auto title = kit::Label(copy, "", kit::TextStyle::Title).Name("Title");
  // In the 350 high copy block the title is centred at 304.5 and spans 268.5 to 340.5, while the
  // headline is centred at 201.25 and spans 151.25 to 251.25. That leaves about 17 between them,
  // and the button below has to stay under 151.
  title.Anchors({0, 0.87f}, {1, 0.87f}).Pivot({0.5f, 0.5f}).Pos(0, 0).Size(0, 72).Align(ui::HAlign::Center).FontSize(64);
  title.Color(pal.credits);
  auto headline = kit::Label(copy, "", kit::TextStyle::Body).Name("Headline");
  headline.Anchors({0, 0.575f}, {1, 0.575f}).Pivot({0.5f, 0.5f}).Pos(0, 0).Size(0, 100).Wrap().Align(ui::HAlign::Center);
  auto cta = kit::Button(copy, "", kit::Accent::Credits).Name("CallToAction");
  cta.Anchor({0.5f, 0}).Pos(0, 0).Size(360, sp.button_height);
  view->Visual = visual.rect();
  view->Copy = copy.rect();
  view->Area = area.rect();
  view->Creative = art.rect();
  view->CallToAction = cta.button();
  // A click is only passed to the network; the ad stays up for as long as the show runs.
  if (auto* b = cta.button()) view->Listen(b->onClick, [view] {
      if (view->Network) view->Network->Click();
    });

  // The bottom: what the countdown is for, and the bar that fills as it runs.
  auto bottom = kit::Rect(root, "Bottom");
  bottom.Dock(E::Bottom, 120, sp.l);
  auto status = kit::Label(bottom, "", kit::TextStyle::Body).Name("Status");
  status.Dock(E::Top, 48, 0).Align(ui::HAlign::Center);
  auto track = kit::Box(bottom, pal.raised, "Track");
  track.Dock(E::Bottom, 16, 8);
  auto fill = kit::Box(track, pal.action, "Fill");
  fill.Fill(0).FillAmount(0);

  view->SponsoredText = sponsored.label();
  view->TitleText = title.label();
  view->HeadlineText = headline.label();
  view->StatusText = status.label();
  view->ProgressFill = fill.image();
  // These four texts do not depend on the show, so they are set once; the status line is chosen in
  // Refresh.
  if (auto* l = sponsored.label()) Loc::Set(*l, "Popups.HouseAd.Sponsored");
  if (auto* l = title.label()) Loc::Set(*l, "Popups.HouseAd.Title");
  if (auto* l = headline.label()) Loc::Set(*l, "Popups.HouseAd.Headline");
  if (ui::Label* c = cta.caption()) Loc::Set(*c, "Popups.HouseAd.CallToAction");
  root->SetActive(false);
  // A show that is already running when the view is created appears straight away instead of on
  // the next Update.
  view->Refresh();
  return view;
}

void HouseAdView::Update() { Refresh(); }

void HouseAdView::MakeLooks() {
  if (looks_made_) return;
  looks_made_ = true;
  if (GlowImage) GlowImage->setSprite(SpriteFactory::Glow(256, Color{0.45f, 0.35f, 1.0f, 0.55f}));
  if (RingImage) RingImage->setSprite(SpriteFactory::Ring(256, 10, Color{1.0f, 0.85f, 0.30f, 0.9f}));
  if (PlanetImage) PlanetImage->setSprite(SpriteFactory::Circle(256));
  if (LightImage) LightImage->setSprite(SpriteFactory::Glow(256, Color{0.55f, 0.85f, 1.0f, 0.9f}));
}

void HouseAdView::Refresh() {
  // Mixing the optional with nullopt makes the conditional yield a temporary, which the reference
  // keeps alive. So show is a copy that stays valid through the call, and past the empty check
  // below Network cannot be null.
  const auto& show = Network ? Network->Current() : std::nullopt;
  if (!Root) return;
  if (!show) {
    // The root is switched off only on the change from shown to hidden, so idle frames end here
    // with almost no work.
    if (shown_) Root->SetActive(false);
    shown_ = false;
    return;
  }
  if (!shown_) {
    // The sprites are set before the root is switched on, so the first visible frame already has
    // them.
    MakeLooks();
    Root->SetActive(true);
  }
  shown_ = true;
  if (Area && Creative && Visual && Copy) {
    const Rect room = Area->rect();
    // Beside each other the two blocks need 1200 x 440, stacked they need 640 x 790. A 900 x 500
    // room is wider than 650, so it goes side by side at scale min(0.75, 1.14) = 0.75; a 600 x 632
    // room is stacked at min(0.94, 0.8) = 0.8.
    const bool side_by_side = room.width > room.height * 1.3f;
    const Vec2 size = side_by_side ? Vec2{kVisualWidth + kCopyWidth, std::max(kVisualHeight, kCopyHeight)}
                                   : Vec2{std::max(kVisualWidth, kCopyWidth), kVisualHeight + kCopyHeight};
    Creative->setSizeDelta(size);
    // Anchor and pivot are the same point, so each block sits flush against its edge of the
    // creative. The creative is exactly as long as both blocks together, so they meet without
    // overlapping.
    auto place = [](ui::RectTransform* r, Vec2 point) {
      r->setAnchors(point, point);
      r->setPivot(point);
      r->setAnchoredPosition({0, 0});
    };
    place(Visual.get(), side_by_side ? Vec2{0, 0.5f} : Vec2{0.5f, 1});
    place(Copy.get(), side_by_side ? Vec2{1, 0.5f} : Vec2{0.5f, 0});
    // The upper bound keeps the creative from growing past its design size, and the lower one
    // keeps the scale above zero while the room has no size yet.
    const float scale = std::clamp(std::min(room.width / size.x, room.height / size.y), 0.1f, 1.0f);
    Creative->transform()->setLocalScale({scale, scale, 1});
  }
  const double left = Network->SecondsLeft();
  // Rounded up, the count shows 5 at 4.2 s and still 1 at 0.3 s, so a 0 is not shown before the ad
  // is done.
  const int whole = static_cast<int>(std::ceil(left));
  const bool rewarded = show->format == ads::AdFormat::Rewarded;
  const bool done = left <= 0;
  if (CloseButton) CloseButton->setInteractable(Network->CanClose());
  // The cross replaces the number when the time is up, or from the start if the network lets ads
  // close early; the status line and the bar go on following the countdown in that case.
  const bool closable = done || Network->closable_early;
  if (CloseCaption) CloseCaption->setText(closable ? "" : std::to_string(whole));
  if (CloseIcon && CloseIcon->activeSelf() != closable) CloseIcon->SetActive(closable);
  if (StatusText) {
    if (done)
      Loc::Set(*StatusText, rewarded ? "Popups.HouseAd.RewardEarned" : "Popups.HouseAd.CanClose");
    else
      Loc::Set(*StatusText, rewarded ? "Popups.HouseAd.RewardIn" : "Popups.HouseAd.EndsIn", std::to_string(whole));
  }
  // The check avoids dividing by zero for a show without a countdown. With 5 s in all and 2 s left
  // the bar stands at 1 - 2 / 5 = 0.6.
  if (ProgressFill && show->countdown > 0)
    ProgressFill->setFillAmount(static_cast<float>(1.0 - left / show->countdown));
}

}  // namespace orv::monetisation
