// Text lookups and preparation: every label write of a screen goes through them.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/localization/loc_arabic.h"
#include "game/localization/localization.h"

namespace orv {
namespace {

// The benchmarks of Loc call this before their loops, which keeps the set-up out of the measured
// time. The asset folder and the culture are set first, so that EnsureLoaded runs with both in
// place.
void LoadShippedEnglish() {
  log::SetEnabled(false);
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
  Loc::ForceInvariantCulture();
  Loc::EnsureLoaded();
}

void BM_Get(benchmark::State& state) {
  LoadShippedEnglish();
  for (auto _ : state) benchmark::DoNotOptimize(Loc::Get("Popups.NoConnection.Description"));
}
BENCHMARK(BM_Get);

void BM_GetWithArgument(benchmark::State& state) {
  LoadShippedEnglish();
  for (auto _ : state) benchmark::DoNotOptimize(Loc::Get("Common.Level", 42));
}
BENCHMARK(BM_GetWithArgument);

void BM_WeaponName(benchmark::State& state) {
  LoadShippedEnglish();
  for (auto _ : state) benchmark::DoNotOptimize(Loc::WeaponName(AttackKind::ChainArc));
}
BENCHMARK(BM_WeaponName);

void BM_Duration(benchmark::State& state) {
  LoadShippedEnglish();
  // Read as seconds, 93784 is 1 day, 2 hours, 3 minutes and 4 seconds (86400 + 7200 + 180 + 4), so
  // no unit is zero.
  for (auto _ : state) benchmark::DoNotOptimize(Loc::Duration(93784, 3, true));
}
BENCHMARK(BM_Duration);

void BM_LoadTables(benchmark::State& state) {
  LoadShippedEnglish();
  for (auto _ : state) {
    // The last two steps of LoadShippedEnglish again, this time inside the timed loop; the first
    // load, the folder and the preference store stay outside it.
    Loc::ForceInvariantCulture();
    Loc::EnsureLoaded();
  }
}
BENCHMARK(BM_LoadTables);

void BM_ArabicPrepare(benchmark::State& state) {
  // A typical popup body: Arabic words, a number, a Latin name and a colour tag.
  const std::string text = "لقد حصلت على <color=#FFD84D>١٬٢٥٠</color> رصيد من Orvantis (المستوى 12)";
  for (auto _ : state) benchmark::DoNotOptimize(LocArabic::Prepare(text));
}
BENCHMARK(BM_ArabicPrepare);

}  // namespace
}  // namespace orv
