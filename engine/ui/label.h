#pragma once
// Rich-text labels: on a canvas (Label) or in the world (WorldLabel). Both lay their text out
// with the text layout engine and draw glyphs from signed-distance atlases of their font and the
// global fallback fonts, plus inline sprites from the label's sprite sheet (or the default one).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/renderer_component.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace orv::ui {

// Inline sprite glyphs of a label: one texture and the glyph boxes in it.
struct SpriteSheet {
  std::string name;
  TexturePtr texture;
  std::vector<SpriteGlyph> glyphs;

  // A texture cut into columns x rows equal cells; glyph i is the i-th cell in reading order (top
  // row first). `count` < 0 takes every cell.
  static std::shared_ptr<SpriteSheet> FromGrid(TexturePtr texture, int columns, int rows, int count = -1);
  // The sheet of labels that have none of their own.
  static void SetDefault(std::shared_ptr<SpriteSheet> sheet);
  static const std::shared_ptr<SpriteSheet>& Default();
};

// Style flags of a label's font; the upper-case flag is for code to read (the localisation shows
// Turkish text in its own upper case) and also upper-cases the drawn text.
enum FontStyle : unsigned {
  kStyleNormal = 0,
  kStyleBold = 1u << 0,
  kStyleItalic = 1u << 1,
  kStyleUpperCase = 1u << 2,
};

// Text settings and the cached layout shared by both kinds of label.
class TextBlock {
 public:
  const std::string& text() const { return text_; }
  // `plain` shows the text literally whatever the rich-text setting (text from outside).
  bool setText(std::string_view text, bool plain = false);
  bool plain() const { return plain_; }
  TextSettings settings;
  std::shared_ptr<Font> font;                 // null: the default font
  std::shared_ptr<SpriteSheet> sprite_sheet;  // null: the default sheet
  unsigned font_style = kStyleNormal;

  Font* EffectiveFont() const;
  const SpriteSheet* EffectiveSheet() const;
  TextSettings Effective() const;  // settings with the style flags applied
  // Layout for a rectangle, cached until the text, a setting or the rectangle changes.
  const TextLayout& Layout(const TextRect& rect);
  TextSize Preferred(float wrap_width);
  void Invalidate() { version_++; }
  // Whether the last layout waits for glyphs still being rasterised.
  bool layoutPending() const { return layout_.pending; }
  // Changes whenever anything that shapes the layout changes (text, settings, fonts, and the
  // arrival of glyphs the last layout was waiting for).
  std::uint64_t Key() const;
  // Key() right after a Layout: that layout's key without working it out again.
  std::uint64_t LayoutKey() const;
  // Builds the glyph quads of a layout into a mesh (`scale` multiplies positions).
  static void BuildMesh(const TextLayout& layout, const SpriteSheet* sheet, Color color, float scale, UiMesh& mesh);

 private:
  std::string text_;
  bool plain_ = false;
  std::uint64_t version_ = 1;
  // Layout cache.
  std::uint64_t layout_version_ = 0;
  TextRect layout_rect_{};
  std::uint64_t layout_key_ = 0;
  std::uint64_t layout_arrivals_ = 0;
  TextLayout layout_;
  // Preferred-size cache: the unwrapped size, and the height in the last wrap width asked.
  std::uint64_t pref_version_ = 0;
  float pref_width_ = -1;
  std::uint64_t pref_key_ = 0;
  TextSize pref_wide_{};
  float pref_wrapped_height_ = 0;
  std::uint64_t SettingsKey() const;
};

// Labels are not raycast targets unless set (a tap on a button's caption reaches the button, and
// captions laid over other elements do not swallow their taps).
class Label final : public Graphic {
 public:
  Label();

  const std::string& text() const { return block_.text(); }
  void setText(std::string_view text);
  // Shows text that came from outside (another player's name) exactly as written, with rich text
  // on or off; text() then returns it unchanged. Inside a markup template use EscapeMarkup.
  void SetPlainText(std::string_view untrusted);
  // Whether the text was set with SetPlainText (copies of the label must keep showing it literally).
  bool plainText() const { return block_.plain(); }

  const std::shared_ptr<Font>& font() const { return block_.font; }
  void setFont(std::shared_ptr<Font> font);
  float fontSize() const { return block_.settings.font_size; }
  void setFontSize(float size);
  bool autoSize() const { return block_.settings.auto_size; }
  void setAutoSize(bool on);
  float fontSizeMin() const { return block_.settings.min_size; }
  float fontSizeMax() const { return block_.settings.max_size; }
  void setAutoSizeRange(float min_size, float max_size);
  // The size drawn at (the auto-size result).
  float activeFontSize();
  HAlign horizontalAlignment() const { return block_.settings.halign; }
  VAlign verticalAlignment() const { return block_.settings.valign; }
  void setAlignment(HAlign h, VAlign v);
  bool wordWrap() const { return block_.settings.wrap; }
  void setWordWrap(bool on);
  TextOverflow overflow() const { return block_.settings.overflow; }
  void setOverflow(TextOverflow o);
  float lineSpacing() const { return block_.settings.line_spacing; }
  void setLineSpacing(float hundredths);
  float characterSpacing() const { return block_.settings.char_spacing; }
  void setCharacterSpacing(float hundredths);
  unsigned fontStyle() const { return block_.font_style; }
  void setFontStyle(unsigned style);
  bool HasStyle(FontStyle s) const { return (block_.font_style & s) != 0; }
  bool richText() const { return block_.settings.rich; }
  void setRichText(bool on);
  bool isRightToLeft() const { return block_.settings.right_to_left; }
  void setRightToLeft(bool on);
  const std::shared_ptr<SpriteSheet>& spriteSheet() const { return block_.sprite_sheet; }
  void setSpriteSheet(std::shared_ptr<SpriteSheet> sheet);

  // Size the text asks for: the widest line unwrapped, and the height wrapped in the current width.
  float preferredWidth();
  float preferredHeight();
  // Preferred size of some other text with this label's settings, wrapped in `width` (<= 0: no wrap).
  Vec2 GetPreferredValues(std::string_view text, float width);
  // The layout in the rectangle's space.
  const TextLayout& CurrentLayout();
  // The ink box of the first visible character in the rectangle's space; false when none.
  bool FirstVisibleCharacter(Rect* local) const;
  // Its four corners in the world (bottom-left, top-left, top-right, bottom-right).
  bool FirstVisibleCharacterWorld(Vec3 out[4]) const;
  // Lays out and rebuilds the mesh now.
  void ForceMeshUpdate();

  const Material* EffectiveMaterial() const override;
  LayoutSizes LayoutInput(Axis axis) const override;

 protected:
  void OnPopulateMesh(UiMeshBuilder& builder) override;
  void PrepareDraw() override;

 private:
  void Changed();
  TextBlock block_;
  // What the mesh was built against beyond the label's own settings (whose setters mark the mesh
  // dirty): the fonts' generation (default font, fallback order), the sprite sheet and its glyph
  // count, and the glyph arrivals a pending layout waits for.
  std::uint64_t built_generation_ = 0;
  std::uint64_t built_arrivals_ = 0;
  const SpriteSheet* built_sheet_ = nullptr;
  std::size_t built_sheet_glyphs_ = 0;
  bool built_pending_ = false;
};

// A label drawn in the world by the cameras (name tags, floating numbers), sorted like sprites.
// Sizes are in world units: one point of font size is a tenth of a unit.
class WorldLabel final : public RendererComponent {
 public:
  static constexpr float kUnitsPerPoint = 0.1f;

  WorldLabel();
  const std::string& text() const { return block_.text(); }
  void setText(std::string_view text);
  void SetPlainText(std::string_view untrusted);
  Color color = Color::white();
  // The text rectangle in world units at scale 1, placed around the object by the pivot.
  Vec2 rectSize{20, 5};
  Vec2 pivot{0.5f, 0.5f};
  TextBlock& block() { return block_; }
  void setFontSize(float size) { block_.settings.font_size = size; block_.Invalidate(); }
  float fontSize() const { return block_.settings.font_size; }
  void setAlignment(HAlign h, VAlign v) {
    block_.settings.halign = h;
    block_.settings.valign = v;
    block_.Invalidate();
  }
  // Preferred size in world units.
  Vec2 PreferredSize();
  float activeFontSize();

  Bounds WorldBounds() const override;
  void Submit(DrawContext& context) override;

 private:
  TextRect LocalRect() const;
  TextBlock block_;
  UiMesh mesh_;
  std::uint64_t mesh_key_ = 0;
  Color mesh_color_{};
  TextRect mesh_rect_{};
};

// Renderer resources of text: the texture of a font's atlas page (kept in step with the page) and
// the distance-field material. SyncAtlasTextures uploads pages that grew since (once per draw).
Texture* AtlasTexture(Font* font, int page);
void SyncAtlasTextures();
const Material* TextMaterial();

}  // namespace orv::ui
