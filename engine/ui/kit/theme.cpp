#include "engine/ui/kit/theme.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/label.h"

namespace orv::ui::kit {
namespace {

constexpr int kIconPixels = 64;

struct State {
  Theme theme;
  std::uint64_t generation = 1;
  std::uint64_t sheet_generation = 0;
  std::shared_ptr<SpriteSheet> sheet;
  std::vector<SpritePtr> icons;
};

State& S() {
  // Never freed: the sheet holds an atlas texture that must not outlive the renderer at exit.
  static auto* s = new State();
  return *s;
}

// The violet glyphs (gems, prestige) sit on violet gem-priced buttons as well as on dark panels: a
// dark rim just outside their stroke keeps them apart from a fill of their own hue and is lost in a
// dark panel. The rim follows the stroke (alpha at least half), not the glow.
void AddDarkRim(PixelImage& img, Color rim, float radius_px) {
  const int w = img.width, h = img.height, r = static_cast<int>(std::ceil(radius_px));
  std::vector<std::uint8_t> core(img.pixels.size());
  for (std::size_t i = 0; i < img.pixels.size(); ++i) core[i] = img.pixels[i].a >= 128;
  std::vector<Color32> out = img.pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float nearest = radius_px + 1;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          const int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= w || sy >= h || !core[static_cast<std::size_t>(sy) * w + sx]) continue;
          nearest = std::min(nearest, std::sqrt(static_cast<float>(dx * dx + dy * dy)));
        }
      const float ra = std::clamp(radius_px + 0.5f - nearest, 0.f, 1.f) * rim.a;
      if (ra <= 0) continue;
      Color32& o = out[static_cast<std::size_t>(y) * w + x];
      const Color g = o.ToColor();
      const float a = g.a + ra * (1 - g.a);
      const auto mix = [&](float gc, float rc) { return (gc * g.a + rc * ra * (1 - g.a)) / a; };
      o = Color32::FromColor({mix(g.r, rim.r), mix(g.g, rim.g), mix(g.b, rim.b), a});
    }
  img.pixels = std::move(out);
}

// Builds the icon set once per theme: all icons on one page, since a sheet has one texture.
void EnsureIcons() {
  State& s = S();
  if (s.sheet && s.sheet_generation == s.generation) return;
  std::vector<SpriteAtlas::Item> items;
  for (int i = 0; i < kIconCount; ++i) {
    const Color c = s.theme.IconColor(i);
    SpriteAtlas::Item item;
    item.key = std::string("icon:") + IconGlyphName(i) + ":" + std::to_string(kIconPixels) + ":" + ToHtmlRGBA(c) +
               ":g" + std::to_string(s.generation);
    item.image = IconImage(s.theme, i, kIconPixels);
    items.push_back(std::move(item));
  }
  s.icons = SpriteAtlas::Shared().AddGroup(items);
  auto sheet = std::make_shared<SpriteSheet>();
  sheet->name = "Icons";
  sheet->texture = s.icons.empty() || !s.icons[0] ? nullptr : s.icons[0]->GetTexture();
  for (const SpritePtr& sp : s.icons) {
    SpriteGlyph g;
    if (sp && sheet->texture) {
      const float w = static_cast<float>(sheet->texture->Width()), h = static_cast<float>(sheet->texture->Height());
      const Rect r = sp->GetRect();
      g.u0 = r.xMin() / w;
      g.u1 = r.xMax() / w;
      g.v0 = r.yMax() / h;  // v0 is the top edge
      g.v1 = r.yMin() / h;
    }
    // Sized like a capital letter and a little wider, sitting on the baseline like one.
    g.width = 1.05f;
    g.height = 1.05f;
    g.bearing_x = 0.02f;
    g.bearing_y = 0.9f;
    g.advance = 1.1f;
    sheet->glyphs.push_back(g);
  }
  s.sheet = std::move(sheet);
  s.sheet_generation = s.generation;
}

SpritePtr Packed(const SpritePtr& sprite) { return SpriteAtlas::Shared().Pack(sprite); }

}  // namespace

const Theme& Theme::Current() { return S().theme; }

void Theme::Set(const Theme& theme) {
  S().theme = theme;
  ++S().generation;
  if (SpriteSheet::Default() == S().sheet && S().sheet) {
    EnsureIcons();
    SpriteSheet::SetDefault(S().sheet);
  }
}

Color Theme::AccentColor(Accent a) const {
  switch (a) {
    case Accent::Action: return palette.action;
    case Accent::Credits: return palette.credits;
    case Accent::Gems: return palette.gems;
    case Accent::Success: return palette.success;
    case Accent::Warning: return palette.warning;
  }
  return palette.action;
}

Color Theme::Disabled(Color c) {
  // A darker grey with no hue left: a disabled control must not pass for a live one of its accent
  // (a half-desaturated green still read as a claim button).
  const float l = (0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b) * kDisabledLuma;
  return {l, l, l, c.a};
}

float Theme::FontSize(TextStyle s) const {
  float size = type.body;
  switch (s) {
    case TextStyle::Title: size = type.title; break;
    case TextStyle::Body:
    case TextStyle::Number:
    case TextStyle::Caption: size = type.body; break;
    case TextStyle::Small:
    case TextStyle::Muted: size = type.small; break;
  }
  return std::max(size, type.minimum);
}

Color Theme::TextColor(TextStyle s) const {
  return s == TextStyle::Muted || s == TextStyle::Small ? palette.text_muted : palette.text;
}

bool Theme::Bold(TextStyle s) const {
  return s == TextStyle::Title || s == TextStyle::Number || s == TextStyle::Caption;
}

SpritePtr Theme::PanelSprite() const {
  return Packed(SpriteFactory::Panel(spacing.panel_radius, palette.panel, spacing.rim, palette.panel_rim));
}
SpritePtr Theme::ShadowSprite() const {
  return Packed(SpriteFactory::SoftShadow(spacing.panel_radius, spacing.shadow_blur, Color::white()));
}
SpritePtr Theme::ButtonSprite() const {
  const int r = spacing.button_radius;
  return Packed(SpriteFactory::RoundedRect(2 * r + 4, 2 * r + 4, static_cast<float>(r), Color::white()));
}
SpritePtr Theme::ButtonRimSprite() const {
  return Packed(SpriteFactory::RoundedOutline(spacing.button_radius, spacing.rim, Color::white()));
}
SpritePtr Theme::PillSprite() const {
  const int r = static_cast<int>(spacing.toggle_height / 2);
  return Packed(SpriteFactory::RoundedRect(2 * r + 4, 2 * r, static_cast<float>(r), Color::white()));
}
SpritePtr Theme::KnobSprite() const {
  return Packed(SpriteFactory::Circle(static_cast<int>(spacing.toggle_height), Color::white()));
}
SpritePtr Theme::WhiteSprite() const { return SpriteAtlas::Shared().White(); }

Color Theme::IconColor(int glyph) const {
  switch (glyph) {
    case kIconCredits:
    case kIconChest:
    case kIconSun:
    case kIconDyson: return palette.credits;
    case kIconGem:
    case kIconCrystal:
    case kIconDarkMatter:
    case kIconPrestige: return palette.gems;
    case kIconEnergy:
    case kIconClock:
    case kIconInfo:
    case kIconPlay:
    case kIconSatelliteCurrency:
    case kIconPlus: return palette.action;
    case kIconLock:
    case kIconWarning:
    case kIconClose: return palette.warning;
    case kIconCheck:
    case kIconSprout:
    case kIconUpgrade: return palette.success;
    default: return palette.text;
  }
}

SpritePtr Theme::IconSprite(int glyph) const {
  EnsureIcons();
  const auto& icons = S().icons;
  return glyph >= 0 && glyph < static_cast<int>(icons.size()) ? icons[static_cast<std::size_t>(glyph)] : nullptr;
}

std::shared_ptr<SpriteSheet> Theme::IconSheet() const {
  EnsureIcons();
  return S().sheet;
}

void InstallIconSheet() { SpriteSheet::SetDefault(Theme::Current().IconSheet()); }

PixelImage IconImage(const Theme& theme, int glyph, int size) {
  const Color c = theme.IconColor(glyph);
  PixelImage img = RenderIconGlyph(glyph, size, c);
  if (c == theme.palette.gems) AddDarkRim(img, theme.palette.backdrop, static_cast<float>(size) / 20);
  return img;
}

std::string SpriteTag(int glyph) { return "<sprite=" + std::to_string(glyph) + ">"; }

}  // namespace orv::ui::kit
