#include "engine/ui/label.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/platform/log.h"
#include "engine/render/builtin_shaders.h"
#include "engine/render/shader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_shaders.h"

namespace orv::ui {

// ---- renderer resources -------------------------------------------------------------------------

namespace {

constexpr const char* kTextShader = "UI/Text Distance Field";

// The atlas stores the distance to the outline in alpha (0.5 on the outline); the edge is
// smoothed over about one screen pixel whatever the scale.
const char* kTextFragment = R"(
precision highp float;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
out vec4 o_color;
void main() {
  float d = texture(_MainTex, v_uv).a;
  float w = clamp(fwidth(d) * 0.7, 0.002, 0.25);
  float a = smoothstep(0.5 - w, 0.5 + w, d);
  o_color = vec4(v_color.rgb, v_color.a * a);
}
)";

struct AtlasEntry {
  Texture2DPtr texture;
  std::uint64_t version = 0;
};

// By serial, not address: a later font may be allocated where a dropped one was.
struct AtlasKey {
  std::uint64_t serial;
  int page;
  bool operator<(const AtlasKey& o) const { return serial != o.serial ? serial < o.serial : page < o.page; }
};

// Never freed: the textures must not outlive the renderer's registries at exit.
std::map<AtlasKey, AtlasEntry>& Atlases() {
  static auto* m = new std::map<AtlasKey, AtlasEntry>();
  return *m;
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

std::uint64_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

Color32 TagColor(std::uint32_t rgba, float alpha) {
  const float a = static_cast<float>(rgba & 0xFF) / 255.0f * alpha;
  return Color32(static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>((rgba >> 16) & 0xFF),
                 static_cast<std::uint8_t>((rgba >> 8) & 0xFF),
                 static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f)));
}

}  // namespace

void SyncAtlasTextures() {
  // The default face and its bold take their first page's texture at the first draw: a page's
  // texture made later is a whole upload in a frame of play (the bold's first glyphs arrive a
  // frame after the regular ones).
  static std::uint64_t warmed = 0;
  if (Font* f = fonts::Default().get(); f && f->serial() != warmed) {
    warmed = f->serial();
    for (Font* face : {f, f->bold_variant().get()}) {
      if (!face) continue;
      face->ReservePage();
      AtlasTexture(face, 0);
    }
  }
  fonts::DeliverRasterisedGlyphs();
  auto& atlases = Atlases();
  for (auto it = atlases.begin(); it != atlases.end();) {
    // A font that was dropped takes its pages with it (its entry must not be read again).
    Font* font = Font::FromSerial(it->first.serial);
    if (!font) {
      detail::UnregisterFontPage(it->second.texture.get());
      it = atlases.erase(it);
      continue;
    }
    const int page = it->first.page;
    if (page < static_cast<int>(font->pages().size()) &&
        (font->pages()[page].version != it->second.version || it->second.texture->NeedsImage()))
      AtlasTexture(font, page);
    ++it;
  }
}

Texture* AtlasTexture(Font* font, int page) {
  if (!font || page < 0 || page >= static_cast<int>(font->pages().size())) return Texture2D::White().get();
  const AtlasPage& p = font->pages()[page];
  AtlasEntry& e = Atlases()[AtlasKey{font->serial(), page}];
  // The page lives on the GPU alone: the font hands its pixels over at the first upload and its
  // later glyphs as blocks, and a GPU copy released with the context is read back first.
  bool fresh = !e.texture;
  if (fresh) {
    e.texture = Texture2D::Create(p.width, p.height, TextureFormat::Alpha8, false);
    e.texture->name = font->name() + " atlas " + std::to_string(page);
    e.texture->SetWrapMode(WrapMode::Clamp);
    e.texture->SetFilterMode(FilterMode::Bilinear);
    e.texture->KeepOnGpuOnly();
    detail::RegisterFontPage(e.texture);
  } else if (e.texture->NeedsImage()) {
    // Released where it could not be read back: the glyphs written before are gone with it.
    log::Warn("UI", "Font page '" + e.texture->name + "' lost its image");
    e.texture->Reinitialize(p.width, p.height, false);
  }
  if (fresh || e.version != p.version) {
    // Texture rows run bottom-up, atlas rows top-down.
    auto flipped = [](const std::uint8_t* src, int w, int h) {
      std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h);
      for (int row = 0; row < h; ++row)
        std::copy_n(src + static_cast<std::size_t>(h - 1 - row) * w, w, out.data() + static_cast<std::size_t>(row) * w);
      return out;
    };
    if (!p.taken) {
      const std::vector<std::uint8_t> whole = font->TakePagePixels(page);
      if (whole.size() == static_cast<std::size_t>(p.width) * p.height) {
        e.texture->SetPixels8(0, 0, p.width, p.height, flipped(whole.data(), p.width, p.height));
        e.texture->Apply(false);
      }
    }
    for (const AtlasBlock& b : font->TakeBlocks(page))
      e.texture->UpdateBlock8(b.x, p.height - b.y - b.height, b.width, b.height,
                              flipped(b.pixels.data(), b.width, b.height));
    font->ClearDirty(page);
    e.version = p.version;
  }
  return e.texture.get();
}

const Material* TextMaterial() {
  static auto* m = new MaterialPtr([] {
    ShaderPtr shader = Shader::Find(kTextShader);
    if (!shader) {
      ShaderDesc d;
      d.name = kTextShader;
      d.vertex = kTintedVertexShader;
      d.fragment = kTextFragment;
      d.properties = {{"_MainTex", PropertyType::Texture, {}, "white"},
                      {"_Color", PropertyType::Color, {1, 1, 1, 1}, "white"}};
      d.blend = BlendMode::Alpha;
      d.render_queue = kTransparentQueue;
      shader = Shader::Register(d);
    }
    auto mat = Material::Create(shader);
    mat->name = "UI Text";
    return mat;
  }());
  return m->get();
}

// ---- sprite sheets ------------------------------------------------------------------------------

std::shared_ptr<SpriteSheet> SpriteSheet::FromGrid(TexturePtr texture, int columns, int rows, int count) {
  auto sheet = std::make_shared<SpriteSheet>();
  sheet->texture = std::move(texture);
  columns = std::max(1, columns);
  rows = std::max(1, rows);
  const int n = count < 0 ? columns * rows : std::min(count, columns * rows);
  for (int i = 0; i < n; ++i) {
    const int c = i % columns, r = i / columns;
    SpriteGlyph g;
    g.u0 = static_cast<float>(c) / columns;
    g.u1 = static_cast<float>(c + 1) / columns;
    // v0 is the top edge; with textures bottom-up the top row has the largest v.
    g.v0 = 1.0f - static_cast<float>(r) / rows;
    g.v1 = 1.0f - static_cast<float>(r + 1) / rows;
    sheet->glyphs.push_back(g);
  }
  return sheet;
}

namespace {
std::shared_ptr<SpriteSheet>& DefaultSheetSlot() {
  static auto* s = new std::shared_ptr<SpriteSheet>();
  return *s;
}
}  // namespace

void SpriteSheet::SetDefault(std::shared_ptr<SpriteSheet> sheet) { DefaultSheetSlot() = std::move(sheet); }
const std::shared_ptr<SpriteSheet>& SpriteSheet::Default() { return DefaultSheetSlot(); }

// ---- text block ---------------------------------------------------------------------------------

bool TextBlock::setText(std::string_view text, bool plain) {
  if (text == text_ && plain == plain_) return false;
  text_.assign(text);
  plain_ = plain;
  ++version_;
  return true;
}

Font* TextBlock::EffectiveFont() const {
  if (font) return font.get();
  auto d = fonts::Default();
  return d.get();
}

const SpriteSheet* TextBlock::EffectiveSheet() const {
  if (sprite_sheet) return sprite_sheet.get();
  return SpriteSheet::Default().get();
}

TextSettings TextBlock::Effective() const {
  TextSettings s = settings;
  if (font_style & kStyleBold) s.bold = true;
  if (font_style & kStyleItalic) s.italic = true;
  if (font_style & kStyleUpperCase) s.uppercase = true;
  if (plain_) s.rich = false;
  return s;
}

std::uint64_t TextBlock::SettingsKey() const {
  const TextSettings& s = settings;
  std::uint64_t h = version_;
  for (float f : {s.font_size, s.min_size, s.max_size, s.line_spacing, s.char_spacing}) h = Mix(h, Bits(f));
  h = Mix(h, (s.auto_size ? 1u : 0u) | (s.wrap ? 2u : 0u) | (s.bold ? 4u : 0u) | (s.italic ? 8u : 0u) |
                 (s.right_to_left ? 16u : 0u) | (s.rich ? 32u : 0u) | (s.uppercase ? 64u : 0u));
  h = Mix(h, static_cast<std::uint64_t>(s.halign) | (static_cast<std::uint64_t>(s.valign) << 4) |
                 (static_cast<std::uint64_t>(s.overflow) << 8));
  h = Mix(h, font_style);
  const Font* f = EffectiveFont();
  h = Mix(h, f ? f->serial() : 0);  // not the address: a new font may take a dropped one's
  const SpriteSheet* sheet = EffectiveSheet();
  h = Mix(h, reinterpret_cast<std::uintptr_t>(sheet));
  h = Mix(h, sheet ? sheet->glyphs.size() : 0);
  h = Mix(h, fonts::Generation());
  return h;
}

std::uint64_t TextBlock::Key() const {
  const std::uint64_t k = SettingsKey();
  return layout_.pending ? Mix(k, fonts::GlyphArrivals()) : k;
}

std::uint64_t TextBlock::LayoutKey() const {
  return layout_.pending ? Mix(layout_key_, fonts::GlyphArrivals()) : layout_key_;
}

const TextLayout& TextBlock::Layout(const TextRect& rect) {
  const std::uint64_t key = SettingsKey();
  if (key != layout_key_ || rect.x != layout_rect_.x || rect.y != layout_rect_.y || rect.width != layout_rect_.width ||
      rect.height != layout_rect_.height || layout_version_ == 0 ||
      (layout_.pending && layout_arrivals_ != fonts::GlyphArrivals())) {
    layout_arrivals_ = fonts::GlyphArrivals();
    FontGlyphSource src(EffectiveFont(), true);
    const SpriteSheet* sheet = EffectiveSheet();
    LayoutText(text_, Effective(), rect, src, sheet ? &sheet->glyphs : nullptr, layout_);
    layout_key_ = key;
    layout_rect_ = rect;
    layout_version_ = 1;
  }
  return layout_;
}

TextSize TextBlock::Preferred(float wrap_width) {
  const std::uint64_t key = SettingsKey();
  const bool wraps = Effective().wrap && wrap_width > 0;
  if (key != pref_key_ || pref_version_ == 0) {
    // The unwrapped size: the width in any wrap width, and the height without wrapping.
    FontGlyphSource src(EffectiveFont(), true);  // sizes need advances only
    const SpriteSheet* sheet = EffectiveSheet();
    pref_wide_ = PreferredTextSize(text_, Effective(), 0, src, sheet ? &sheet->glyphs : nullptr);
    pref_key_ = key;
    pref_version_ = 1;
    pref_width_ = -2;  // no wrapped height yet
  }
  if (!wraps) return pref_wide_;
  if (wrap_width != pref_width_) {
    FontGlyphSource src(EffectiveFont(), true);
    const SpriteSheet* sheet = EffectiveSheet();
    pref_wrapped_height_ = WrappedTextHeight(text_, Effective(), wrap_width, src, sheet ? &sheet->glyphs : nullptr);
    pref_width_ = wrap_width;
  }
  return {pref_wide_.width, pref_wrapped_height_};
}

void TextBlock::BuildMesh(const TextLayout& layout, const SpriteSheet* sheet, Color color, float scale, UiMesh& mesh) {
  UiMeshBuilder b(mesh);
  const Color32 base = Color32::FromColor(color);
  const Material* text_mat = TextMaterial();
  const Material* sprite_mat = Material::DefaultSprite().get();
  Texture* sheet_tex = sheet && sheet->texture ? sheet->texture.get() : nullptr;
  mesh.vertices.reserve(mesh.vertices.size() + 4 * layout.quads.size());
  mesh.indices.reserve(mesh.indices.size() + 6 * layout.quads.size());
  // Neighbouring glyphs mostly share an atlas page: its texture is brought up to date once.
  const Font* page_font = nullptr;
  int page = -1;
  Texture* page_texture = nullptr;
  // The part the quads go to: a new one only when the texture or material changes.
  Texture* part_texture = nullptr;
  const Material* part_material = nullptr;
  bool have_part = false;
  for (const TextQuad& q : layout.quads) {
    Color32 c = base;
    Texture* texture;
    const Material* material;
    if (q.sprite) {
      if (!sheet_tex) continue;
      texture = sheet_tex;
      material = sprite_mat;
      c = Color32(255, 255, 255, base.a);
    } else {
      if (!page_texture || q.font != page_font || q.page != page) {
        page_texture = AtlasTexture(q.font, q.page);
        page_font = q.font;
        page = q.page;
      }
      texture = page_texture;
      material = text_mat;
      if (q.has_color) c = TagColor(q.color, color.a);
    }
    if (!have_part || texture != part_texture || material != part_material) {
      b.SetTexture(texture, material);
      part_texture = texture;
      part_material = material;
      have_part = true;
    }
    const float x0 = q.x0 * scale, x1 = q.x1 * scale, y0 = q.y0 * scale, y1 = q.y1 * scale;
    const float sh = q.shear * scale;
    // Atlas v runs top-down, texture v bottom-up; sprite sheets are already bottom-up.
    const float v_bottom = q.sprite ? q.v1 : 1.0f - q.v1;
    const float v_top = q.sprite ? q.v0 : 1.0f - q.v0;
    b.AddQuad({{x0, y0}, c, {q.u0, v_bottom}}, {{x0 + sh, y1}, c, {q.u0, v_top}},
              {{x1 + sh, y1}, c, {q.u1, v_top}}, {{x1, y0}, c, {q.u1, v_bottom}});
  }
}

// ---- label --------------------------------------------------------------------------------------

Label::Label() { raycastTarget = false; }

void Label::Changed() {
  SetVerticesDirty();
  SetLayoutDirty();
}

void Label::setText(std::string_view text) {
  if (block_.setText(text)) Changed();
}
void Label::SetPlainText(std::string_view untrusted) {
  if (block_.setText(untrusted, true)) Changed();
}
void Label::setFont(std::shared_ptr<Font> font) {
  block_.font = std::move(font);
  Changed();
}
void Label::setFontSize(float size) {
  block_.settings.font_size = std::max(0.0f, size);
  Changed();
}
void Label::setAutoSize(bool on) {
  block_.settings.auto_size = on;
  Changed();
}
void Label::setAutoSizeRange(float min_size, float max_size) {
  block_.settings.min_size = std::max(0.0f, min_size);
  block_.settings.max_size = std::max(block_.settings.min_size, max_size);
  Changed();
}
void Label::setAlignment(HAlign h, VAlign v) {
  block_.settings.halign = h;
  block_.settings.valign = v;
  SetVerticesDirty();
}
void Label::setWordWrap(bool on) {
  block_.settings.wrap = on;
  Changed();
}
void Label::setOverflow(TextOverflow o) {
  block_.settings.overflow = o;
  Changed();
}
void Label::setLineSpacing(float hundredths) {
  block_.settings.line_spacing = hundredths;
  Changed();
}
void Label::setCharacterSpacing(float hundredths) {
  block_.settings.char_spacing = hundredths;
  Changed();
}
void Label::setFontStyle(unsigned style) {
  block_.font_style = style;
  Changed();
}
void Label::setRichText(bool on) {
  block_.settings.rich = on;
  Changed();
}
void Label::setRightToLeft(bool on) {
  if (block_.settings.right_to_left == on) return;
  block_.settings.right_to_left = on;
  SetVerticesDirty();
}
void Label::setSpriteSheet(std::shared_ptr<SpriteSheet> sheet) {
  block_.sprite_sheet = std::move(sheet);
  Changed();
}

const TextLayout& Label::CurrentLayout() {
  const RectTransform* rt = rectTransform();
  const Rect r = rt ? rt->rect() : Rect{};
  return block_.Layout(TextRect{r.x, r.y, r.width, r.height});
}

float Label::activeFontSize() { return CurrentLayout().font_size; }

float Label::preferredWidth() {
  const RectTransform* rt = rectTransform();
  return block_.Preferred(rt ? rt->rect().width : 0).width;
}

float Label::preferredHeight() {
  const RectTransform* rt = rectTransform();
  return block_.Preferred(rt ? rt->rect().width : 0).height;
}

Vec2 Label::GetPreferredValues(std::string_view text, float width) {
  FontGlyphSource src(block_.EffectiveFont(), true);  // sizes need advances only
  const SpriteSheet* sheet = block_.EffectiveSheet();
  TextSettings settings = block_.Effective();
  settings.rich = block_.settings.rich;  // the other text is not the plain one shown
  const TextSize s = PreferredTextSize(text, settings, width, src, sheet ? &sheet->glyphs : nullptr);
  return {s.width, s.height};
}

bool Label::FirstVisibleCharacter(Rect* local) const {
  auto* self = const_cast<Label*>(this);
  if (self->CurrentLayout().pending) fonts::FinishRasterising();  // the caller needs the ink box now
  const TextLayout& l = self->CurrentLayout();
  if (!l.has_first_visible) return false;
  if (local) *local = Rect::MinMaxRect(l.first_x0, l.first_y0, l.first_x1, l.first_y1);
  return true;
}

bool Label::FirstVisibleCharacterWorld(Vec3 out[4]) const {
  Rect r;
  if (!FirstVisibleCharacter(&r)) return false;
  const Matrix4x4& m = transform()->localToWorldMatrix();
  out[0] = m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0});
  out[1] = m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0});
  out[2] = m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0});
  out[3] = m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0});
  return true;
}

void Label::ForceMeshUpdate() {
  if (CurrentLayout().pending) fonts::FinishRasterising();
  SetVerticesDirty();
  Mesh();
}

const Material* Label::EffectiveMaterial() const { return material_ ? material_.get() : TextMaterial(); }

LayoutSizes Label::LayoutInput(Axis axis) const {
  auto* self = const_cast<Label*>(this);
  return {0, axis == Axis::Horizontal ? self->preferredWidth() : self->preferredHeight(), -1};
}

void Label::PrepareDraw() {
  // Runs for every label every frame. The setters mark the mesh dirty, so only what changes
  // outside them is compared (a hash of every setting costs a dozen mixes and a copy of the
  // default font's shared pointer a label).
  const SpriteSheet* sheet = block_.EffectiveSheet();
  const bool pending = block_.layoutPending();
  if (fonts::Generation() != built_generation_ || sheet != built_sheet_ ||
      (sheet ? sheet->glyphs.size() : 0) != built_sheet_glyphs_ || pending != built_pending_ ||
      (pending && fonts::GlyphArrivals() != built_arrivals_))
    SetVerticesDirty();
}

void Label::OnPopulateMesh(UiMeshBuilder& builder) {
  // Read before the layout: glyphs arriving while it runs redraw the label once more.
  built_arrivals_ = fonts::GlyphArrivals();
  const TextLayout& l = CurrentLayout();
  const SpriteSheet* sheet = block_.EffectiveSheet();
  built_generation_ = fonts::Generation();
  built_sheet_ = sheet;
  built_sheet_glyphs_ = sheet ? sheet->glyphs.size() : 0;
  built_pending_ = l.pending;
  TextBlock::BuildMesh(l, sheet, color_, 1.0f, builder.mesh());
}

// ---- world label --------------------------------------------------------------------------------

WorldLabel::WorldLabel() {
  block_.settings.font_size = 10;
  block_.settings.halign = HAlign::Center;
  block_.settings.valign = VAlign::Middle;
}

void WorldLabel::setText(std::string_view text) { block_.setText(text); }
void WorldLabel::SetPlainText(std::string_view untrusted) { block_.setText(untrusted, true); }

TextRect WorldLabel::LocalRect() const {
  // The layout runs in points; the mesh is scaled to world units.
  const Vec2 size = rectSize / kUnitsPerPoint;
  return TextRect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 WorldLabel::PreferredSize() {
  const TextSize s = block_.Preferred(rectSize.x / kUnitsPerPoint);
  return {s.width * kUnitsPerPoint, s.height * kUnitsPerPoint};
}

float WorldLabel::activeFontSize() { return block_.Layout(LocalRect()).font_size; }

Bounds WorldLabel::WorldBounds() const {
  // The text may overflow its rectangle; twice its size covers ordinary overflow.
  const Vec2 half = rectSize;
  const Vec3 c = transform()->position();
  const Vec3 s = transform()->lossyScale();
  const float k = std::max(std::abs(s.x), std::abs(s.y));
  return Bounds{c, Vec3{half.x * k + 1, half.y * k + 1, 0.01f}};
}

void WorldLabel::Submit(DrawContext& context) {
  if (block_.text().empty()) return;
  SyncAtlasTextures();
  const TextRect rect = LocalRect();
  const TextLayout& l = block_.Layout(rect);
  // The mesh is kept until the text, its settings, its rectangle or its colour change.
  const std::uint64_t key = block_.LayoutKey();
  if (key != mesh_key_ || !(color == mesh_color_) || rect.x != mesh_rect_.x || rect.y != mesh_rect_.y ||
      rect.width != mesh_rect_.width || rect.height != mesh_rect_.height || mesh_.parts.empty()) {
    mesh_.Clear();
    TextBlock::BuildMesh(l, block_.EffectiveSheet(), color, kUnitsPerPoint, mesh_);
    mesh_key_ = key;
    mesh_color_ = color;
    mesh_rect_ = rect;
  }
  const Matrix4x4& m = transform()->localToWorldMatrix();
  const float z = transform()->position().z;
  for (const UiMesh::Part& p : mesh_.parts) {
    DrawState st;
    st.material = p.material;
    st.texture = p.texture;
    st.properties = PropertyBlockOrNull();
    // The renderer's own material replaces the text material when one is set.
    if (SharedMaterial() && p.material == TextMaterial()) st.material = SharedMaterial().get();
    SubmitMeshPart(
        context, st, mesh_, p,
        [&](Vec2 v) {
          Vec3 w = m.MultiplyPoint3x4({v.x, v.y, 0});
          w.z = z;
          return w;
        },
        Color::white());
  }
}

}  // namespace orv::ui
