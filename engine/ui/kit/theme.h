#pragma once
// The one look of the game: palette, type sizes, spacing, motion and the generated sprites every
// screen is built from. Screens read Theme::Current() (through the kit's builders) and never
// spell a colour or a size of their own, so the whole game changes look in one place.
//
// Sizes are canvas units on the 720 x 1280 reference; sprites come from the sprite factory and
// the icon sheet, packed into the shared sprite atlas so panels, buttons and icons batch together.
#include <memory>
#include <string>

#include "engine/base/math_types.h"
#include "engine/render/icon_sheet.h"
#include "engine/render/sprite.h"

namespace orv::ui {
struct SpriteSheet;
}

namespace orv::ui::kit {

// What an accent colour means; each has one colour in the palette.
enum class Accent { Action, Credits, Gems, Success, Warning };

struct Palette {
  Color backdrop{0.02f, 0.02f, 0.06f, 1};        // space at night, behind everything
  Color panel{0.08f, 0.10f, 0.18f, 1};           // drawn at panel_alpha
  float panel_alpha = 0.92f;
  Color panel_rim{0.22f, 0.27f, 0.40f, 1};       // the lighter 2-unit rim
  Color raised{0.13f, 0.16f, 0.27f, 1};          // secondary buttons, tracks, list rows
  Color shadow{0.0f, 0.0f, 0.02f, 0.6f};
  Color dim{0.02f, 0.02f, 0.06f, 0.72f};         // the backdrop behind popups
  Color text{0.94f, 0.96f, 1.0f, 1};
  Color text_muted{0.68f, 0.74f, 0.86f, 1};
  Color text_on_accent{0.03f, 0.04f, 0.09f, 1};  // captions on filled accent buttons
  Color action{0.30f, 0.85f, 1.0f, 1};           // cyan: actions and energy
  Color credits{1.0f, 0.85f, 0.30f, 1};          // gold
  Color gems{0.70f, 0.45f, 1.0f, 1};             // violet: gems and prestige
  Color success{0.35f, 0.95f, 0.55f, 1};         // green: success and claims
  Color warning{1.0f, 0.45f, 0.25f, 1};          // orange-red: warnings and locks
};

struct TypeScale {
  float title = 44;
  float body = 30;
  float small = 24;
  float minimum = 20;  // auto-sized text stops here, unless even this does not fit (then down to 3/4 of it)
};

struct Spacing {
  float xs = 8, s = 16, m = 24, l = 32, xl = 48;
  int panel_radius = 24;
  int button_radius = 18;
  float rim = 2;
  int shadow_blur = 20;
  Vec2 shadow_offset{0, -8};
  float button_height = 88;  // also the smallest touch target
  float row_height = 96;
  float toggle_width = 104, toggle_height = 56;
  float slider_height = 56;
  float icon = 48;
};

struct Motion {
  float popup_from_scale = 0.85f;
  float popup_in = 0.25f;   // out-back ease, while the backdrop fades in
  float popup_out = 0.15f;
  float punch_scale = 0.08f;
  float punch_time = 0.18f;
  int punch_vibrato = 6;
  float count_up = 0.45f;
};

enum class TextStyle { Title, Body, Small, Number, Caption, Muted };

class Theme {
 public:
  Palette palette;
  TypeScale type;
  Spacing spacing;
  Motion motion;
  Vec2 reference_resolution{720, 1280};
  float match_width_or_height = 0.5f;

  // The theme every builder reads. Set replaces it (tests, a seasonal look); sprites are remade
  // for the new values.
  static const Theme& Current();
  static void Set(const Theme& theme);

  Color AccentColor(Accent a) const;
  // How disabled elements are drawn: a grey at kDisabledLuma of the colour's luminance, same alpha.
  static constexpr float kDisabledLuma = 0.55f;
  static Color Disabled(Color c);
  float FontSize(TextStyle s) const;
  Color TextColor(TextStyle s) const;
  bool Bold(TextStyle s) const;

  // Shared sprites (atlas-packed, nine-sliced where they stretch).
  SpritePtr PanelSprite() const;       // the panel fill with its lighter rim, opaque
  SpritePtr ShadowSprite() const;      // the soft shadow under a panel
  SpritePtr ButtonSprite() const;      // a white rounded rectangle, tinted per use
  SpritePtr ButtonRimSprite() const;   // its white rim alone
  SpritePtr PillSprite() const;        // toggle and slider tracks
  SpritePtr KnobSprite() const;        // a white disc with a soft edge
  SpritePtr WhiteSprite() const;       // plain rectangles and backdrops
  // An icon of the icon sheet as a sprite (on the sheet's page).
  SpritePtr IconSprite(int glyph) const;
  // The colour an icon is drawn in.
  Color IconColor(int glyph) const;
  // The sprite sheet of `<sprite=N>` glyphs: the icon set on one atlas page.
  std::shared_ptr<SpriteSheet> IconSheet() const;
};

// Makes the icon sheet the default sheet of labels.
void InstallIconSheet();
// "<sprite=N>" for an icon glyph.
std::string SpriteTag(int glyph);
// One icon as the theme's sheet holds it: in its colour, the violet ones (gems, prestige) with a
// dark rim so that they read on a violet button as on a dark panel.
PixelImage IconImage(const Theme& theme, int glyph, int size);

}  // namespace orv::ui::kit
