#pragma once
// Shaders registered by name from GLSL ES 3.00 source, found by name at run time, plus the
// global shader values every draw can read.
//
// Source strings carry no #version line (it and the keyword #defines are prepended). What the
// renderer supplies:
//   attributes  in vec3 a_position; in vec4 a_color; in vec2 a_uv;   (meshes may add a_uv1: vec2)
//   uniforms    mat4 orv_MatrixVP (world to clip), mat4 orv_ObjectToWorld (identity for batched
//               geometry, which arrives in world space), vec4 orv_Time (t/20, t, 2t, 3t; scaled
//               seconds), vec4 orv_ScreenParams (target width, height, 1 + 1/width, 1 + 1/height)
// Every other uniform is looked up by its name: the draw's property block, then its material,
// then the global values, then the property's declared default. Sampler uniforms take textures
// the same way; an unset sampler binds white (or black when its default says so).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render_types.h"
#include "engine/render/texture.h"

namespace orv {

// Interned property names: comparing ids is cheaper than comparing strings on hot paths.
int PropertyId(std::string_view name);
const std::string& PropertyName(int id);

enum class PropertyType { Float, Color, Vector, VectorArray, Texture, Matrix };

struct ShaderProperty {
  std::string name;
  PropertyType type = PropertyType::Float;
  Vec4 default_value{};           // floats use x; colours use xyzw as rgba
  std::string default_texture = "white";  // "white" or "black"
};

struct ShaderDesc {
  std::string name;
  std::string vertex;    // GLSL ES 3.00 body, no #version
  std::string fragment;  // GLSL ES 3.00 body, no #version
  std::vector<ShaderProperty> properties;
  // Default blending of materials on this shader. With BlendMode::Custom the factors come from
  // the material's "_SrcBlend" / "_DstBlend" floats (BlendFactor numbers).
  BlendMode blend = BlendMode::Alpha;
  int render_queue = kTransparentQueue;
  std::map<std::string, std::string> tags;  // e.g. "RenderType" -> "Transparent"
};

class Shader {
 public:
  // Adds or replaces the shader of that name. Compilation waits for the first draw (or
  // Compile()); a shader that fails to compile logs its errors and draws nothing.
  static std::shared_ptr<Shader> Register(ShaderDesc desc);
  // nullptr when no shader has that name.
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Find, or the default sprite shader (with a warning naming the missing one).
  static std::shared_ptr<Shader> FindOrDefault(std::string_view name);
  // "Sprites/Default": unlit, vertex-coloured, textured with _MainTex tinted by _Color,
  // alpha-blended. Built-ins are registered on first use of any lookup.
  static std::shared_ptr<Shader> Default();
  static std::vector<std::string> RegisteredNames();

  const std::string& Name() const { return desc_.name; }
  const ShaderDesc& Desc() const { return desc_; }
  bool HasProperty(std::string_view name) const;
  const ShaderProperty* FindProperty(int id) const;
  int RenderQueue() const { return desc_.render_queue; }
  std::string GetTag(std::string_view tag) const;

  // Compiles the variant of the given keyword set now. False (with the log) on a compile or
  // link error, or without a GL context.
  bool Compile(std::span<const std::string> keywords = {});
  // Whether any compile attempted so far failed.
  bool Failed() const { return failed_; }

  // Global values, seen by every material that does not set the property itself.
  static void SetGlobalFloat(std::string_view name, float v);
  static void SetGlobalColor(std::string_view name, const Color& c);
  static void SetGlobalVector(std::string_view name, const Vec4& v);
  static void SetGlobalVectorArray(std::string_view name, std::span<const Vec4> values);
  static void SetGlobalMatrix(std::string_view name, const Matrix4x4& m);
  static void SetGlobalTexture(std::string_view name, TexturePtr texture);
  static float GetGlobalFloat(std::string_view name);
  static Color GetGlobalColor(std::string_view name);
  static Vec4 GetGlobalVector(std::string_view name);
  static TexturePtr GetGlobalTexture(std::string_view name);
  static void ClearGlobals();

  // Drops every compiled program (the context is going away).
  static void ReleaseAllGpu();

  explicit Shader(ShaderDesc desc);
  ~Shader();

  // Whether the vertex source declares a_position and a_uv as stated above, so that its
  // squares variant can make them from each square's corner (DrawContext::Squares).
  bool DrawsSquares() const { return squares_source_.has_value(); }

  // Renderer internal: the program of a keyword variant, compiled on demand. `squares`: the
  // variant that draws instanced squares (a_position and a_uv made from attributes orv_Corner,
  // per vertex, and orv_Square, per instance), null when the shader does not draw squares.
  struct Program;
  Program* Variant(std::span<const std::string> keywords, bool squares = false);

 private:
  ShaderDesc desc_;
  std::optional<std::string> squares_source_;  // the vertex source of the squares variants
  std::vector<int> property_ids_;
  std::map<std::string, std::unique_ptr<Program>> variants_;
  bool failed_ = false;
};

using ShaderPtr = std::shared_ptr<Shader>;

}  // namespace orv
