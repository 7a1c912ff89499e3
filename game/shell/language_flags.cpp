// The flags of the language list, drawn by code: simple stylised banners (stripes, a cross, a
// disc, a crescent, a diamond) in rounded corners, 96 x 64 pixels. Real art replaces them here.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/sprite_factory.h"
#include "engine/render/texture.h"
#include "game/shell/language_select_popup.h"

namespace orv {
namespace {

constexpr int kW = 96, kH = 64;
constexpr float kCorner = 8;

// A colour at each point of the flag, (0, 0) its bottom-left and (1, 1) its top-right.
using Paint = std::function<Color(float x, float y)>;

Color Hex(std::uint32_t rgb) {
  return Color(static_cast<float>((rgb >> 16) & 0xff) / 255.f, static_cast<float>((rgb >> 8) & 0xff) / 255.f,
               static_cast<float>(rgb & 0xff) / 255.f, 1);
}

Paint Horizontal(std::vector<std::pair<float, Color>> bands) {  // (share of the height, colour), top first
  return [bands](float, float y) {
    float total = 0;
    for (const auto& b : bands) total += b.first;
    float top = 1;
    for (const auto& b : bands) {
      top -= b.first / total;
      if (y >= top) return b.second;
    }
    return bands.back().second;
  };
}

Paint Vertical(Color a, Color b, Color c) {
  return [=](float x, float) { return x < 1.f / 3 ? a : x < 2.f / 3 ? b : c; };
}

bool InDisc(float x, float y, float cx, float cy, float r) {
  const float dx = (x - cx) * kW / kH, dy = y - cy;  // round on the flag, not in its unit square
  return dx * dx + dy * dy <= r * r;
}

SpritePtr Render(const std::string& code, const Paint& paint) {
  auto tex = Texture2D::Create(kW, kH, false);
  tex->name = "flag." + code;
  tex->SetWrapMode(WrapMode::Clamp);
  tex->SetFilterMode(FilterMode::Bilinear);
  std::vector<Color32> px(static_cast<std::size_t>(kW) * kH);
  constexpr int kSub = 3;  // 3 x 3 samples a pixel smooth the edges of discs and diagonals
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const float fx = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSub;
          const float fy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSub;
          // Rounded corners.
          const float qx = std::max({kCorner - fx, fx - (kW - kCorner), 0.f});
          const float qy = std::max({kCorner - fy, fy - (kH - kCorner), 0.f});
          if (qx * qx + qy * qy > kCorner * kCorner) continue;
          const Color c = paint(fx / kW, fy / kH);
          r += c.r;
          g += c.g;
          b += c.b;
          a += 1;
        }
      }
      const float n = kSub * kSub;
      // Straight alpha: the colour of the covered samples, the coverage as alpha.
      px[static_cast<std::size_t>(y) * kW + x] =
          a > 0 ? Color32::FromColor(Color(r / a, g / a, b / a, a / n)) : Color32{0, 0, 0, 0};
    }
  }
  tex->SetPixels32(px);
  tex->Apply(false, false);
  SpritePtr sprite = Sprite::Create(tex, Rect(0, 0, kW, kH), {0.5f, 0.5f}, SpriteFactory::PixelsPerUnit());
  sprite->name = tex->name;
  return sprite;
}

}  // namespace

std::vector<LanguageSelectPopup::LanguageFlag> LanguageFlags() {
  static const std::vector<LanguageSelectPopup::LanguageFlag> flags = [] {
    const Color white = Hex(0xf4f6fa), red = Hex(0xd83a3a), blue = Hex(0x2d4fa8), green = Hex(0x1f8f4e),
                yellow = Hex(0xf4c430), black = Hex(0x222222), sky = Hex(0x3b7dd8);
    std::vector<std::pair<std::string, Paint>> paints = {
        {"en", [=](float x, float y) {  // a red cross edged in white over a white and red saltire, on blue
           const float dx = std::fabs(x - 0.5f) * kW, dy = std::fabs(y - 0.5f) * kH;
           if (dx < 5 || dy < 5) return red;
           if (dx < 10 || dy < 10) return white;
           const float len = std::hypot(static_cast<float>(kW), static_cast<float>(kH));
           const float d = std::min(std::fabs(x * kH - y * kH), std::fabs((1 - x) * kH - y * kH)) * kW / len;
           if (d < 2.5f) return red;
           if (d < 6) return white;
           return blue;
         }},
        {"tr", [=](float x, float y) {  // a white crescent on red
           const bool outer = InDisc(x, y, 0.36f, 0.5f, 0.25f);
           const bool inner = InDisc(x, y, 0.42f, 0.5f, 0.2f);
           return outer && !inner ? white : red;
         }},
        {"ar", [=](float, float y) { return y > 0.3f && y < 0.36f ? white : green; }},
        {"fr", Vertical(blue, white, red)},
        {"de", Horizontal({{1, black}, {1, red}, {1, yellow}})},
        {"it", Vertical(green, white, red)},
        {"ja", [=](float x, float y) { return InDisc(x, y, 0.5f, 0.5f, 0.3f) ? red : white; }},
        {"ko", [=](float x, float y) {  // a red and blue disc on white
           if (!InDisc(x, y, 0.5f, 0.5f, 0.28f)) return white;
           return y > 0.5f ? red : blue;
         }},
        {"es", Horizontal({{1, red}, {2, yellow}, {1, red}})},
        {"pt-BR", [=](float x, float y) {  // a blue disc in a yellow diamond on green
           if (InDisc(x, y, 0.5f, 0.5f, 0.2f)) return blue;
           return std::fabs(x - 0.5f) / 0.42f + std::fabs(y - 0.5f) / 0.4f <= 1.f ? yellow : green;
         }},
        {"zh-TW", [=](float x, float y) {  // a white disc on a blue canton, on red
           if (x < 0.5f && y > 0.5f) return InDisc(x, y, 0.25f, 0.75f, 0.12f) ? white : blue;
           return red;
         }},
        {"ru", Horizontal({{1, white}, {1, blue}, {1, red}})},
        {"uk", Horizontal({{1, sky}, {1, yellow}})},
    };
    std::vector<LanguageSelectPopup::LanguageFlag> out;
    for (auto& [code, paint] : paints) out.push_back({code, Render(code, paint)});
    return out;
  }();
  return flags;
}

}  // namespace orv
