#include "game/ui/widgets/widget_showcase.h"

#include <memory>
#include <string>

#include "engine/anim/pool.h"
#include "engine/core/time.h"
#include "engine/platform/format.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/safe_area_fitter.h"
#include "game/localization/localization.h"
#include "game/ui/widgets/flying_icon_animator.h"
#include "game/ui/widgets/pointers.h"

namespace orv::widgets {

namespace kit = ui::kit;

namespace {

std::string Number(std::int64_t v) { return fmt::Format(v, "N0"); }

constexpr float kTopBarHeight = 112;

// The wallets' bar along the top: credits on the left, gems on the right.
struct TopBar {
  Ref<ui::Label> gems;
  Ref<RectTransform> gem_readout;
};

TopBar BuildTopBar(ui::Canvas* canvas, std::int64_t gems) {
  const kit::Theme& th = kit::Theme::Current();
  auto bar = kit::Panel(canvas, "TopBar").Dock(RectTransform::Edge::Top, kTopBarHeight, 0);
  auto credits = kit::Row(bar, th.spacing.xs).Anchor({0, 0.5f}).Pos(th.spacing.m, 0).Size(300, 72);
  kit::Icon(credits, kIconCredits, 52).Preferred(52, 52);
  kit::Label(credits, "1.25M", kit::TextStyle::Number).Color(th.palette.credits).Align(ui::HAlign::Left).Preferred(220, 60);
  auto gem_row = kit::Row(bar, th.spacing.xs).Anchor({1, 0.5f}).Pos(-th.spacing.m, 0).Size(260, 72);
  gem_row.Align(ui::Alignment::MiddleRight);
  auto gem_label = kit::Label(gem_row, Number(gems), kit::TextStyle::Number)
                       .Color(th.palette.gems)
                       .Align(ui::HAlign::Right)
                       .Preferred(180, 60);
  auto icon = kit::Icon(gem_row, kIconGem, 52).Preferred(52, 52);
  return {gem_label.label(), icon.rect()};
}

// Replays the scene's motion on a timer and keeps the gem readout in step with the fly.
class ShowcaseDriver final : public Component {
 public:
  std::function<void()> replay;
  std::function<void()> on_destroy;
  float every = 2;
  void OnDestroy() override {
    if (on_destroy) on_destroy();
  }
  void Update() override {
    clock_ -= Time::unscaledDeltaTime();
    if (clock_ > 0) return;
    clock_ += every;
    if (replay) replay();
  }

 private:
  float clock_ = 0;
};

// The HUD's gem readout as the fly sees it: the held amount is kept off the number and counted in
// as the icons land.
struct GemReadout {
  Ref<ui::Label> label;
  Ref<RectTransform> icon;
  std::int64_t shown = 0, held = 0;
  GemFlyHud hud;
  void Install() {
    hud.gem_text = [this] { return label.get(); };
    hud.gem_icon_world_pos = [this] {
      Vec3 c[4];
      if (RectTransform* r = icon.get()) r->GetWorldCorners(c);
      return Vec3{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, 0};
    };
    hud.hold_gems = [this](std::int64_t a) { held += a; };
    hud.release_gems = [this](std::int64_t a) {
      held -= a;
      shown += a;
      if (ui::Label* l = label.get()) {
        l->setText(Number(shown));
        kit::Punch(l->transform());
      }
    };
    GemFlyHud::Installed = &hud;
  }
};

ui::Canvas* MakeScreen() {
  kit::InstallIconSheet();
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud, "Showcase");
  kit::Box(canvas, kit::Theme::Current().palette.backdrop, "Space").Fill().Raycast(false);
  return canvas;
}

}  // namespace

Showcase BuildRewardFlyShowcase(float every) {
  const kit::Theme& th = kit::Theme::Current();
  Showcase s;
  s.canvas = MakeScreen();
  TopBar bar = BuildTopBar(s.canvas, 250);
  auto panel = kit::Panel(s.canvas, "Reward").Size(560, 400).Pos(0, -40);
  auto col = kit::Column(panel, th.spacing.s).Fill(ui::Padding{32, 32, 32, 32});
  col.Align(ui::Alignment::UpperCenter).ControlSize(true, false).Expand(true, false);
  kit::Label(col, Loc::Get("UI.Widgets.RewardTitle"), kit::TextStyle::Title).Align(ui::HAlign::Center).Preferred(-1, 60);
  kit::Label(col, Loc::Get("UI.Widgets.RewardBody"), kit::TextStyle::Muted).Align(ui::HAlign::Center).Wrap().Preferred(-1, 80);
  auto amount = kit::Row(col, th.spacing.xs).Preferred(-1, 96);
  amount.Align(ui::Alignment::MiddleCenter);
  kit::Icon(amount, kIconGem, 80).Preferred(80, 80);
  kit::Label(amount, "+" + Number(1000), kit::TextStyle::Number).FontSize(56).Color(th.palette.gems).Preferred(200, 80);
  kit::Button(col, Loc::Get("Common.Claim"), kit::Accent::Success).Preferred(-1, th.spacing.button_height);
  s.reward = panel.rect();
  s.gem_readout = bar.gem_readout;

  auto readout = std::make_shared<GemReadout>();
  readout->label = bar.gems;
  readout->icon = bar.gem_readout;
  readout->shown = 250;
  readout->Install();
  static RewardFlyFxConfig shipped;
  shipped = LoadRewardFlyConfig(Loc::AssetDir());
  GemFlyFx::InstalledConfig = &shipped;
  auto* driver = s.canvas->gameObject()->AddComponent<ShowcaseDriver>();
  driver->every = every;
  Ref<RectTransform> from = s.reward;
  driver->on_destroy = [readout] {
    if (GemFlyHud::Installed == &readout->hud) GemFlyHud::Installed = nullptr;
  };
  driver->replay = [readout, from] {
    // Each round starts from the same wallet, so the readout reads the same on every replay.
    readout->shown = 250;
    readout->held = 0;
    if (ui::Label* l = readout->label.get()) l->setText(Number(250));
    // The bar's row may not have been laid out yet on the first frame; the target is read now.
    ui::Canvas::ForceUpdateCanvases();
    GemFlyFx::PlayFrom(from.get(), 1000);
  };
  GemFlyFx::Prewarm();
  return s;
}

Showcase BuildToastShowcase(float every) {
  const kit::Theme& th = kit::Theme::Current();
  Showcase s;
  s.canvas = MakeScreen();
  BuildTopBar(s.canvas, 1250);

  // The leaderboard: 40 rows through the recycled list.
  // Its top at the same share of the height as on the 720 x 1280 reference (730 of 1280), so the
  // list gets shorter on a landscape screen instead of running off its foot.
  auto panel = kit::Panel(s.canvas, "Leaderboard").Anchors({0.5f, 0}, {0.5f, 730.f / 1280}).Pivot({0.5f, 0}).Size(640, -30).Pos(0, 30);
  kit::Label(panel, Loc::Get("UI.Widgets.LeaderboardTitle"), kit::TextStyle::Title)
      .Anchor({0.5f, 1})
      .Pos(0, -24)
      .Size(560, 60)
      .Align(ui::HAlign::Center);
  auto scroll = kit::ScrollList(panel).Fill(ui::Padding{24, 24, 104, 24});
  auto* list = scroll.object()->AddComponent<VirtualScrollList>();
  list->layout.RowHeight = 84;
  list->layout.Spacing = 10;
  list->layout.RowWidth = 0;
  list->rowTemplate = [] {
    GameObject* row = kit::Card(nullptr, "Row").object();
    kit::Label(row, "", kit::TextStyle::Number).Name("Rank").Anchor({0, 0.5f}).Pos(20, 0).Size(80, 60);
    kit::Label(row, "").Name("Name").Anchor({0, 0.5f}).Pos(110, 0).Size(300, 60);
    kit::Label(row, "", kit::TextStyle::Number).Name("Score").Anchor({1, 0.5f}).Pos(-20, 0).Size(160, 60).Align(ui::HAlign::Right);
    return row;
  };
  list->Init([](RectTransform* row, int i) {
    Transform* t = row->transform();
    const kit::Theme& theme = kit::Theme::Current();
    for (int c = 0; c < t->childCount(); ++c) {
      auto* l = t->GetChild(c)->gameObject()->GetComponent<ui::Label>();
      if (!l) continue;
      const std::string& n = l->gameObject()->name();
      if (n == "Rank") {
        l->setText("#" + std::to_string(i + 1));
        l->setColor(i < 3 ? theme.palette.credits : theme.palette.text_muted);
      } else if (n == "Name") {
        Loc::SetText(*l, Loc::Get("UI.Widgets.LeaderboardPilot", i + 1));
      } else if (n == "Score") {
        l->setText(Number(98'400 - 1'850 * static_cast<std::int64_t>(i)));
      }
    }
  });
  list->SetCount(40);
  s.list = list;

  // Pop-up texts over the list and one message toast, from a pool as the run uses them.
  auto pool = std::make_shared<anim::ObjectPool>(PopupTextTemplate());
  auto toasts = std::make_shared<anim::ObjectPool>(PopupTextTemplate(th.type.body, /*panel=*/true));
  // Toasts and pop-ups keep to the safe area under the bar, each at a share of its height: a
  // fixed offset from the centre that suits a tall screen runs off a short landscape one.
  kit::Element safe = kit::Rect(s.canvas, "SafeArea").Fill();
  safe.object()->AddComponent<ui::SafeAreaFitter>();
  kit::Element under_bar = kit::Rect(safe, "UnderBar").Fill(ui::Padding{0, 0, kTopBarHeight, 0});
  Ref<RectTransform> toast_area(under_bar.rect());
  Ref<ui::Canvas> canvas(s.canvas);
  auto* driver = s.canvas->gameObject()->AddComponent<ShowcaseDriver>();
  driver->every = every;
  driver->replay = [pool, toasts, canvas, toast_area] {
    ui::Canvas* c = canvas.get();
    RectTransform* area = toast_area.get();
    if (!c || !area) return;
    // Placed on the reference screen by their offsets from its centre; the share of the room
    // under the bar keeps them there on a tall screen.
    const Vec2 reference = kit::Theme::Current().reference_resolution;
    auto share = [&](float from_centre) { return (reference.y / 2 + from_centre) / (reference.y - kTopBarHeight); };
    const kit::Theme& theme = kit::Theme::Current();
    const struct {
      float x, y;
      const char* text;
    } pops[] = {{-190, 150, "+1.2K"}, {30, 210, "+860"}, {200, 130, "+3.4K"}};
    for (const auto& p : pops) {
      auto* t = pool->SpawnAs<TextUI>({0, 0, 0}, 0, area->transform());
      if (!t) continue;
      t->pool = pool.get();
      t->SetText(kit::SpriteTag(kIconCredits) + " " + p.text);
      t->SetColor(theme.palette.credits);
      auto* rt = t->GetComponent<RectTransform>();
      rt->setAnchors({0.5f, share(p.y)}, {0.5f, share(p.y)});
      rt->setAnchoredPosition({p.x, 0});
      t->Play();
    }
    auto* toast = toasts->SpawnAs<TextUI>({0, 0, 0}, 0, area->transform());
    if (!toast) return;
    toast->pool = toasts.get();
    toast->Duration = 1.4f;
    toast->RiseDistance = 40;
    toast->SetText(Loc::Get("UI.Widgets.ToastSaved"));
    toast->SetColor(theme.palette.success);
    auto* rt = toast->GetComponent<RectTransform>();
    rt->setAnchors({0.5f, share(400)}, {0.5f, share(400)});
    rt->setSizeDelta({560, 88});
    rt->setAnchoredPosition({0, 0});
    toast->Play();
  };
  return s;
}

}  // namespace orv::widgets
