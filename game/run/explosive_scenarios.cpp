// The run's special blocks on screen: energy, gold and explosive cells around the ship, two
// detonations blasting holes into them, with the floating texts and the credit pop-ups of the
// payments.
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/run/credit_popups.h"
#include "game/run/planet_mining_setup.h"
#include "game/shell/scenario.h"

namespace orv {

namespace {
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
    // Two blasts a few cells from the ship, so holes, bursts and texts show at once.
    for (auto [x, y] : {std::pair{c - 6, c + 5}, std::pair{c + 6, c - 4}}) {
      g->MutateKind(x, y, BlockKind::Explosive);
      g->ForceDestroy(x, y);
    }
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
             "a sector with explosive, energy and gold blocks around the ship, two blasts and their credit texts") {
  ShowSpecialBlocks();
}

ORV_SCENARIO(RunSpecialBlocksArabic, "run-special-blocks-ar",
             "the special blocks sector in Arabic: the blasts' floating texts shaped right to left") {
  ctx.prefs.SetString("loc_language", "ar");
  ShowSpecialBlocks();
}

}  // namespace orv
