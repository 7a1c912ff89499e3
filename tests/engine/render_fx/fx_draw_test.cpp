// Lines, trails, particles and factory sprites drawn headless, checked pixel by pixel.
#include <gtest/gtest.h>

#include "engine/render/draw_recorder.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_factory.h"
#include "engine/render/trail_renderer.h"
#include "tests/engine/render/render_fixture.h"

namespace orv::test {
namespace {

const Color32 kRed{255, 0, 0, 255};
const Color32 kGreen{0, 255, 0, 255};
const Color32 kBlack{0, 0, 0, 255};

using FxDrawTest = RenderTest;

TEST_F(FxDrawTest, LinesInWorldAndLocalSpace) {
  MakeCamera();
  auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
  const Vec3 pts[] = {{-20, 0, 0}, {20, 0, 0}};
  line->SetPositions(pts);
  line->style.widthMultiplier = 4.f;
  line->SetColors(Color::red(), Color::red());

  // A closed square in the local space of an object 10 units to the right.
  GameObject* box = GameObject::Create("Box");
  box->transform()->setPosition({10, 16, 0});
  auto* loop = box->AddComponent<LineRenderer>();
  const Vec3 square[] = {{-6, -6, 0}, {6, -6, 0}, {6, 6, 0}, {-6, 6, 0}};
  loop->SetPositions(square);
  loop->useWorldSpace = false;
  loop->SetLoop(true);
  loop->style.widthMultiplier = 2.f;
  loop->SetColors(Color::green(), Color::green());

  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(32, 32), kRed));
  EXPECT_TRUE(Near(Pixel(13, 33), kRed));
  EXPECT_TRUE(Near(Pixel(32, 34), kBlack));  // 2 units above the centre line: outside width 4
  EXPECT_TRUE(Near(Pixel(10, 32), kBlack));  // before the start, no caps
  // The square's right edge runs at world x = 16, its top at y = 22.
  EXPECT_TRUE(Near(Pixel(48, 48), kGreen));
  EXPECT_TRUE(Near(Pixel(42, 54), kGreen));
  EXPECT_TRUE(Near(Pixel(42, 48), kBlack));  // its inside is empty
}

TEST_F(FxDrawTest, ParticlesDrawWhereTheyAreAndMoveWithTheFrames) {
  MakeCamera();
  GameObject* go = GameObject::Create("Sparks");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->emission.rateOverTime = 0.f;
  ps->shape.enabled = false;
  EmitParams at;
  at.position = Vec3(10, 10, 0);
  at.velocity = Vec3(10, 0, 0);
  at.startSize = 6.f;
  at.startLifetime = 1.5f;
  at.startColor = Color::green();
  ps->Emit(at, 1);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(42, 42), kGreen));
  EXPECT_TRUE(Near(Pixel(46, 42), kBlack));
  EXPECT_FALSE(ps->IsPlaying());

  FixedStepDriver driver(0.1);
  driver.RunFrames(10);  // one second at 10 units per second
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(52, 42), kGreen));
  EXPECT_TRUE(Near(Pixel(42, 42), kBlack));
  driver.RunFrames(6);
  EXPECT_EQ(ps->ParticleCount(), 0);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(57, 42), kBlack));
}

// Particles drawn as squares (the GPU makes the corners) land on exactly the pixels they would as
// quads: sizes and places off the pixel grid, a particle system that moved with its object, a
// shader that reads uv and colour, and a system with a turned particle (it goes as quads).
TEST_F(FxDrawTest, SquaresDrawThePixelsTheirQuadsWould) {
  MakeCamera(Color(0.1f, 0.1f, 0.2f, 1));
  ShaderDesc uv;
  uv.name = "Test/UvTint";
  uv.vertex = R"(
in vec3 a_position;
in vec4 a_color;
in vec2 a_uv;
uniform mat4 orv_MatrixVP;
uniform mat4 orv_ObjectToWorld;
out vec4 v_color;
out vec2 v_uv;
void main() {
  gl_Position = orv_MatrixVP * (orv_ObjectToWorld * vec4(a_position, 1.0));
  v_color = a_color;
  v_uv = a_uv;
}
)";
  uv.fragment = R"(
precision highp float;
in vec4 v_color;
in vec2 v_uv;
out vec4 o_color;
void main() { o_color = vec4(v_color.rgb * vec3(v_uv, 1.0), v_color.a); }
)";
  const MaterialPtr uv_material = Material::Create(Shader::Register(uv));
  ASSERT_TRUE(uv_material->GetShader()->DrawsSquares());

  auto system = [](const char* name, Vec3 at, ParticleSimulationSpace space) {
    GameObject* go = GameObject::Create(name);
    go->transform()->setPosition(at);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.simulationSpace = space;
    ps->emission.rateOverTime = 0.f;
    ps->shape.enabled = false;
    return ps;
  };
  auto emit = [](ParticleSystem* ps, Vec3 p, float size, Color c, float rotation = 0.f) {
    EmitParams e;
    e.position = p;
    e.velocity = Vec3{};
    e.startSize = size;
    e.startLifetime = 5.f;
    e.startColor = c;
    e.rotation = rotation;
    ps->Emit(e, 1);
  };
  ParticleSystem* world = system("World", {}, ParticleSimulationSpace::World);
  emit(world, {-20.3f, 11.6f, 0}, 7.3f, Color(1, 0.5f, 0.2f, 0.8f));
  emit(world, {-9.5f, 12.5f, 0}, 4.f, Color(0.2f, 1, 0.6f, 1));
  emit(world, {-14.1f, 8.2f, 0}, 2.6f, Color(0.9f, 0.9f, 1, 0.5f));
  ParticleSystem* local = system("Local", {10.25f, -6.5f, 0}, ParticleSimulationSpace::Local);
  local->SetSharedMaterial(uv_material);
  emit(local, {1.5f, 2.25f, 0}, 9.1f, Color::white());
  emit(local, {-6.f, -8.7f, 0}, 5.5f, Color(1, 1, 0, 1));
  ParticleSystem* turned = system("Turned", {}, ParticleSimulationSpace::World);
  emit(turned, {12.f, 18.f, 0}, 6.f, Color(0.4f, 0.6f, 1, 1));
  emit(turned, {20.f, 18.f, 0}, 6.f, Color(0.4f, 0.6f, 1, 1), 30.f);
  local->transform()->setPosition({11.75f, -5.5f, 0});  // moved since its particles were made
  FixedStepDriver(0.f).RunFrames(1);

  DrawRecorder rec;
  rec.RecordCamera(*Camera::Main());
  EXPECT_EQ(rec.SquareList().size(), 5u) << "the upright systems go as squares, the turned one as quads";
  EXPECT_EQ(rec.Vertices().size(), 8u);

  int w = 0, h = 0;
  Renderer::RenderFrame();
  const auto squares = Renderer::ReadScreenPixels(&w, &h);
  ParticleSystem::SetDrawAsSquares(false);
  Renderer::RenderFrame();
  const auto quads = Renderer::ReadScreenPixels(&w, &h);
  ParticleSystem::SetDrawAsSquares(true);
  ASSERT_EQ(squares.size(), quads.size());
  std::size_t differing = 0, lit = 0;
  for (std::size_t i = 0; i < squares.size(); ++i) {
    differing += !(squares[i] == quads[i]);
    lit += quads[i].r > 40;
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(lit, 150u) << "the particles were on screen";
}

TEST_F(FxDrawTest, ATrailFollowsItsObject) {
  MakeCamera();
  GameObject* go = GameObject::Create("Comet");
  go->transform()->setPosition({-20, -10, 0});
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->time = 10.f;
  trail->minVertexDistance = 0.5f;
  trail->style.widthMultiplier = 4.f;
  trail->style.SetColors(Color::red(), Color::red());
  FixedStepDriver driver(0.1);
  for (int i = 0; i <= 20; ++i) {
    go->transform()->setPosition({-20.f + 2.f * i, -10, 0});
    driver.RunFrames(1);
  }
  EXPECT_GT(trail->PositionCount(), 15);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(20, 22), kRed));
  EXPECT_TRUE(Near(Pixel(44, 22), kRed));
  EXPECT_TRUE(Near(Pixel(32, 26), kBlack));
  trail->Clear();
  trail->emitting = false;
  driver.RunFrames(1);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(32, 22), kBlack));
}

TEST_F(FxDrawTest, FactorySpritesBlendWithTheirAlpha) {
  MakeCamera();
  SpriteFactory::SetPixelsPerUnit(1.f);
  auto* sr = GameObject::Create("Dot")->AddComponent<SpriteRenderer>();
  sr->SetSprite(SpriteFactory::Circle(20, Color::white()));
  sr->color = Color::red();
  Renderer::RenderFrame();
  SpriteFactory::SetPixelsPerUnit(100.f);
  SpriteFactory::ClearCache();
  EXPECT_TRUE(Near(Pixel(32, 32), kRed));
  EXPECT_TRUE(Near(Pixel(32, 38), kRed));
  EXPECT_LT(Pixel(32, 42).r, 128);  // just past the rim
  EXPECT_TRUE(Near(Pixel(23, 23), kBlack));  // the quad's corner is outside the disc
}

TEST_F(FxDrawTest, MagnifiedFactorySpritesHaveNoDarkRim) {
  // Filtering between an edge texel and a clear one must not pull in black: a shape drawn
  // large over a background of its own colour shows that colour everywhere across it.
  struct Case {
    const char* what;
    SpritePtr sprite;
    Color colour;
  };
  SpriteFactory::SetPixelsPerUnit(1.f);
  const Case cases[] = {
      {"white disc over white", SpriteFactory::Circle(8), Color::white()},
      {"red ring over red", SpriteFactory::Ring(8, 2.f, Color::red()), Color::red()},
      {"green triangle over green", SpriteFactory::Triangle(8, Color::green()), Color::green()},
  };
  SpriteFactory::SetPixelsPerUnit(100.f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeCamera(c.colour);
    GameObject* go = GameObject::Create("Big");
    go->transform()->setLocalScale({6, 6, 1});  // 48 px across
    go->AddComponent<SpriteRenderer>()->SetSprite(c.sprite);
    Renderer::RenderFrame();
    const Color32 want = Color32::FromColor(c.colour);
    for (int x = 4; x < 60; ++x) EXPECT_TRUE(NearRgb(Pixel(x, 30), want, 3)) << "x " << x;
    Engine::Reset();
  }
  SpriteFactory::ClearCache();
}

}  // namespace
}  // namespace orv::test
