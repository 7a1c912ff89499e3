// The toolkit: configuration ranges, the generated glow textures, lines and spark systems.
#include <cmath>

#include "game/weapons/fx/fx_config.h"
#include "tests/game/weapons/fx/fx_fixture.h"

namespace orv::test {
namespace {

using weapons::RuntimeFx;

TEST(FxToolkitRanges, ConfigureClampsTheLook) {
  struct Case {
    float glow, beam, spark, sharp;
    float want_glow, want_beam, want_spark, want_sharp;
  };
  // The first row pushes every value out of range: glow 0.1 rises to 0.25, the beam fraction -1 to
  // 0 and sharpness 0.5 to 1, while the spark fraction 2 falls to 0.95. The second finds the upper
  // ends of glow (10 to 6) and sharpness (20 to 16), and the third passes through unchanged.
  const Case cases[] = {
      {0.1f, -1, 2, 0.5f, 0.25f, 0, 0.95f, 1},
      {10, 0.5f, 0.3f, 20, 6, 0.5f, 0.3f, 16},
      {3, 0.12f, 0.18f, 4, 3, 0.12f, 0.18f, 4},
  };
  for (const Case& c : cases) {
    RuntimeFx::Configure(c.glow, c.beam, c.spark, c.sharp);
    EXPECT_FLOAT_EQ(RuntimeFx::GlowWidthMultiplier(), c.want_glow);
    EXPECT_FLOAT_EQ(RuntimeFx::BeamCoreFraction(), c.want_beam);
    EXPECT_FLOAT_EQ(RuntimeFx::SparkCoreFraction(), c.want_spark);
    EXPECT_FLOAT_EQ(RuntimeFx::CoreSharpness(), c.want_sharp);
  }
  // The settings are static and this plain TEST has no fixture to restore them, so without the
  // reset they would carry over into later tests.
  RuntimeFx::ResetToDefaults();
}

TEST(FxToolkitRanges, ConfigureWeaponFeelClampsTheFeel) {
  struct Case {
    float flicker, jag;
    int subdiv;
    float punch;
    bool flash;
    float size, dust;
    float w_flicker, w_jag;
    int w_subdiv;
    float w_punch, w_size, w_dust;
  };
  // The first row gives floors for flicker (0.016), punch (1), flash size (0.01) and dust (0), and
  // ceilings for jaggedness (1) and subdivisions (3). The second gives the opposite ends of
  // jaggedness, subdivisions and punch (5 to 4). The flash switch is a plain bool and passes
  // through both times.
  const Case cases[] = {
      {0.001f, 2, 7, 0.5f, false, 0, -5, 0.016f, 1, 3, 1, 0.01f, 0},
      {0.1f, -1, -2, 5, true, 1, 30, 0.1f, 0, 0, 4, 1, 30},
  };
  for (const Case& c : cases) {
    RuntimeFx::ConfigureWeaponFeel(c.flicker, c.jag, c.subdiv, c.punch, c.flash, c.size, c.dust);
    EXPECT_FLOAT_EQ(RuntimeFx::BoltFlickerInterval(), c.w_flicker);
    EXPECT_FLOAT_EQ(RuntimeFx::BoltJaggedness(), c.w_jag);
    EXPECT_EQ(RuntimeFx::BoltSubdivisions(), c.w_subdiv);
    EXPECT_FLOAT_EQ(RuntimeFx::BeamWidthPunch(), c.w_punch);
    EXPECT_EQ(RuntimeFx::ImpactFlashEnabled(), c.flash);
    EXPECT_FLOAT_EQ(RuntimeFx::ImpactFlashSize(), c.w_size);
    EXPECT_FLOAT_EQ(RuntimeFx::DigDustPerSecond(), c.w_dust);
  }
  // The setters store as given.
  RuntimeFx::SetBoltSubdivisions(9);
  // ConfigureWeaponFeel would have cut the 9 to 3, so a caller of the setter has to keep the range
  // itself.
  EXPECT_EQ(RuntimeFx::BoltSubdivisions(), 9);
  RuntimeFx::ResetToDefaults();
}

using FxToolkitTest = FxTest;

TEST_F(FxToolkitTest, GlowTexturesCarryCoreInRedAndHaloInAlpha) {
  const auto& beam = RuntimeFx::BeamTexture();
  ASSERT_EQ(beam->Width(), 4);
  ASSERT_EQ(beam->Height(), 64);
  EXPECT_EQ(beam->name, "FxBeamSoft");
  struct Row {
    int row;
    int red, alpha;
  };
  // With 64 rows there is no middle row: 31 and 32 straddle the centre and must match, as must the
  // rims 0 and 63. The reds fit one minus a smoothstep of distance over the default core fraction
  // 0.12. Row 28 lies at distance 0.109375, a ratio of 0.911, which leaves 0.022 of 255, or 6.
  for (const Row r : {Row{31, 243, 252}, Row{32, 243, 252}, Row{28, 6, 232}, Row{0, 0, 9}, Row{63, 0, 9}}) {
    for (int x = 0; x < 4; ++x) {
      const Color32 p = beam->GetPixel32(x, r.row);
      EXPECT_EQ(p.r, r.red) << "row " << r.row;
      EXPECT_EQ(p.a, r.alpha) << "row " << r.row;
      EXPECT_EQ(p.g, 255);
      EXPECT_EQ(p.b, 255);
    }
  }
  const auto& dot = RuntimeFx::DotTexture();
  ASSERT_EQ(dot->Width(), 32);
  EXPECT_EQ(dot->name, "FxDotSoft");
  EXPECT_EQ(dot->GetPixel32(15, 15).r, 216);
  EXPECT_EQ(dot->GetPixel32(15, 15).a, 246);
  // A corner texel is 0.96875 from the centre on each axis, about 1.37 in all. That is past the
  // unit radius, so both masks must be zero or the sprite would show a square outline.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31}, std::pair{31, 31}}) {
    EXPECT_EQ(dot->GetPixel32(x, y).r, 0);
    EXPECT_EQ(dot->GetPixel32(x, y).a, 0);
  }
  for (const auto* t : {beam.get(), dot.get()}) {
    EXPECT_FALSE(t->HasMips());
    EXPECT_EQ(t->GetFilterMode(), FilterMode::Bilinear);
    // Bilinear sampling at the rim would blend in the opposite edge if the texture repeated.
    EXPECT_EQ(t->WrapModeU(), WrapMode::Clamp);
    EXPECT_EQ(t->WrapModeV(), WrapMode::Clamp);
  }
}

TEST_F(FxToolkitTest, MasksRoundHalvesToEven) {
  // 255 x (1 - 0.5)^... : a value of exactly x.5 goes to the even neighbour.
  EXPECT_EQ(weapons::FxCoreMask(0.5, 1.0), 128);  // 127.5 -> 128
  // The halo's distance runs from 0 at the centre to 1 at the rim, so it falls from full to
  // nothing.
  EXPECT_EQ(weapons::FxHalo(0.0), 255);
  EXPECT_EQ(weapons::FxHalo(1.0), 0);
  EXPECT_EQ(weapons::FxCoreMask(0.0, 0.0), 255);  // a zero fraction reads as 0.001
}

TEST_F(FxToolkitTest, NewLineIsADisabledGlowLine) {
  GameObject* parent = GameObject::Create("Ship");
  LineRenderer* line = RuntimeFx::NewLine(parent->transform(), "Beam", {1, 0.5f, 0, 1}, 0.1f, 2);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->gameObject()->name(), "Beam");
  EXPECT_EQ(line->transform()->parent(), parent->transform());
  // A new line stays hidden until its owner sets the points and enables it.
  EXPECT_FALSE(line->enabled());
  EXPECT_TRUE(line->useWorldSpace);
  EXPECT_EQ(line->PositionCount(), 2);
  // The requested width 0.1 is multiplied by the default glow multiplier 3, which leaves room for
  // the halo around the core.
  EXPECT_FLOAT_EQ(line->style.widthMultiplier, 0.3f);
  EXPECT_EQ(line->style.numCornerVertices, 2);
  EXPECT_EQ(line->style.numCapVertices, 4);
  EXPECT_EQ(line->SortingOrder(), 4);
  EXPECT_FLOAT_EQ(line->style.colorGradient.Evaluate(1).g, 0.5f);

  const auto& m = line->SharedMaterial();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m, RuntimeFx::SharedLineMaterial());
  EXPECT_EQ(m->name, "FxLineAdditive");
  EXPECT_EQ(m->GetShader()->Name(), RuntimeFx::kGlowShaderName);
  EXPECT_EQ(m->MainTexture(), RuntimeFx::BeamTexture());
  EXPECT_FLOAT_EQ(m->GetFloat("_CorePower"), 4);
  EXPECT_EQ(m->RenderQueue(), 3000);
  EXPECT_EQ(m->GetTag("RenderType"), "Transparent");
  EXPECT_TRUE(m->IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT"));
  EXPECT_FALSE(m->IsKeywordEnabled("_ALPHATEST_ON"));
  const BlendState blend = m->ResolvedBlend();
  // One plus One adds light to what is already drawn, so black texels leave the backdrop as it was
  // and overlapping glows brighten each other.
  EXPECT_EQ(blend.src, BlendFactor::One);
  EXPECT_EQ(blend.dst, BlendFactor::One);

  // Every line shares the one material.
  LineRenderer* other = RuntimeFx::NewLine(parent->transform(), "Other", Color::white(), 0.2f, 5);
  // A value set on this material therefore shows on every line that uses it; colour and width
  // belong in each line's own style.
  EXPECT_EQ(other->SharedMaterial(), m);
}

TEST_F(FxToolkitTest, NewGlowMaterialIsAnAdditiveGlowOfItsOwn) {
  const Texture2DPtr tex = Texture2D::Create(8, 8);
  const MaterialPtr a = RuntimeFx::NewGlowMaterial("Bullets", tex);
  const MaterialPtr b = RuntimeFx::NewGlowMaterial("Bullets", tex);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);  // each caller tunes its own
  EXPECT_NE(a, RuntimeFx::SharedLineMaterial());
  EXPECT_EQ(a->name, "Bullets");
  EXPECT_EQ(a->GetShader()->Name(), RuntimeFx::kGlowShaderName);
  EXPECT_EQ(a->MainTexture(), tex);
  const BlendState blend = a->ResolvedBlend();
  EXPECT_EQ(blend.src, BlendFactor::One);
  EXPECT_EQ(blend.dst, BlendFactor::One);
  // Tuning one material must leave its twin at the default power of 4, even though both have the
  // same name and texture.
  a->SetFloat("_CorePower", 1.5f);
  EXPECT_FLOAT_EQ(b->GetFloat("_CorePower"), 4);
}

// Colours that a line already has are skipped; any other gradient ends as setting them would.
TEST_F(FxToolkitTest, SetLineColorsEndsWithTheGradientOfTheColours) {
  const Color orange{1, 0.5f, 0, 1}, faded{1, 0.5f, 0, 0.25f}, blue{0, 0.3f, 1, 1};
  Gradient fixed = Gradient::TwoColors(orange, blue);
  fixed.mode = GradientMode::Fixed;
  struct Case {
    const char* name;
    Gradient before;
    Color start, end;
  };
  // Each row defeats a shortcut in the "already has these colours" check. Comparing only red,
  // green and blue misses the alpha fade, comparing only keys misses the Fixed mode, and comparing
  // only the two ends misses the extra middle key.
  const Case cases[] = {
      {"the same colours", Gradient::TwoColors(orange, blue), orange, blue},
      {"swapped ends", Gradient::TwoColors(orange, blue), blue, orange},
      {"only the alpha fades", Gradient::TwoColors(orange, orange), faded, faded},
      {"the same keys held, not blended", fixed, orange, blue},
      {"three keys", Gradient({{orange, 0}, {blue, 0.5f}, {blue, 1}}, {{1, 0}, {1, 1}}), orange, blue},
      {"the default white", Gradient(), Color::white(), Color::white()},
  };
  GameObject* parent = GameObject::Create("Ship");
  LineRenderer* line = RuntimeFx::NewLine(parent->transform(), "Beam", orange, 0.1f, 2);
  for (const Case& c : cases) {
    // One line serves all the cases, so the starting gradient is written directly to wipe out the
    // previous result.
    line->style.colorGradient = c.before;
    RuntimeFx::SetLineColors(line, c.start, c.end);
    EXPECT_EQ(line->style.colorGradient, Gradient::TwoColors(c.start, c.end)) << c.name;
  }
  RuntimeFx::SetLineColors(nullptr, orange, blue);  // no line: nothing to do
}

TEST_F(FxToolkitTest, ConfigureRebuildsTheLooksForTheNextLine) {
  // This line and the two pointers must be taken before Configure: they keep the old look alive to
  // compare with the new one.
  LineRenderer* before = RuntimeFx::NewLine(nullptr, "A", Color::white(), 0.1f, 2);
  const MaterialPtr old_material = before->SharedMaterial();
  const Texture2DPtr old_texture = RuntimeFx::BeamTexture();
  RuntimeFx::Configure(1, 0.5f, 0.5f, 2);
  LineRenderer* after = RuntimeFx::NewLine(nullptr, "B", Color::white(), 0.1f, 2);
  EXPECT_NE(after->SharedMaterial(), old_material);
  EXPECT_NE(RuntimeFx::BeamTexture(), old_texture);
  EXPECT_FLOAT_EQ(after->SharedMaterial()->GetFloat("_CorePower"), 2);
  EXPECT_FLOAT_EQ(after->style.widthMultiplier, 0.1f);
  // Row 28 (d = 0.109375) was outside the old core and is inside the wider one.
  EXPECT_EQ(old_texture->GetPixel32(0, 28).r, 6);
  // At fraction 0.5 the ratio for this row is only 0.219, so the smoothstep leaves about 0.877 of
  // 255, near 224.
  EXPECT_GT(RuntimeFx::BeamTexture()->GetPixel32(0, 28).r, 200);
  // Lines made earlier keep the material they were given, so a new configuration reaches only
  // lines made after it.
  EXPECT_EQ(before->SharedMaterial(), old_material);
}

TEST_F(FxToolkitTest, SparkSystemsEmitOnlyOnDemand) {
  ParticleSystem* ps = RuntimeFx::NewSparkSystem(nullptr, {0, 1, 0, 1}, 0.1f, 0.5f, 2);
  EXPECT_EQ(ps->gameObject()->name(), "Sparks");
  EXPECT_FLOAT_EQ(ps->main.startSize.constant, 0.3f);
  EXPECT_FLOAT_EQ(ps->main.startLifetime.constant, 0.5f);
  EXPECT_FLOAT_EQ(ps->main.startSpeed.constant, 2);
  EXPECT_EQ(ps->main.simulationSpace, ParticleSimulationSpace::World);
  EXPECT_EQ(ps->main.maxParticles, 1024);
  EXPECT_FALSE(ps->main.playOnAwake);
  EXPECT_EQ(ps->SortingOrder(), 5);
  EXPECT_EQ(ps->SharedMaterial(), RuntimeFx::SharedParticleMaterial());
  EXPECT_EQ(ps->SharedMaterial()->MainTexture(), RuntimeFx::DotTexture());
  // Alpha fades from birth to death in white.
  EXPECT_FLOAT_EQ(ps->colorOverLifetime.color.Evaluate(0).a, 1);
  EXPECT_FLOAT_EQ(ps->colorOverLifetime.color.Evaluate(1).a, 0);

  FixedStepDriver driver(1.0 / 60);
  // Ten frames without a request would reveal any emission over time.
  driver.RunFrames(10);
  EXPECT_EQ(ps->ParticleCount(), 0);
  // A count of zero and a null system are both accepted and emit nothing.
  RuntimeFx::EmitAt(ps, {1, 2, 0}, 0);
  RuntimeFx::EmitAt(nullptr, {1, 2, 0}, 3);
  EXPECT_EQ(ps->ParticleCount(), 0);
  RuntimeFx::EmitAt(ps, {1, 2, 0}, 3);
  ASSERT_EQ(ps->ParticleCount(), 3);
  for (const Particle& p : ps->Particles()) {
    // No frame runs between emitting and reading, so the start speed of 2 has not moved the
    // particles yet. The tolerance covers only the small scatter around the requested world
    // position; one 1/60 step could add 0.033 and break it.
    EXPECT_NEAR(p.position.x, 1, 0.021);
    EXPECT_NEAR(p.position.y, 2, 0.021);
  }
}

TEST_F(FxToolkitTest, SceneRootIsMadeAgainAfterItWasDestroyed) {
  Transform* root = RuntimeFx::SceneFxRoot();
  EXPECT_EQ(root->gameObject()->name(), "[FX]");
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_EQ(RuntimeFx::SceneFxRoot(), root);
  // The object has to be gone before the next call, so this cannot be the Destroy that waits for
  // the end of the frame. A stale cached pointer would then be returned.
  DestroyImmediate(root->gameObject());
  Transform* again = RuntimeFx::SceneFxRoot();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->gameObject()->name(), "[FX]");
}

TEST_F(FxToolkitTest, SmoothStepIsClampedHermite) {
  EXPECT_FLOAT_EQ(RuntimeFx::SmoothStep01(0, 1, -1), 0);
  EXPECT_FLOAT_EQ(RuntimeFx::SmoothStep01(0, 1, 0.5f), 0.5f);
  // Here t is 0.5 / 2 = 0.25, and 3 x 0.0625 - 2 x 0.015625 = 0.15625. Inputs outside the edges,
  // such as -1 and 3, stop at 0 and 1.
  EXPECT_FLOAT_EQ(RuntimeFx::SmoothStep01(0, 2, 0.5f), 0.15625f);
  EXPECT_FLOAT_EQ(RuntimeFx::SmoothStep01(0, 1, 3), 1);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

using weapons::FxConfig;

TEST_F(FxToolkitTest, ConfigurationAssetReadsOverTheDefaultsAndApplies) {
  // The shipped file says what the built-in defaults say.
  const FxConfig shipped = weapons::LoadFxConfig(ORV_SOURCE_DIR "/assets");
  // Comparing the JSON text covers every serialized field at once, so a changed default has to be
  // changed in the asset too.
  EXPECT_EQ(ToJsonText(shipped), ToJsonText(FxConfig{}));

  FxConfig c;
  ASSERT_TRUE(weapons::ReadFxConfig(R"({"GlowWidthMultiplier": 0.1, "BoltSubdivisions": 9,
                                       "EnableImpactFlash": false, "DigDustPerSecond": -3})",
                                    c));
  EXPECT_FLOAT_EQ(c.BeamCoreFraction, 0.12f);  // absent: the default
  // Values from a file end up in the same ranges as direct calls: glow 0.1 becomes 0.25, 9
  // subdivisions become 3 and dust -3 becomes 0.
  weapons::ApplyFxConfig(c);
  EXPECT_FLOAT_EQ(RuntimeFx::GlowWidthMultiplier(), 0.25f);
  EXPECT_EQ(RuntimeFx::BoltSubdivisions(), 3);
  EXPECT_FALSE(RuntimeFx::ImpactFlashEnabled());
  EXPECT_FLOAT_EQ(RuntimeFx::DigDustPerSecond(), 0);

  FxConfig kept;
  kept.CoreSharpness = 7;
  // A failed read must leave the caller's config as it was. The 7 survives both broken syntax and
  // a value of the wrong type.
  EXPECT_FALSE(weapons::ReadFxConfig("{not json", kept));
  EXPECT_FALSE(weapons::ReadFxConfig(R"({"CoreSharpness": "sharp"})", kept));
  EXPECT_FLOAT_EQ(kept.CoreSharpness, 7);
  // A missing folder gives the defaults rather than an error.
  EXPECT_EQ(ToJsonText(weapons::LoadFxConfig("/nonexistent")), ToJsonText(FxConfig{}));
}

}  // namespace
}  // namespace orv::test
