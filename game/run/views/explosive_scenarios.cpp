// The run's special blocks on screen: energy, gold and explosive cells around the ship, a
// detonation every 1.3 s blasting holes into them, with the floating texts and the credit pop-ups
// of the payments.
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/core/scenario.h"
#include "game/run/fx/credit_popup_spawner.h"
#include "game/run/views/planet_mining_setup.h"

namespace orv {

namespace {

// Blasts a fresh explosive cell near the ship every so often, so a frame taken at any moment shows
// holes, bursts and the texts of a recent payment in flight.
class BlastLoop final : public Component {
 public:
  run::MiningGrid* grid = nullptr;
  void Update() override {
    if (!grid) return;
    clock_ += Time::deltaTime();
    if (clock_ < next_) return;
    next_ += kPeriod;
    const int c = grid->Size() / 2;
    // A walk around the ship; cells already gone are skipped for the next spot.
    static constexpr int kSpots[][2] = {{-6, 5}, {6, -4}, {-3, -7}, {7, 6}, {-8, -1}, {2, 8}, {8, -8}, {-7, 8}};
    for (int tries = 0; tries < 8; ++tries) {
      const auto& s = kSpots[spot_++ % 8];
      const int x = c + s[0], y = c + s[1];
      if (!grid->IsSolid(x, y)) continue;
      grid->MutateKind(x, y, BlockKind::Explosive);
      grid->ForceDestroy(x, y);
      return;
    }
  }

 private:
  static constexpr float kPeriod = 1.3f;
  float clock_ = 0, next_ = 0.2f;
  int spot_ = 0;
};

void ShowSpecialBlocks() {
  run::PlanetMiningSetup::PlanetBuilt.Connect([](run::PlanetRenderer* planet) {
    run::MiningGrid* g = planet->Grid();
    if (!g) return;
    const int c = g->Size() / 2;
    for (int y = c - 10; y <= c + 10; ++y)
      for (int x = c - 10; x <= c + 10; ++x) {
        if (!g->IsSolid(x, y)) continue;
        const int h = (x * 7 + y * 13) % 9;
        if (h == 0) g->MutateKind(x, y, BlockKind::Energy);
        else if (h == 4) g->MutateKind(x, y, BlockKind::Gold);
        // (x + y) % 3 == 0 never meets h == 7, which left the sector without explosive cells.
        else if (h == 7 && (x + y) % 3 == 1) g->MutateKind(x, y, BlockKind::Explosive);
      }
    planet->gameObject()->AddComponent<BlastLoop>()->grid = g;
    // The credit pop-ups on a HUD canvas of their own, made once and bound to every build.
    static Ref<run::CreditPopupSpawner> spawner;
    if (!spawner) {
      GameObject* hud = ui::CreateUiObject("RunPopups");
      hud->AddComponent<ui::Canvas>();
      spawner = ui::CreateUiObject("Popups", hud->transform())->AddComponent<run::CreditPopupSpawner>();
      auto* rt = spawner->GetComponent<ui::RectTransform>();
      rt->setAnchors({0, 0}, {1, 1});
      rt->setSizeDelta({0, 0});
    }
    if (auto* d = run::PlanetMiningSetup::Instance) spawner->Bind(&planet->Frame(), d->Rewards());
  });
  run::PlanetMiningSetup::TuneShip = [](run::ShipView& view) {
    // The ship hovers over the planet's middle, where the special blocks are.
    view.SetState({0, 0}, {0, 1});
  };
  SceneManager::LoadScene("GameplayScene");
}
}  // namespace

ORV_SCENARIO(RunSpecialBlocks, "run-special-blocks",
             "a sector with explosive, energy and gold blocks around the ship, blasts every 1.3 s and their credit texts") {
  ShowSpecialBlocks();
}

ORV_SCENARIO(RunSpecialBlocksArabic, "run-special-blocks-ar",
             "the special blocks sector in Arabic: the blasts' floating texts shaped right to left") {
  ctx.prefs.SetString("loc_language", "ar");
  ShowSpecialBlocks();
}

}  // namespace orv
