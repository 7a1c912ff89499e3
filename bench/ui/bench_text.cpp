// Text layout: wrapping a paragraph, auto-size search and a first-time atlas fill.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/font.h"
#include "engine/ui/text_layout.h"

namespace orv::ui {
namespace {

const char* kParagraph =
    "Every broken block pays credits, and credits buy weapons. <color=#F2D24A>Drones</color> mine while "
    "you are away; satellites multiply what they bring back. <sprite=0> 1,250 per second.";

void BM_WrapParagraph(benchmark::State& state) {
  fonts::EnsureSystemFonts();
  // The source is given a plain pointer, so the default font must stay loaded for the whole loop.
  FontGlyphSource src(fonts::Default().get());
  TextSettings s;
  s.font_size = 28;
  for (auto _ : state) {
    auto l = LayoutText(kParagraph, s, TextRect{0, 0, 400, 400}, src, nullptr);
    benchmark::DoNotOptimize(l.quads.data());
  }
}
BENCHMARK(BM_WrapParagraph)->Unit(benchmark::kMicrosecond);

void BM_AutoSizeParagraph(benchmark::State& state) {
  fonts::EnsureSystemFonts();
  FontGlyphSource src(fonts::Default().get());
  TextSettings s;
  s.auto_size = true;
  s.min_size = 10;
  s.max_size = 60;
  for (auto _ : state) {
    // A smaller box than the wrapping case, with sizes from 10 to 60 allowed; the chosen font_size
    // is consumed because it is the result of the search.
    auto l = LayoutText(kParagraph, s, TextRect{0, 0, 300, 120}, src, nullptr);
    benchmark::DoNotOptimize(l.font_size);
  }
}
BENCHMARK(BM_AutoSizeParagraph)->Unit(benchmark::kMicrosecond);

void BM_RasteriseGlyphs(benchmark::State& state) {
  fonts::EnsureSystemFonts();
  const std::string path = fonts::Default()->path();
  for (auto _ : state) {
    // Loading a new font in every iteration keeps glyphs from the previous one out of the
    // measurement; the load itself is timed too.
    auto font = Font::Load("bench", path);
    // Covers 58 code points, 65 to 122, including the six punctuation marks between 'Z' and 'a'.
    for (char32_t c = 'A'; c <= 'z'; ++c) benchmark::DoNotOptimize(font->GetGlyph(c));
  }
}
BENCHMARK(BM_RasteriseGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv::ui
