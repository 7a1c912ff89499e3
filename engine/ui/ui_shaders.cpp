#include "engine/ui/ui_shaders.h"

#include <unordered_map>

#include "engine/render/builtin_shaders.h"
#include "engine/render/shader.h"

namespace orv::ui::detail {
namespace {

constexpr const char* kBatchShader = "UI/Batched";

// The distance field is sampled and its derivative taken outside any branch (derivatives inside
// non-uniform control flow are undefined where a pixel quad spans two modes); the sprite page is
// read only in its branch, with the uv derivatives taken outside, so solid quads cost one fetch.
// The text and sprite formulas are those of "UI/Text Distance Field" and "Sprites/Default".
const char* kBatchFragment = R"(
precision highp float;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform sampler2D _FontTex;
out vec4 o_color;
void main() {
  vec2 uv_dx = dFdx(v_uv);
  vec2 uv_dy = dFdy(v_uv);
  float d = texture(_FontTex, vec2(v_uv.x - 4.0, v_uv.y)).a;
  float w = clamp(fwidth(d) * 0.7, 0.002, 0.25);
  if (v_uv.x > 3.0) {
    o_color = vec4(v_color.rgb, v_color.a * smoothstep(0.5 - w, 0.5 + w, d));
  } else if (v_uv.x < -3.0) {
    o_color = v_color;
  } else {
    o_color = textureGrad(_MainTex, v_uv, uv_dx, uv_dy) * v_color;
  }
}
)";

ShaderPtr BatchShader() {
  ShaderPtr shader = Shader::Find(kBatchShader);
  if (shader) return shader;
  ShaderDesc d;
  d.name = kBatchShader;
  d.vertex = kTintedVertexShader;
  d.fragment = kBatchFragment;
  d.properties = {{"_MainTex", PropertyType::Texture, {}, "white"},
                  {"_FontTex", PropertyType::Texture, {}, "white"},
                  {"_Color", PropertyType::Color, {1, 1, 1, 1}, "white"}};
  d.blend = BlendMode::Alpha;
  d.render_queue = kTransparentQueue;
  return Shader::Register(d);
}

// Never freed: materials must not outlive the renderer's registries at exit.
std::unordered_map<const Texture*, MaterialPtr>& Materials() {
  static auto* m = new std::unordered_map<const Texture*, MaterialPtr>();
  return *m;
}

MaterialPtr Make(const TexturePtr& page) {
  auto mat = Material::Create(BatchShader());
  mat->name = "UI Batched";
  if (page) mat->SetTexture("_FontTex", page);
  return mat;
}

}  // namespace

namespace {
bool g_batching = true;
std::uint64_t g_batch_generation = 1;
}
void SetUiBatching(bool on) {
  if (on != g_batching) ++g_batch_generation;
  g_batching = on;
}
bool UiBatching() { return g_batching; }
std::uint64_t BatchGeneration() { return g_batch_generation; }

void RegisterFontPage(const TexturePtr& page) {
  if (page && !Materials().count(page.get())) {
    Materials()[page.get()] = Make(page);
    ++g_batch_generation;
  }
}

void UnregisterFontPage(const Texture* page) {
  if (page && Materials().erase(page)) ++g_batch_generation;
}

const Material* UiBatchMaterial(const Texture* font_page) {
  auto& m = Materials();
  if (auto it = m.find(font_page); it != m.end()) return it->second.get();
  if (!font_page) {
    ++g_batch_generation;
    return (m[nullptr] = Make(nullptr)).get();
  }
  return nullptr;
}

}  // namespace orv::ui::detail
