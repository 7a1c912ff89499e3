#pragma once
// Materials: a shader plus named values, blending, render queue and keywords; property blocks
// that override values per renderer without a new material.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/shader.h"

namespace orv {

// A set of named values. Setting a name again replaces its value (and type).
class PropertySheet {
 public:
  struct Value {
    int id = -1;
    PropertyType type = PropertyType::Float;
    Vec4 vec{};                 // Float (x), Color (rgba), Vector
    std::vector<Vec4> array;    // VectorArray
    Matrix4x4 matrix{};              // Matrix
    TexturePtr texture;         // Texture
  };

  void SetFloat(int id, float v);
  void SetColor(int id, const Color& c);
  void SetVector(int id, const Vec4& v);
  void SetVectorArray(int id, std::span<const Vec4> values);
  void SetMatrix(int id, const Matrix4x4& m);
  void SetTexture(int id, TexturePtr t);
  const Value* Find(int id) const;
  bool Remove(int id);
  void Clear();
  bool Empty() const { return values_.empty(); }
  const std::vector<Value>& Values() const { return values_; }
  // Changes on every write: lets callers notice edits cheaply.
  std::uint64_t Version() const { return version_; }
  // Equal content gives equal hashes (texture identity included).
  std::uint64_t ContentHash() const;

 private:
  Value& Slot(int id, PropertyType type);
  std::vector<Value> values_;
  std::uint64_t version_ = 0;
};

class Material {
 public:
  // A null shader means the default sprite shader.
  explicit Material(ShaderPtr shader = nullptr);
  static std::shared_ptr<Material> Create(ShaderPtr shader = nullptr);
  // A copy: same shader, values, keywords, queue and blending; a new identity.
  Material(const Material& other);
  Material& operator=(const Material&) = delete;
  ~Material();

  // The material every renderer without one draws with ("Sprites/Default").
  static const std::shared_ptr<Material>& DefaultSprite();

  std::string name;

  const ShaderPtr& GetShader() const { return shader_; }
  void SetShader(ShaderPtr shader);  // null: the default sprite shader

  // True when the shader declares the property (what materials built from a name test).
  bool HasProperty(std::string_view name) const;

  void SetFloat(std::string_view name, float v) { props_.SetFloat(PropertyId(name), v); }
  void SetInt(std::string_view name, int v) { SetFloat(name, static_cast<float>(v)); }
  void SetColor(std::string_view name, const Color& c) { props_.SetColor(PropertyId(name), c); }
  void SetVector(std::string_view name, const Vec4& v) { props_.SetVector(PropertyId(name), v); }
  void SetVectorArray(std::string_view name, std::span<const Vec4> v) { props_.SetVectorArray(PropertyId(name), v); }
  void SetMatrix(std::string_view name, const Matrix4x4& m) { props_.SetMatrix(PropertyId(name), m); }
  void SetTexture(std::string_view name, TexturePtr t) { props_.SetTexture(PropertyId(name), std::move(t)); }
  // Reads fall back to the shader's declared default, then zero / white / none.
  float GetFloat(std::string_view name) const;
  int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
  Color GetColor(std::string_view name) const;
  Vec4 GetVector(std::string_view name) const;
  std::vector<Vec4> GetVectorArray(std::string_view name) const;
  Matrix4x4 GetMatrix(std::string_view name) const;
  TexturePtr GetTexture(std::string_view name) const;

  // "_MainTex" and "_Color".
  void SetMainTexture(TexturePtr t) { SetTexture("_MainTex", std::move(t)); }
  TexturePtr MainTexture() const { return GetTexture("_MainTex"); }
  void SetMainColor(const Color& c) { SetColor("_Color", c); }
  Color MainColor() const;  // white when unset

  // -1 means the shader's queue.
  void SetRenderQueue(int queue) { render_queue_ = queue; }
  int RenderQueue() const;

  // Blending: an explicit mode set here wins; otherwise the shader's. BlendMode::Custom reads
  // "_SrcBlend" / "_DstBlend" from this material (One / Zero when unset).
  void SetBlendMode(BlendMode mode) { blend_override_ = mode; }
  void ClearBlendMode() { blend_override_.reset(); }
  BlendMode GetBlendMode() const;
  BlendState ResolvedBlend() const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::vector<std::string>& Keywords() const { return keywords_; }  // sorted

  void SetOverrideTag(std::string_view tag, std::string_view value);
  std::string GetTag(std::string_view tag) const;  // override, else the shader's, else ""

  // Stable per material and never reused: batching compares it.
  std::uint32_t Id() const { return id_; }
  const PropertySheet& Properties() const { return props_; }
  PropertySheet& MutableProperties() { return props_; }

 private:
  ShaderPtr shader_;
  PropertySheet props_;
  int render_queue_ = -1;
  std::optional<BlendMode> blend_override_;
  std::vector<std::string> keywords_;
  std::vector<std::pair<std::string, std::string>> tags_;
  std::uint32_t id_ = 0;
};

using MaterialPtr = std::shared_ptr<Material>;

// Per-renderer overrides of material values; the renderer copies the block it is given.
class MaterialPropertyBlock {
 public:
  void SetFloat(std::string_view name, float v) { sheet_.SetFloat(PropertyId(name), v); }
  void SetColor(std::string_view name, const Color& c) { sheet_.SetColor(PropertyId(name), c); }
  void SetVector(std::string_view name, const Vec4& v) { sheet_.SetVector(PropertyId(name), v); }
  void SetVectorArray(std::string_view name, std::span<const Vec4> v) { sheet_.SetVectorArray(PropertyId(name), v); }
  void SetMatrix(std::string_view name, const Matrix4x4& m) { sheet_.SetMatrix(PropertyId(name), m); }
  void SetTexture(std::string_view name, TexturePtr t) { sheet_.SetTexture(PropertyId(name), std::move(t)); }
  float GetFloat(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  Vec4 GetVector(std::string_view name) const;
  TexturePtr GetTexture(std::string_view name) const;
  bool Has(std::string_view name) const { return sheet_.Find(PropertyId(name)) != nullptr; }
  void Clear() { sheet_.Clear(); }
  bool IsEmpty() const { return sheet_.Empty(); }
  const PropertySheet& Sheet() const { return sheet_; }

 private:
  PropertySheet sheet_;
};

}  // namespace orv
