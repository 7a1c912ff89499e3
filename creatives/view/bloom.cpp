/*
 * Shows a scene camera's picture through a bloom pass. Apply points that camera at a texture as
 * large as its target, fills a material with the settings and sets up a second camera in front of
 * a quad that carries the material. Remove undoes this and may run more than once, since it tests
 * what it releases; Apply starts with it, so new settings can be applied over old ones.
 */
#include "creatives/view/bloom.h"

#include <algorithm>

#include "engine/platform/math.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"

namespace orv::creatives {

namespace {

// Far from any creative's scene, so the scene camera never sees the composite quad.
constexpr float kOutputX = 100000;

const char* const kVertex = R"(
in vec3 a_position;
in vec4 a_color;
in vec2 a_uv;
uniform mat4 orv_MatrixVP;
uniform mat4 orv_ObjectToWorld;
out vec2 v_uv;
void main() {
  gl_Position = orv_MatrixVP * (orv_ObjectToWorld * vec4(a_position, 1.0));
  v_uv = a_uv;
}
)";

// Three rings of eight taps, weighted towards the centre, gather what lies above the threshold.
const char* const kFragment = R"(
precision mediump float;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _BloomTint;
uniform vec4 _BloomParams;  // threshold, intensity, radius in uv, aspect
out vec4 fragColor;
void main() {
  vec3 base = texture(_MainTex, v_uv).rgb;
  vec3 acc = vec3(0.0);
  float total = 0.0;
  for (int ring = 1; ring <= 3; ++ring) {
    float r = _BloomParams.z * float(ring) / 3.0;
    float w = 1.0 / float(ring);
    for (int k = 0; k < 8; ++k) {
      float a = 0.7853982 * float(k) + 0.39 * float(ring);
      vec2 off = vec2(cos(a) / _BloomParams.w, sin(a)) * r;
      vec3 s = texture(_MainTex, v_uv + off).rgb;
      acc += max(s - vec3(_BloomParams.x), vec3(0.0)) * w;
      total += w;
    }
  }
  fragColor = vec4(base + _BloomParams.y * _BloomTint.rgb * acc / total * 1.2, 1.0);
}
)";

// Later calls find the registered shader by name; the property defaults here serve until Apply
// sets its own values.
std::shared_ptr<Shader> BloomShader() {
  if (auto s = Shader::Find(BloomShaderName())) return s;
  ShaderDesc d;
  d.name = BloomShaderName();
  d.vertex = kVertex;
  d.fragment = kFragment;
  d.properties = {{"_MainTex", PropertyType::Texture, {}, "black"},
                  {"_BloomTint", PropertyType::Color, {1, 1, 1, 1}},
                  {"_BloomParams", PropertyType::Vector, {0.9f, 1.5f, 0.02f, 1}}};
  d.blend = BlendMode::Opaque;
  return Shader::Register(std::move(d));
}

}  // namespace

const char* BloomShaderName() { return "Creatives/Bloom"; }

bool BloomPass::Apply(Camera* scene, const BloomSettings& s) {
  // First lets go of an earlier texture, so the size below is not read from a target this pass
  // set.
  Remove();
  if (!scene) return false;
  const int w = scene->TargetWidth(), h = scene->TargetHeight();
  if (w <= 0 || h <= 0) return false;
  target_ = RenderTexture::Create(w, h, 0);
  scene->SetTargetTexture(target_);
  scene_ = scene;

  // For 1080 x 1920 the aspect is 0.5625, so the quad is 1.125 by 2 units and fills a view of
  // orthographic size 1. The shader divides the horizontal offset by it to keep the rings round on
  // the screen.
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  material_ = Material::Create(BloomShader());
  material_->SetTexture("_MainTex", target_);
  material_->SetColor("_BloomTint", s.Tint);
  // The scene's texture holds 8-bit colours, so the threshold is read on that scale; scatter
  // spreads the glow up to a twentieth of the screen's height.
  material_->SetVector("_BloomParams", {std::max(0.0f, s.Threshold) * 0.6f, std::max(0.0f, s.Intensity),
                                        0.004f + 0.046f * math::Clamp01(s.Scatter), aspect});

  // Has no parent, so destroying a view's objects does not reach it; Remove does.
  GameObject* out = GameObject::Create("BloomOutput");
  output_ = out;
  out->transform()->setPosition({kOutputX, 0, -10});
  auto* cam = out->AddComponent<Camera>();
  cam->orthographicSize = 1;
  // Drawn after the scene camera, so the texture holds this frame's picture when it is shown.
  cam->depth = scene->depth + 1;
  cam->backgroundColor = Color::black();
  GameObject* quad = GameObject::Create("Composite", out->transform());
  quad->transform()->setLocalPosition({0, 0, 10});
  auto mesh = Mesh::Create();
  const Vec3 v[4] = {{-aspect, -1, 0}, {aspect, -1, 0}, {aspect, 1, 0}, {-aspect, 1, 0}};
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::int32_t idx[6] = {0, 1, 2, 0, 2, 3};
  mesh->SetVertices(v);
  mesh->SetUVs(0, uv);
  mesh->SetTriangles(idx);
  auto* r = quad->AddComponent<MeshRenderer>();
  r->SetMesh(mesh);
  r->SetSharedMaterial(material_);
  return true;
}

void BloomPass::Remove() {
  // The camera leaves the texture before the references to it are dropped.
  if (scene_) scene_->SetTargetTexture(nullptr);
  scene_ = Ref<Camera>();
  if (output_) DestroyImmediate(output_.get());
  output_ = Ref<GameObject>();
  target_ = nullptr;
  material_ = nullptr;
}

}  // namespace orv::creatives
