// Textures, sprites, meshes, materials, shaders and the layer registries, without drawing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/layers.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"

namespace orv {
namespace {

using I = std::vector<std::int32_t>;

// Checks the asset types by their stored state alone: each test builds its objects in code, writes
// to them and reads the result back, with no frame rendered. Textures come first, since sprites
// take their pixel rectangles and UVs from one and property blocks hash one by its identity.
// Several refused writes are checked twice, for the false they return and for the old content
// staying put. The layer registries are static and shared by the whole process, so their tests
// reset them at both ends, while the shader test registers under a name of its own.
TEST(TextureTest, PixelWritesAndReads) {
  Texture2D t(4, 2);
  EXPECT_EQ(t.GetPixel32(0, 0), (Color32{0, 0, 0, 0}));
  std::vector<Color32> px(8);
  for (int i = 0; i < 8; ++i) px[i] = {static_cast<std::uint8_t>(i * 10), 0, 0, 255};
  ASSERT_TRUE(t.SetPixels32(px));
  EXPECT_EQ(t.GetPixel32(1, 1).r, 50);  // row-major from the bottom row
  EXPECT_EQ(t.GetPixel32(9, -3).r, 30); // clamped to the edge: (3, 0)

  struct Refusal {
    const char* name;
    std::function<bool()> write;
  };
  // Each row breaks one limit of the 4 x 2 texture: 7 pixels for 8 places, a block over columns
  // 3..4 when 3 is the last, 3 pixels for a 2 x 2 block, and a write at x = 4.
  const Refusal refusals[] = {
      {"too few pixels", [&] { return t.SetPixels32(std::vector<Color32>(7)); }},
      {"block outside", [&] { return t.SetPixels32(3, 0, 2, 1, std::vector<Color32>(2)); }},
      {"block of the wrong size", [&] { return t.SetPixels32(0, 0, 2, 2, std::vector<Color32>(3)); }},
      {"pixel outside", [&] { return t.SetPixel32(4, 0, {}); }},
  };
  for (const Refusal& r : refusals) EXPECT_FALSE(r.write()) << r.name;
  // The refused block began at (3, 0), so a partial write before the refusal would have turned
  // this 30 into 0.
  EXPECT_EQ(t.GetPixel32(3, 0).r, 30);

  // The block covers columns 1..2 of both rows, so (3, 1), filled with 7 * 10, must keep its 70.
  ASSERT_TRUE(t.SetPixels32(1, 0, 2, 2, std::vector<Color32>(4, {9, 9, 9, 9})));
  EXPECT_EQ(t.GetPixel32(1, 0).r, 9);
  EXPECT_EQ(t.GetPixel32(2, 1).r, 9);
  EXPECT_EQ(t.GetPixel32(3, 1).r, 70);

  // Non-readable after Apply: every access refuses until the texture is re-initialised.
  t.Apply(false, true);
  EXPECT_FALSE(t.IsReadable());
  EXPECT_FALSE(t.SetPixel32(0, 0, {1, 1, 1, 1}));
  EXPECT_FALSE(t.SetPixels32(px));
  // A read has no way to report failure: (3, 1) held 70 and now comes back as the zero colour.
  EXPECT_EQ(t.GetPixel32(3, 1), Color32{});
  t.Reinitialize(2, 2, false);
  EXPECT_TRUE(t.IsReadable());
  EXPECT_TRUE(t.SetPixel32(1, 1, {1, 2, 3, 4}));
  EXPECT_EQ(t.Width(), 2);
}

TEST(TextureTest, BilinearSamplingHonoursWrap) {
  Texture2D t(2, 1);
  t.SetPixel32(0, 0, {0, 0, 0, 255});
  t.SetPixel32(1, 0, {255, 255, 255, 255});
  struct Case {
    WrapMode wrap;
    float u;
    float want;
  };
  // Two texels across put their centres at u = 0.25 and 0.75. Halfway between them gives 0.5. At u
  // = 1, Clamp stays on the white texel, while Repeat blends it with the black one that follows on
  // the other side, which gives 0.5 again.
  const Case cases[] = {{WrapMode::Clamp, 0.25f, 0},  {WrapMode::Clamp, 0.5f, 0.5f}, {WrapMode::Clamp, 1.0f, 1},
                        {WrapMode::Repeat, 0.0f, 0.5f}, {WrapMode::Repeat, 1.0f, 0.5f}, {WrapMode::Repeat, 0.75f, 1}};
  for (const Case& c : cases) {
    t.SetWrapMode(c.wrap);
    EXPECT_NEAR(t.GetPixelBilinear(c.u, 0.5f).r, c.want, 1e-4f) << "u=" << c.u;
  }
  // The chain halves the longer side down to one texel: 64, 32, 16, 8, 4, 2, 1 makes 7 levels.
  // Without mipmaps the base level still counts as one.
  EXPECT_EQ(Texture2D(64, 32, true).MipmapCount(), 7);
  EXPECT_EQ(Texture2D(64, 32, false).MipmapCount(), 1);
}

TEST(SpriteTest, RectPivotAndBounds) {
  auto tex = Texture2D::Create(64, 32);
  // The pivot is given as a fraction of the rect and stored in pixels, 0.25 * 32 = 8. At 16 pixels
  // per unit the 32 x 16 rect measures 2 x 1 units.
  auto s = Sprite::Create(tex, Rect(16, 8, 32, 16), {0.25f, 0}, 16.0f, {2, 3, 4, 5});
  EXPECT_EQ(s->Pivot(), (Vec2{8, 0}));
  EXPECT_EQ(s->WorldSize(), (Vec2{2, 1}));
  // Local bounds are measured from the pivot: 8 pixels to its left are -0.5 units and the
  // remaining 24 to its right are 1.5.
  Bounds b = s->LocalBounds();
  EXPECT_FLOAT_EQ(b.Min().x, -0.5f);
  EXPECT_FLOAT_EQ(b.Max().x, 1.5f);
  EXPECT_FLOAT_EQ(b.Min().y, 0);
  EXPECT_FLOAT_EQ(b.Max().y, 1);
  // UVs are relative to the whole texture: 16 / 64 and 8 / 32 at the low corner, 48 / 64 and 24 /
  // 32 at the high one.
  EXPECT_EQ(s->UvMin(), (Vec2{0.25f, 0.25f}));
  EXPECT_EQ(s->UvMax(), (Vec2{0.75f, 0.75f}));
  EXPECT_TRUE(s->HasBorder());

  // A rect beyond the texture is clipped; no texture means white; a zero scale is refused.
  auto clipped = Sprite::Create(tex, Rect(48, 16, 100, 100), {0.5f, 0.5f}, 0.0f);
  // From (48, 16) a 64 x 32 texture has 16 columns and 16 rows left, whatever the 100 x 100 asked
  // for.
  EXPECT_EQ(clipped->GetRect(), Rect(48, 16, 16, 16));
  EXPECT_GT(clipped->PixelsPerUnit(), 0);
  EXPECT_EQ(Sprite::Create(nullptr)->GetTexture(), Texture2D::White());
}

TEST(MeshTest, IndexValidation) {
  Mesh m;
  const Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 2}, {0, 1, -1}};
  m.SetVertices(v);
  struct Case {
    const char* name;
    std::vector<std::int32_t> indices;
    MeshTopology topology;
    bool ok;
  };
  const Case cases[] = {
      {"two triangles", {0, 1, 2, 2, 3, 0}, MeshTopology::Triangles, true},
      {"not a multiple of three", {0, 1, 2, 3}, MeshTopology::Triangles, false},
      {"index past the vertices", {0, 1, 4}, MeshTopology::Triangles, false},
      {"negative index", {0, -1, 2}, MeshTopology::Triangles, false},
      {"lines in pairs", {0, 1, 2, 3}, MeshTopology::Lines, true},
      {"odd line list", {0, 1, 2}, MeshTopology::Lines, false},
      {"a strip of any length", {0, 1, 2}, MeshTopology::LineStrip, true},
  };
  for (const Case& c : cases) {
    // Every case starts from the same three valid indices, so what an accepted case stored cannot
    // leak into the next one's check.
    m.SetIndices(I{0, 1, 2});
    EXPECT_EQ(m.SetIndices(c.indices, c.topology), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(m.Indices().size(), 3u) << c.name << ": the old indices stay";
    }
  }
  // Computed bounds span the vertices, z included; explicit bounds replace them.
  m.SetIndices(I{0, 1, 2});
  EXPECT_EQ(m.GetBounds().Min(), (Vec3{0, 0, -1}));
  EXPECT_EQ(m.GetBounds().Max(), (Vec3{1, 1, 2}));
  m.SetBounds({{5, 5, 0}, {1, 1, 1}});
  EXPECT_EQ(m.GetBounds().center, (Vec3{5, 5, 0}));
  // Passing false as the last argument leaves the bounds alone, so the centre set by hand outlives
  // the new indices.
  m.SetIndices(I{0, 1, 2}, MeshTopology::Triangles, false);
  EXPECT_EQ(m.GetBounds().center, (Vec3{5, 5, 0}));

  // 16-bit indices address at most 65536 vertices.
  std::vector<Vec3> many(70000);
  m.SetVertices(many);
  // 69999 is a valid index into 70000 vertices; it is refused because 16 bits end at 65535.
  EXPECT_FALSE(m.SetIndices(I{0, 1, 69999}));
  ASSERT_TRUE(m.SetIndexFormat(IndexFormat::UInt32));
  EXPECT_TRUE(m.SetIndices(I{0, 1, 69999}));
  // Going back to 16 bits is refused while the mesh holds more than they can address. Clear drops
  // that content, after which the same call succeeds.
  EXPECT_FALSE(m.SetIndexFormat(IndexFormat::UInt16));
  m.Clear();
  EXPECT_EQ(m.VertexCount(), 0);
  EXPECT_TRUE(m.SetIndexFormat(IndexFormat::UInt16));
}

TEST(MaterialTest, ShaderLookupAndFallbacks) {
  EXPECT_EQ(Shader::Find("No/Such/Shader"), nullptr);
  // Find reports an unknown name as null, while FindOrDefault always leaves the caller with a
  // shader to use.
  EXPECT_EQ(Shader::FindOrDefault("No/Such/Shader")->Name(), "Sprites/Default");
  for (const char* name : {"Sprites/Default", "Particles/Unlit", "Orvantis/FxGlowLine"})
    EXPECT_NE(Shader::Find(name), nullptr) << name;
  // A null shader is replaced by the default one, so the queue, blend mode, colour and properties
  // below are that shader's.
  Material m(nullptr);
  EXPECT_EQ(m.GetShader(), Shader::Default());
  EXPECT_EQ(m.RenderQueue(), kTransparentQueue);
  EXPECT_EQ(m.GetBlendMode(), BlendMode::Alpha);
  EXPECT_EQ(m.MainColor(), Color::white());
  EXPECT_TRUE(m.HasProperty("_MainTex"));
  EXPECT_FALSE(m.HasProperty("_CorePower"));

  // Registering under a taken name replaces the shader for later lookups.
  ShaderDesc d;
  d.name = "Test/Replace";
  d.properties = {{"_A", PropertyType::Float, {1, 0, 0, 0}, "white"}};
  auto first = Shader::Register(d);
  // A float property takes its default from the first of the four numbers, here 2.
  d.properties = {{"_B", PropertyType::Float, {2, 0, 0, 0}, "white"}};
  auto second = Shader::Register(d);
  EXPECT_EQ(Shader::Find("Test/Replace"), second);
  // The new description replaces the old one whole; the two property lists are not merged, so _A
  // is gone.
  EXPECT_FALSE(Shader::Find("Test/Replace")->HasProperty("_A"));
  EXPECT_FLOAT_EQ(Material(second).GetFloat("_B"), 2);  // the declared default
}

TEST(MaterialTest, GlowMaterialSetUp) {
  // The effects toolkit's glow material: additive One/One through the blend floats.
  auto glow = Shader::Find("Orvantis/FxGlowLine");
  ASSERT_TRUE(glow);
  Material m(glow);
  for (const char* p : {"_CorePower", "_Surface", "_Blend", "_SrcBlend", "_DstBlend", "_ZWrite", "_Cull",
                        "_AlphaClip", "_ReceiveShadows", "_BaseColor", "_MainTex"})
    EXPECT_TRUE(m.HasProperty(p)) << p;
  m.SetFloat("_SrcBlend", 1);
  m.SetFloat("_DstBlend", 1);
  EXPECT_EQ(m.ResolvedBlend(), (BlendState{true, BlendFactor::One, BlendFactor::One}));
  // With no explicit mode set, the blend state follows the floats as they change: 5 and 10 resolve
  // to the same state as the Alpha mode.
  m.SetFloat("_SrcBlend", 5);
  m.SetFloat("_DstBlend", 10);
  EXPECT_EQ(m.ResolvedBlend(), BlendState::For(BlendMode::Alpha));
  m.SetBlendMode(BlendMode::Premultiplied);  // an explicit mode wins over the floats
  EXPECT_EQ(m.ResolvedBlend(), BlendState::For(BlendMode::Premultiplied));

  m.SetOverrideTag("RenderType", "Transparent");
  EXPECT_EQ(m.GetTag("RenderType"), "Transparent");
  m.EnableKeyword("_SURFACE_TYPE_TRANSPARENT");
  m.EnableKeyword("_ALPHATEST_ON");
  // Keywords form a set, not a count: enabled twice, this one is gone after a single disable.
  // Disabling one that was not enabled changes nothing.
  m.EnableKeyword("_ALPHATEST_ON");
  m.DisableKeyword("_ALPHATEST_ON");
  m.DisableKeyword("_ALPHAPREMULTIPLY_ON");
  EXPECT_EQ(m.Keywords(), std::vector<std::string>{"_SURFACE_TYPE_TRANSPARENT"});
  m.SetRenderQueue(3000);
  EXPECT_EQ(m.RenderQueue(), 3000);

  // A copy carries the keywords and values over but gets an id of its own. _SrcBlend is still 5
  // because setting an explicit blend mode did not rewrite the floats.
  Material copy(m);
  EXPECT_NE(copy.Id(), m.Id());
  EXPECT_EQ(copy.Keywords(), m.Keywords());
  EXPECT_FLOAT_EQ(copy.GetFloat("_SrcBlend"), 5);
}

TEST(MaterialTest, PropertyValuesAndHashes) {
  Material m;
  m.SetFloat("_X", 2);
  m.SetColor("_X", Color::red());  // same name: the value and type are replaced
  EXPECT_EQ(m.GetColor("_X"), Color::red());
  // Reading a name that was not set yields a neutral value by type: zero, a null texture or the
  // identity matrix.
  EXPECT_FLOAT_EQ(m.GetFloat("_Unset"), 0);
  EXPECT_EQ(m.GetTexture("_Unset"), nullptr);
  EXPECT_TRUE(m.GetMatrix("_Unset") == Matrix4x4::Identity());

  // Two textures of equal size and content, so that a hash telling them apart must go by identity.
  auto t1 = Texture2D::Create(1, 1), t2 = Texture2D::Create(1, 1);
  MaterialPropertyBlock a, b;
  a.SetFloat("_F", 1);
  a.SetTexture("_T", t1);
  b.SetTexture("_T", t1);
  b.SetFloat("_F", 1);
  EXPECT_EQ(a.Sheet().ContentHash(), b.Sheet().ContentHash());  // order of the writes does not matter
  b.SetTexture("_T", t2);
  EXPECT_NE(a.Sheet().ContentHash(), b.Sheet().ContentHash());  // texture identity does
  b.SetTexture("_T", t1);
  b.SetFloat("_F", 1.5f);
  EXPECT_NE(a.Sheet().ContentHash(), b.Sheet().ContentHash());
  b.Clear();
  EXPECT_TRUE(b.IsEmpty());

  // Hashes are remembered between draws: a copy, writes to the copy and a crowd of
  // other sheets in between must each still give the hash of the content as it is.
  const std::uint64_t of_a = a.Sheet().ContentHash();
  MaterialPropertyBlock c = a;
  EXPECT_EQ(c.Sheet().ContentHash(), of_a);
  c.SetFloat("_F", 3);
  EXPECT_NE(c.Sheet().ContentHash(), of_a);
  EXPECT_EQ(a.Sheet().ContentHash(), of_a);
  // Restoring the old value restores the old hash, so the hash depends on the content and not on
  // the number of writes.
  c.SetFloat("_F", 1);
  EXPECT_EQ(c.Sheet().ContentHash(), of_a);
  c.SetFloat("_G", 1);
  const std::uint64_t with_g = c.Sheet().ContentHash();
  // 600 other sheets are hashed in between, enough to crowd a small store of remembered hashes; c
  // must still get its own hash back.
  for (int i = 0; i < 600; ++i) {
    MaterialPropertyBlock other;
    other.SetFloat("_F", static_cast<float>(i));
    (void)other.Sheet().ContentHash();
  }
  EXPECT_EQ(c.Sheet().ContentHash(), with_g);
  c.SetFloat("_F", 1);
  EXPECT_EQ(c.Sheet().ContentHash(), with_g);  // the same value written again
  MaterialPropertyBlock d = c;
  d.SetFloat("_G", 1);
  EXPECT_EQ(d.Sheet().ContentHash(), with_g);
  // Built from nothing, in another order and with _G passing through 2, e ends with the same three
  // values as c and so must hash the same.
  MaterialPropertyBlock e;
  e.SetTexture("_T", t1);
  e.SetFloat("_F", 1);
  e.SetFloat("_G", 2);
  e.SetFloat("_G", 1);
  EXPECT_EQ(e.Sheet().ContentHash(), with_g);
}

TEST(LayersTest, SortingLayersOrderAndValues) {
  // Layers left by an earlier test would shift the order and the values checked here.
  SortingLayers::Reset();
  int fx = SortingLayers::Add("Effects");
  int ui = SortingLayers::Add("UI");
  int bg = SortingLayers::AddBelow("Background", "Default");
  EXPECT_EQ(SortingLayers::Add("Effects"), fx);
  EXPECT_EQ(SortingLayers::NamesInOrder(), (std::vector<std::string>{"Background", "Default", "Effects", "UI"}));
  // A layer's value is its distance from Default in the order, so Background below it is -1 and
  // UI, two above, is 2.
  EXPECT_EQ(SortingLayers::LayerValue(bg), -1);
  EXPECT_EQ(SortingLayers::LayerValue(SortingLayers::kDefaultId), 0);
  EXPECT_EQ(SortingLayers::LayerValue(fx), 1);
  EXPECT_EQ(SortingLayers::LayerValueFromName("UI"), 2);
  // An unknown name gets the value of Default, so the value cannot reveal a missing layer;
  // NameToId can, with -1.
  EXPECT_EQ(SortingLayers::LayerValueFromName("Nope"), 0);
  EXPECT_EQ(SortingLayers::IdToName(ui), "UI");
  EXPECT_EQ(SortingLayers::NameToId("Nope"), -1);
  EXPECT_EQ(SortingLayers::Add(""), -1);
  SortingLayers::Reset();
  EXPECT_FALSE(SortingLayers::IsValid(fx));
}

TEST(LayersTest, RenderLayersRegistry) {
  RenderLayers::Reset();
  EXPECT_EQ(RenderLayers::NameToLayer("Default"), 0);
  EXPECT_EQ(RenderLayers::NameToLayer("UI"), 5);
  int a = RenderLayers::Add("Drones");
  // Slots below 8 are passed over at first, though 1 is not the slot of either name looked up
  // above.
  EXPECT_EQ(a, 8);
  EXPECT_EQ(RenderLayers::Add("Drones"), a);
  EXPECT_TRUE(RenderLayers::Define(20, "Minimap"));
  EXPECT_FALSE(RenderLayers::Define(21, "Minimap"));  // the name is taken
  // Layers are bits of a 32-bit mask, so 31 is the last slot.
  EXPECT_FALSE(RenderLayers::Define(32, "Out"));
  // Unknown names add no bit to the mask and do not make the call fail.
  EXPECT_EQ(RenderLayers::GetMask({"Default", "Minimap", "Unknown"}), 1u | (1u << 20));
  EXPECT_EQ(RenderLayers::LayerToName(20), "Minimap");
  // The slots run out after 32 names.
  int added = 0;
  while (RenderLayers::Add("L" + std::to_string(added)) >= 0) ++added;
  // Default, UI, Drones and Minimap hold four slots. Reaching 28 more means that Add also fills
  // the free slots below 8, although its first pick was 8.
  EXPECT_EQ(added, 32 - 4);
  RenderLayers::Reset();
  EXPECT_EQ(RenderLayers::NameToLayer("Drones"), -1);
}

TEST(BoundsTest, TransformedBoxCoversTheCorners) {
  // Centre and half-size: the box spans x 0..2 and y -2..2.
  Bounds b{{1, 0, 0}, {1, 2, 0}};
  Bounds r = b.Transformed(Matrix4x4::TRS({10, 0, 0}, 90, {2, 1, 1}));
  // x: scaled by 2 then turned onto y.
  EXPECT_NEAR(r.center.x, 10, 1e-4f);
  // The centre (1, 0) is scaled to (2, 0), turned to (0, 2) and moved to (10, 2). The half-sizes
  // become 2 and 2, so the result spans x 8..12 and y 0..4.
  EXPECT_NEAR(r.center.y, 2, 1e-4f);
  EXPECT_NEAR(r.extents.x, 2, 1e-4f);
  EXPECT_NEAR(r.extents.y, 2, 1e-4f);
  // The probe is at z = 5, outside the flat box, yet it counts because the test ignores z. The
  // next probe starts at x = 12.1, just past the edge at 12.
  EXPECT_TRUE(r.Intersects2D({{12, 4, 5}, {0.1f, 0.1f, 0}}));
  EXPECT_FALSE(r.Intersects2D({{12.2f, 4, 0}, {0.1f, 0.1f, 0}}));
}

}  // namespace
}  // namespace orv
