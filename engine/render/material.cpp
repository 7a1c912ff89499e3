/*
 * Keeps shader property values in sheets keyed by integer id, and works out the values a material
 * ends up with. The sheet setters go through Slot, which finds or adds the entry and draws a fresh
 * version; ContentHash uses that version to avoid hashing unchanged values again. A material
 * answers from its own sheet first and, for floats, vectors and colours, then from its shader's
 * defaults. Property blocks read a sheet through the same Lookup but have no shader behind them,
 * so a missing name gives a fixed fallback.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <atomic>
#include <span>

namespace orv {

// ---- PropertySheet --------------------------------------------------------------------------

namespace {

// Versions are unique over every sheet, so a version names one content: a copy carries its
// source's version with its values, and any write draws a new one. That lets the content hash,
// asked for on every draw with overrides, be remembered by version alone.
std::uint64_t NextSheetVersion() {
  // Only uniqueness matters, not ordering against other memory, so relaxed is enough. The + 1
  // makes the first version 1 and leaves 0 free to mean "no version".
  static std::atomic<std::uint64_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

// One remembered hash. Version 0 marks an unused entry, as NextSheetVersion starts at 1.
struct HashMemo {
  std::uint64_t version = 0;
  std::uint64_t hash = 0;
};
// Entries are picked by version modulo this size, so versions 5 and 261 share entry 5. The later
// one overwrites the earlier, which costs a rehash but never gives a wrong hash, because the full
// version is compared.
constexpr std::size_t kHashMemo = 256;

std::uint64_t HashValues(const std::vector<PropertySheet::Value>& values) {
  // FNV-1a over the values in id order, so the order of the Set calls does not matter; a
  // handful of values sorts on the stack.
  constexpr std::size_t kOnStack = 16;
  const PropertySheet::Value* on_stack[kOnStack];
  std::vector<const PropertySheet::Value*> on_heap;
  // Views whichever buffer is in use, so both are declared outside the branch to outlive it.
  // Pointers are sorted rather than the values, which leaves the sheet's own order alone.
  std::span<const PropertySheet::Value*> sorted;
  if (values.size() <= kOnStack) {
    sorted = {on_stack, values.size()};
  } else {
    on_heap.resize(values.size());
    sorted = on_heap;
  }
  for (std::size_t i = 0; i < values.size(); ++i) sorted[i] = &values[i];
  // Slot keeps ids unique within a sheet, so there are no ties for an unstable sort to reorder.
  std::sort(sorted.begin(), sorted.end(),
            [](const PropertySheet::Value* x, const PropertySheet::Value* y) { return x->id < y->id; });
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  };
  for (const PropertySheet::Value* v : sorted) {
    mix(&v->id, sizeof v->id);
    mix(&v->type, sizeof v->type);
    switch (v->type) {
      case PropertyType::Float:
      case PropertyType::Color:
      // SetFloat zeroes the other three components, so hashing the whole vector is consistent for
      // floats too.
      case PropertyType::Vector: mix(&v->vec, sizeof v->vec); break;
      case PropertyType::VectorArray:
        if (!v->array.empty()) mix(v->array.data(), v->array.size() * sizeof(Vec4));
        break;
      case PropertyType::Matrix: mix(v->matrix.m, sizeof v->matrix.m); break;
      case PropertyType::Texture: {
        // A texture counts by its id, not its pixels, and a null texture counts as 0.
        std::uint32_t tid = v->texture ? v->texture->Id() : 0;
        mix(&tid, sizeof tid);
        break;
      }
    }
  }
  return h;
}

}  // namespace

// Each call draws a new version, even if the value then written is the same as before. A reused
// entry changes type but keeps the fields of its earlier type; HashValues reads just the field the
// current type selects. The reference is good only until the next entry is added or removed, so
// callers write through it at once.
PropertySheet::Value& PropertySheet::Slot(int id, PropertyType type) {
  version_ = NextSheetVersion();
  for (Value& v : values_)
    if (v.id == id) {
      v.type = type;
      return v;
    }
  values_.push_back(Value{});
  values_.back().id = id;
  values_.back().type = type;
  return values_.back();
}

void PropertySheet::SetFloat(int id, float v) { Slot(id, PropertyType::Float).vec = {v, 0, 0, 0}; }
void PropertySheet::SetColor(int id, const Color& c) { Slot(id, PropertyType::Color).vec = {c.r, c.g, c.b, c.a}; }
void PropertySheet::SetVector(int id, const Vec4& v) { Slot(id, PropertyType::Vector).vec = v; }
void PropertySheet::SetVectorArray(int id, std::span<const Vec4> values) {
  Slot(id, PropertyType::VectorArray).array.assign(values.begin(), values.end());
}
void PropertySheet::SetMatrix(int id, const Matrix4x4& m) { Slot(id, PropertyType::Matrix).matrix = m; }
void PropertySheet::SetTexture(int id, TexturePtr t) { Slot(id, PropertyType::Texture).texture = std::move(t); }

const PropertySheet::Value* PropertySheet::Find(int id) const {
  for (const Value& v : values_)
    if (v.id == id) return &v;
  return nullptr;
}

bool PropertySheet::Remove(int id) {
  auto it = std::find_if(values_.begin(), values_.end(), [&](const Value& v) { return v.id == id; });
  if (it == values_.end()) return false;
  values_.erase(it);
  // Drawn only after a real removal: a miss leaves the content, and so the remembered hash, as it
  // was.
  version_ = NextSheetVersion();
  return true;
}

void PropertySheet::Clear() {
  // Clearing an already empty sheet keeps its version, so its hash stays remembered.
  if (!values_.empty()) version_ = NextSheetVersion();
  values_.clear();
}

std::uint64_t PropertySheet::ContentHash() const {
  // Each thread has its own table, so lookups need no lock; a sheet used on two threads is hashed
  // once on each.
  thread_local HashMemo memo[kHashMemo];
  // A sheet at version 0 bypasses the table, since it would match an unused entry and return that
  // entry's hash of 0.
  HashMemo* slot = version_ ? &memo[version_ % kHashMemo] : nullptr;
  if (slot && slot->version == version_) return slot->hash;
  const std::uint64_t h = HashValues(values_);
  if (slot) *slot = {version_, h};
  return h;
}

// ---- Material -------------------------------------------------------------------------------

namespace {
std::uint32_t NextMaterialId() {
  static std::uint32_t next = 0;
  return ++next;
}
}  // namespace

Material::Material(ShaderPtr shader) : id_(NextMaterialId()) { SetShader(std::move(shader)); }

// Takes over the settings and points at the same shader, but draws its own id so the two materials
// stay distinct. A field added to the class must be listed here too, or copies will silently start
// with its default.
Material::Material(const Material& o)
    : name(o.name),
      shader_(o.shader_),
      props_(o.props_),
      render_queue_(o.render_queue_),
      blend_override_(o.blend_override_),
      keywords_(o.keywords_),
      tags_(o.tags_),
      id_(NextMaterialId()) {}

Material::~Material() = default;

std::shared_ptr<Material> Material::Create(ShaderPtr shader) { return std::make_shared<Material>(std::move(shader)); }

// Built on the first call and shared from then on, so a change made through the returned pointer
// shows for every user.
const std::shared_ptr<Material>& Material::DefaultSprite() {
  static const auto m = [] {
    auto mat = Create(Shader::Default());
    mat->name = "Sprites-Default";
    return mat;
  }();
  return m;
}

// A null shader is replaced by the default one, which is why the getters below use shader_ without
// a check. Property values already set stay in place.
void Material::SetShader(ShaderPtr shader) { shader_ = shader ? std::move(shader) : Shader::Default(); }

bool Material::HasProperty(std::string_view n) const { return shader_ && shader_->HasProperty(n); }

namespace {
const PropertySheet::Value* Lookup(const PropertySheet& sheet, std::string_view name) {
  return sheet.Find(PropertyId(name));
}
}  // namespace

float Material::GetFloat(std::string_view n) const {
  if (auto* v = Lookup(props_, n)) return v->vec.x;
  if (auto* p = shader_->FindProperty(PropertyId(n))) return p->default_value.x;
  return 0.0f;
}

Color Material::GetColor(std::string_view n) const {
  Vec4 v = GetVector(n);
  return {v.x, v.y, v.z, v.w};
}

Vec4 Material::GetVector(std::string_view n) const {
  if (auto* v = Lookup(props_, n)) return v->vec;
  if (auto* p = shader_->FindProperty(PropertyId(n))) return p->default_value;
  return {};
}

// Arrays, matrices and textures have no shader default to fall back on: an unset name gives an
// empty array, the identity or null.
std::vector<Vec4> Material::GetVectorArray(std::string_view n) const {
  if (auto* v = Lookup(props_, n)) return v->array;
  return {};
}

Matrix4x4 Material::GetMatrix(std::string_view n) const {
  if (auto* v = Lookup(props_, n)) return v->matrix;
  return Matrix4x4::Identity();
}

TexturePtr Material::GetTexture(std::string_view n) const {
  if (auto* v = Lookup(props_, n)) return v->texture;
  return nullptr;
}

// Looks only at the material's own sheet, so an unset _Color is white here, whereas GetColor would
// first try the shader's default.
Color Material::MainColor() const {
  if (auto* v = Lookup(props_, "_Color")) return {v->vec.x, v->vec.y, v->vec.z, v->vec.w};
  return Color::white();
}

// A negative stored queue means "use the shader's"; 0 is a real override.
int Material::RenderQueue() const { return render_queue_ >= 0 ? render_queue_ : shader_->RenderQueue(); }

BlendMode Material::GetBlendMode() const { return blend_override_ ? *blend_override_ : shader_->Desc().blend; }

// Preset modes map straight to a state. Custom reads its two factors from float properties, each
// taken from the sheet, then the shader's default, then the fallback given below.
BlendState Material::ResolvedBlend() const {
  BlendMode mode = GetBlendMode();
  if (mode != BlendMode::Custom) return BlendState::For(mode);
  auto factor = [&](const char* prop, BlendFactor fallback) {
    int id = PropertyId(prop);
    float f;
    if (auto* v = props_.Find(id)) f = v->vec.x;
    else if (auto* p = shader_->FindProperty(id)) f = p->default_value.x;
    else return fallback;
    // The fraction is dropped, so 5.9 selects factor 5, while 11 is out of range and gives the
    // fallback.
    int i = static_cast<int>(f);
    return i >= 0 && i <= 10 ? static_cast<BlendFactor>(i) : fallback;
  };
  BlendState s;
  s.enabled = true;
  s.src = factor("_SrcBlend", BlendFactor::One);
  s.dst = factor("_DstBlend", BlendFactor::Zero);
  // One and Zero give source * 1 + destination * 0, which is the plain source, so blending is
  // switched off.
  if (s.src == BlendFactor::One && s.dst == BlendFactor::Zero) s.enabled = false;
  return s;
}

// Keeps the list sorted and free of duplicates, as lower_bound needs: adding B to {A, C} gives {A,
// B, C}, and adding it again changes nothing. The list therefore does not depend on the order of
// the calls.
void Material::EnableKeyword(std::string_view k) {
  std::string key(k);
  auto it = std::lower_bound(keywords_.begin(), keywords_.end(), key);
  if (it == keywords_.end() || *it != key) keywords_.insert(it, std::move(key));
}

void Material::DisableKeyword(std::string_view k) {
  auto it = std::find(keywords_.begin(), keywords_.end(), k);
  if (it != keywords_.end()) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view k) const {
  return std::find(keywords_.begin(), keywords_.end(), k) != keywords_.end();
}

void Material::SetOverrideTag(std::string_view tag, std::string_view value) {
  for (auto& [t, v] : tags_)
    if (t == tag) {
      v = value;
      return;
    }
  tags_.emplace_back(std::string(tag), std::string(value));
}

// An override wins even when its value is an empty string; the shader is asked only if the tag was
// never overridden.
std::string Material::GetTag(std::string_view tag) const {
  for (const auto& [t, v] : tags_)
    if (t == tag) return v;
  return shader_->GetTag(tag);
}

// ---- MaterialPropertyBlock ------------------------------------------------------------------

float MaterialPropertyBlock::GetFloat(std::string_view n) const {
  auto* v = Lookup(sheet_, n);
  // An unset name and a stored 0 look the same to the caller.
  return v ? v->vec.x : 0.0f;
}
Color MaterialPropertyBlock::GetColor(std::string_view n) const {
  auto* v = Lookup(sheet_, n);
  return v ? Color{v->vec.x, v->vec.y, v->vec.z, v->vec.w} : Color{};
}
Vec4 MaterialPropertyBlock::GetVector(std::string_view n) const {
  auto* v = Lookup(sheet_, n);
  return v ? v->vec : Vec4{};
}
TexturePtr MaterialPropertyBlock::GetTexture(std::string_view n) const {
  auto* v = Lookup(sheet_, n);
  return v ? v->texture : nullptr;
}

}  // namespace orv
