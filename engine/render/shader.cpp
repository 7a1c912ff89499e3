/*
 * Turns shader descriptions into linked GL programs and feeds them their uniforms for each draw.
 * Property names become small integer ids, which property sheets, declared properties and
 * reflected uniforms all use to find each other. Shaders sit in a registry by name, filled with
 * the built-ins on first use, and compile lazily: Variant builds one program per keyword list and
 * caches it, failures included. For a draw, ApplyProgram binds such a program and resolves its
 * uniforms from the property block, the material, the globals and last the declared defaults.
 * Compiling and applying need a current GL context; registering and setting globals do not.
 */
#include "engine/render/shader.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/platform/log.h"
#include "engine/render/builtin_shaders.h"
#include "engine/render/gl_util.h"
#include "engine/render/material.h"
#include "engine/render/shader_program.h"

namespace orv {

// ---- property ids ---------------------------------------------------------------------------

namespace {
// The two members mirror each other: names[id] is the text and by_name[text] is the id. Entries
// are only ever added, so an id stays valid for the life of the process and may be cached.
struct IdTable {
  std::unordered_map<std::string, int> by_name;
  std::vector<std::string> names;
};
IdTable& Ids() {
  static IdTable t;
  return t;
}
}  // namespace

int PropertyId(std::string_view name) {
  IdTable& t = Ids();
  std::string key(name);
  auto it = t.by_name.find(key);
  if (it != t.by_name.end()) return it->second;
  // The id is the index the name is about to get: the first name seen becomes 0, the next 1, and
  // asking for the first again returns 0.
  int id = static_cast<int>(t.names.size());
  t.names.push_back(key);
  t.by_name.emplace(std::move(key), id);
  return id;
}

// An id out of range gives an empty string. The reference points into names, so copy the text
// before calling PropertyId with a new name, which may move the storage.
const std::string& PropertyName(int id) {
  static const std::string empty;
  IdTable& t = Ids();
  return id >= 0 && id < static_cast<int>(t.names.size()) ? t.names[id] : empty;
}

// ---- registry -------------------------------------------------------------------------------

namespace {
struct Registry {
  std::vector<ShaderPtr> shaders;  // registration order
  bool builtins = false;
};
Registry& Reg() {
  static Registry r;
  return r;
}

void EnsureBuiltins() {
  Registry& r = Reg();
  if (r.builtins) return;
  // Must be set before the loop: Register calls back into EnsureBuiltins, which would otherwise
  // recurse without end.
  r.builtins = true;
  for (ShaderDesc& d : render_detail::BuiltinShaderDescs()) Shader::Register(std::move(d));
}

PropertySheet& MutableGlobals() {
  static PropertySheet g;
  return g;
}
}  // namespace

namespace {

// The vertex source with its a_position and a_uv inputs made from a square's corner (-1 or 1 on
// each axis) and its centre and half side: the arithmetic SquareQuad does, so a square lands on
// the pixels its quad would. Nothing when the source does not declare both inputs as stated.
std::optional<std::string> SquaresSource(const std::string& vertex) {
  static const std::string kPosition = "in vec3 a_position;", kUv = "in vec2 a_uv;";
  const std::size_t p = vertex.find(kPosition), u = vertex.find(kUv);
  if (p == std::string::npos || u == std::string::npos) return std::nullopt;
  // A second occurrence, even inside a comment or an #ifdef branch, makes it unclear which
  // declaration counts, so the shader gets no squares form.
  if (vertex.find(kPosition, p + 1) != std::string::npos || vertex.find(kUv, u + 1) != std::string::npos)
    return std::nullopt;
  std::string out = vertex;
  // Macros let the rest of the source keep using the old names. For corner (-1, 1) and square (10,
  // 5, 0, 2), a_position becomes (8, 7, 0) and a_uv becomes (0, 1).
  const std::string made =
      "in vec2 orv_Corner;\nin vec4 orv_Square;\n"
      "#define a_position vec3(orv_Square.xy + orv_Corner * orv_Square.w, orv_Square.z)\n"
      "#define a_uv (orv_Corner * 0.5 + 0.5)\n";
  // The later declaration first, so the earlier one's offset still holds.
  if (p > u) {
    out.replace(p, kPosition.size(), "");
    out.replace(u, kUv.size(), made);
  } else {
    out.replace(u, kUv.size(), "");
    out.replace(p, kPosition.size(), made);
  }
  return out;
}

}  // namespace

// The squares source is built from desc_, since the parameter has already been moved from.
// property_ids_ is filled in the order of desc_.properties, and FindProperty relies on the shared
// index.
Shader::Shader(ShaderDesc desc) : desc_(std::move(desc)), squares_source_(SquaresSource(desc_.vertex)) {
  for (const ShaderProperty& p : desc_.properties) property_ids_.push_back(PropertyId(p.name));
}

Shader::~Shader() {
  // Without a context the GL names went away with it, so there is nothing to delete and no GL call
  // may be made.
  if (gl::HasContext())
    for (auto& [key, prog] : variants_)
      if (prog->id) glDeleteProgram(prog->id);
}

std::shared_ptr<Shader> Shader::Register(ShaderDesc desc) {
  // Built-ins go in first, so a caller's shader with a built-in name replaces the built-in. Loaded
  // later, the built-in would replace the caller's.
  EnsureBuiltins();
  auto shader = std::make_shared<Shader>(std::move(desc));
  Registry& r = Reg();
  auto it = std::find_if(r.shaders.begin(), r.shaders.end(), [&](const ShaderPtr& s) { return s->Name() == shader->Name(); });
  // A shader of the same name is replaced in its place in the list. Whoever still holds the old
  // pointer keeps the old shader; only later lookups see the new one.
  if (it != r.shaders.end())
    *it = shader;
  else
    r.shaders.push_back(shader);
  return shader;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  EnsureBuiltins();
  for (const ShaderPtr& s : Reg().shaders)
    if (s->Name() == name) return s;
  return nullptr;
}

std::shared_ptr<Shader> Shader::FindOrDefault(std::string_view name) {
  if (auto s = Find(name)) return s;
  log::Warn("Render", "Shader '" + std::string(name) + "' not found; using " + render_detail::kSpriteDefault);
  return Default();
}

std::shared_ptr<Shader> Shader::Default() {
  static std::weak_ptr<Shader> cached;
  // The cached shader counts only while the registry still returns that same object for its name,
  // so a replacement registered later is picked up. The weak pointer keeps the cache from holding
  // a replaced shader alive.
  if (auto s = cached.lock(); s && Find(s->Name()) == s) return s;
  auto s = Find(render_detail::kSpriteDefault);
  if (!s) {  // someone replaced it with nothing usable: restore the built-in
    for (ShaderDesc& d : render_detail::BuiltinShaderDescs())
      if (d.name == render_detail::kSpriteDefault) s = Register(std::move(d));
  }
  cached = s;
  return s;
}

std::vector<std::string> Shader::RegisteredNames() {
  EnsureBuiltins();
  std::vector<std::string> out;
  for (const ShaderPtr& s : Reg().shaders) out.push_back(s->Name());
  return out;
}

bool Shader::HasProperty(std::string_view name) const {
  return std::any_of(desc_.properties.begin(), desc_.properties.end(),
                     [&](const ShaderProperty& p) { return p.name == name; });
}

const ShaderProperty* Shader::FindProperty(int id) const {
  for (std::size_t i = 0; i < property_ids_.size(); ++i)
    if (property_ids_[i] == id) return &desc_.properties[i];
  return nullptr;
}

std::string Shader::GetTag(std::string_view tag) const {
  auto it = desc_.tags.find(std::string(tag));
  return it == desc_.tags.end() ? std::string() : it->second;
}

// ---- compilation ----------------------------------------------------------------------------

namespace {
// Returns the stage's GL name, or 0 after logging the driver's message; the failed shader object
// is already deleted then.
GLuint CompileStage(GLenum stage, const std::string& source, const std::string& label) {
  GLuint s = glCreateShader(stage);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[2048] = {0};
    glGetShaderInfoLog(s, sizeof info - 1, nullptr, info);
    log::Error("Render", "Shader '" + label + "' " + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                             " stage failed: " + info);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

std::string WithPrelude(const std::string& body, std::span<const std::string> keywords) {
  std::string out = "#version 300 es\n";
  for (const std::string& k : keywords) out += "#define " + k + " 1\n";
  // Let sources that carry their own #version line still compile.
  if (body.rfind("#version", 0) == 0) {
    std::size_t nl = body.find('\n');
    out += nl == std::string::npos ? std::string() : body.substr(nl + 1);
  } else {
    out += body;
  }
  return out;
}

// Order counts: the lists A, B and B, A give "A B " and "B A ", which are cached and compiled as
// two programs. Callers should keep their keywords in a stable order.
std::string VariantKey(std::span<const std::string> keywords) {
  std::string key;
  for (const std::string& k : keywords) {
    key += k;
    key += ' ';
  }
  return key;
}
}  // namespace

// Null means there is no squares form, or no context to compile in. A compile or link error
// instead gives a non-null Program marked failed, so callers check both.
Shader::Program* Shader::Variant(std::span<const std::string> keywords, bool squares) {
  if (squares && !squares_source_) return nullptr;
  std::string key = VariantKey(keywords);
  if (squares) key += "\n squares";  // no keyword holds a line break
  auto it = variants_.find(key);
  if (it != variants_.end()) return it->second.get();
  // Nothing is cached here, so a call made before the context exists does not stop a later one
  // from compiling.
  if (!gl::HasContext()) return nullptr;

  auto prog = std::make_unique<Program>();
  GLuint vs = CompileStage(GL_VERTEX_SHADER, WithPrelude(squares ? *squares_source_ : desc_.vertex, keywords),
                           desc_.name);
  GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, WithPrelude(desc_.fragment, keywords), desc_.name) : 0;
  if (vs && fs) {
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Locations are fixed before linking, the only time they take effect, so the same vertex
    // layout fits all programs. Binding a name the source does not use is harmless.
    glBindAttribLocation(p, 0, "a_position");
    glBindAttribLocation(p, 1, "a_color");
    glBindAttribLocation(p, 2, "a_uv");
    glBindAttribLocation(p, 3, "a_uv1");
    glBindAttribLocation(p, kCornerAttribute, "orv_Corner");
    glBindAttribLocation(p, kSquareAttribute, "orv_Square");
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char info[2048] = {0};
      glGetProgramInfoLog(p, sizeof info - 1, nullptr, info);
      log::Error("Render", "Shader '" + desc_.name + "' failed to link: " + info);
      glDeleteProgram(p);
    } else {
      prog->id = p;
    }
  }
  // GL keeps an attached shader until its program is deleted, so dropping the stages here does not
  // hurt a linked program.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);

  if (prog->id == 0) {
    // The failed entry is cached as well: the error is logged once instead of at each draw.
    // failed_ covers the whole shader and stays set even if other variants link.
    prog->failed = true;
    failed_ = true;
  } else {
    prog->loc_vp = glGetUniformLocation(prog->id, "orv_MatrixVP");
    prog->loc_model = glGetUniformLocation(prog->id, "orv_ObjectToWorld");
    prog->loc_time = glGetUniformLocation(prog->id, "orv_Time");
    prog->loc_screen = glGetUniformLocation(prog->id, "orv_ScreenParams");
    GLint count = 0;
    glGetProgramiv(prog->id, GL_ACTIVE_UNIFORMS, &count);
    int next_unit = 0;
    // glUniform1i below writes to the program in use, so it has to be bound first. It stays bound
    // on return.
    glUseProgram(prog->id);
    for (GLint i = 0; i < count; ++i) {
      char name[256] = {0};
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(prog->id, static_cast<GLuint>(i), sizeof name - 1, nullptr, &size, &type, name);
      std::string n(name);
      // Engine uniforms are set through the loc_ fields or not at all; they never become
      // properties, so a material cannot override them.
      if (n.rfind("orv_", 0) == 0 || n.rfind("gl_", 0) == 0) continue;
      if (auto b = n.find('['); b != std::string::npos) n.resize(b);  // "arr[0]" -> "arr"
      Program::Uniform u;
      // With the index cut off, an array shares its id with the plain name that
      // SetGlobalVectorArray and the property sheets use.
      u.prop_id = PropertyId(n);
      u.location = glGetUniformLocation(prog->id, name);
      u.type = type;
      u.size = size;
      u.decl = FindProperty(u.prop_id);
      if (type == GL_SAMPLER_2D) {
        // Units are handed out in the order GL lists the samplers: the first gets 0, the second 1.
        // The assignment is stored in the program, so a draw only has to bind textures to those
        // units.
        u.unit = next_unit++;
        glUniform1i(u.location, u.unit);
      }
      // Uniforms inside a uniform block have location -1 and cannot be set one by one, so they are
      // left out.
      if (u.location >= 0) prog->uniforms.push_back(u);
    }
  }
  // Taken before the move below. The Program lives on the heap, so the pointer survives growth of
  // the map, but not ReleaseAllGpu or the end of the shader.
  Program* raw = prog.get();
  variants_.emplace(std::move(key), std::move(prog));
  return raw;
}

// Also false without a context when the variant is not cached yet, so false alone does not prove
// the source is bad.
bool Shader::Compile(std::span<const std::string> keywords) {
  Program* p = Variant(keywords);
  return p && !p->failed;
}

// Entries are cleared even without a context, since their GL names mean nothing in the next one.
// The shaders stay registered and recompile on demand, and variants that failed get another try.
// Pointers obtained from Variant are invalid afterwards.
void Shader::ReleaseAllGpu() {
  for (const ShaderPtr& s : Reg().shaders) {
    if (gl::HasContext())
      for (auto& [key, prog] : s->variants_)
        if (prog->id) glDeleteProgram(prog->id);
    s->variants_.clear();
    s->failed_ = false;
  }
}

// ---- globals --------------------------------------------------------------------------------

void Shader::SetGlobalFloat(std::string_view name, float v) { MutableGlobals().SetFloat(PropertyId(name), v); }
void Shader::SetGlobalColor(std::string_view name, const Color& c) { MutableGlobals().SetColor(PropertyId(name), c); }
void Shader::SetGlobalVector(std::string_view name, const Vec4& v) { MutableGlobals().SetVector(PropertyId(name), v); }
void Shader::SetGlobalVectorArray(std::string_view name, std::span<const Vec4> values) {
  MutableGlobals().SetVectorArray(PropertyId(name), values);
}
void Shader::SetGlobalMatrix(std::string_view name, const Matrix4x4& m) { MutableGlobals().SetMatrix(PropertyId(name), m); }
void Shader::SetGlobalTexture(std::string_view name, TexturePtr texture) {
  MutableGlobals().SetTexture(PropertyId(name), std::move(texture));
}
// The getters read the stored value without checking which type was set, and fall back to a
// default when the name has no global. Asking for an unknown name still assigns it an id.
float Shader::GetGlobalFloat(std::string_view name) {
  const auto* v = MutableGlobals().Find(PropertyId(name));
  return v ? v->vec.x : 0.0f;
}
Color Shader::GetGlobalColor(std::string_view name) {
  const auto* v = MutableGlobals().Find(PropertyId(name));
  return v ? Color{v->vec.x, v->vec.y, v->vec.z, v->vec.w} : Color{};
}
Vec4 Shader::GetGlobalVector(std::string_view name) {
  const auto* v = MutableGlobals().Find(PropertyId(name));
  return v ? v->vec : Vec4{};
}
TexturePtr Shader::GetGlobalTexture(std::string_view name) {
  const auto* v = MutableGlobals().Find(PropertyId(name));
  return v ? v->texture : nullptr;
}
void Shader::ClearGlobals() { MutableGlobals().Clear(); }

// ---- per-draw uniforms ----------------------------------------------------------------------

namespace render_detail {

const PropertySheet& Globals() { return MutableGlobals(); }

int MainTexId() {
  // Ids never change, so the lookup by string runs once and not for each sampler of each draw.
  static const int id = PropertyId("_MainTex");
  return id;
}

namespace {
// The uniform's GL type picks the call, not the type of the value: 2.5 sent to an int uniform
// arrives as 2, and a vec2 takes only x and y. Types not listed are skipped.
void UploadValue(const Shader::Program::Uniform& u, const PropertySheet::Value& v) {
  const Vec4& x = v.vec;
  switch (u.type) {
    case GL_FLOAT: glUniform1f(u.location, x.x); break;
    case GL_FLOAT_VEC2: glUniform2f(u.location, x.x, x.y); break;
    case GL_FLOAT_VEC3: glUniform3f(u.location, x.x, x.y, x.z); break;
    case GL_FLOAT_VEC4:
      if (u.size > 1) {
        // The whole array every draw: entries this value lacks read zero rather than whatever an
        // earlier draw with this program left there.
        static std::vector<Vec4> full;
        // For an array of four, two values are followed by two zero entries, and of six values
        // only the first four are used. The static buffer keeps its storage between draws.
        full.assign(static_cast<std::size_t>(u.size), Vec4{});
        if (v.type == PropertyType::VectorArray)
          std::copy_n(v.array.begin(), std::min(full.size(), v.array.size()), full.begin());
        else
          full[0] = x;
        glUniform4fv(u.location, u.size, &full[0].x);
      } else if (v.type == PropertyType::VectorArray) {
        const Vec4 first = v.array.empty() ? Vec4{} : v.array[0];
        glUniform4f(u.location, first.x, first.y, first.z, first.w);
      } else {
        glUniform4f(u.location, x.x, x.y, x.z, x.w);
      }
      break;
    case GL_INT:
    case GL_BOOL: glUniform1i(u.location, static_cast<GLint>(x.x)); break;
    case GL_FLOAT_MAT4: glUniformMatrix4fv(u.location, 1, GL_FALSE, v.matrix.m); break;
    default: break;
  }
}

// Needed because GL keeps uniform values in the program: without this upload, a draw that lacks a
// value would show the one set by the draw before it.
void UploadDefault(const Shader::Program::Uniform& u) {
  Vec4 d = u.decl ? u.decl->default_value : Vec4{};
  switch (u.type) {
    case GL_FLOAT: glUniform1f(u.location, d.x); break;
    case GL_FLOAT_VEC2: glUniform2f(u.location, d.x, d.y); break;
    case GL_FLOAT_VEC3: glUniform3f(u.location, d.x, d.y, d.z); break;
    case GL_FLOAT_VEC4:
      if (u.size > 1) {
        // Arrays start from zeros; the declared default value applies only to single values.
        std::vector<Vec4> zeros(static_cast<std::size_t>(u.size));
        glUniform4fv(u.location, u.size, &zeros[0].x);
      } else {
        glUniform4f(u.location, d.x, d.y, d.z, d.w);
      }
      break;
    case GL_INT:
    case GL_BOOL: glUniform1i(u.location, static_cast<GLint>(d.x)); break;
    case GL_FLOAT_MAT4: {
      Matrix4x4 id;
      glUniformMatrix4fv(u.location, 1, GL_FALSE, id.m);
      break;
    }
    default: break;
  }
}
}  // namespace

// Binds the program and sets its uniforms for one draw. Returns false before touching GL when the
// program did not build, and the caller must then skip the draw.
bool ApplyProgram(Shader::Program& program, const Shader& shader, const PassUniforms& pass,
                  const Matrix4x4& object_to_world, const PropertySheet* block, const PropertySheet* material,
                  Texture* main_texture) {
  if (program.failed || program.id == 0) return false;
  glUseProgram(program.id);
  // Camera matrix, time and screen size stay in the program, so they are uploaded only at its
  // first use under a given stamp. Each pass needs its own stamp; if two shared one, the second
  // would draw with the first one's camera.
  if (program.frame_stamp != pass.stamp) {
    program.frame_stamp = pass.stamp;
    if (program.loc_vp >= 0) glUniformMatrix4fv(program.loc_vp, 1, GL_FALSE, pass.view_projection.m);
    if (program.loc_time >= 0) glUniform4f(program.loc_time, pass.time.x, pass.time.y, pass.time.z, pass.time.w);
    if (program.loc_screen >= 0)
      glUniform4f(program.loc_screen, pass.screen.x, pass.screen.y, pass.screen.z, pass.screen.w);
  }
  if (program.loc_model >= 0) glUniformMatrix4fv(program.loc_model, 1, GL_FALSE, object_to_world.m);

  const PropertySheet& globals = Globals();
  for (const Shader::Program::Uniform& u : program.uniforms) {
    // The nearest source wins: if the block holds 0.2, the material 0.8 and the globals 1, the
    // uniform gets 0.2. A value missing from all three leaves v null and leads to the default.
    const PropertySheet::Value* v = nullptr;
    if (block) v = block->Find(u.prop_id);
    if (!v && material) v = material->Find(u.prop_id);
    if (!v) v = globals.Find(u.prop_id);
    if (u.type == GL_SAMPLER_2D) {
      Texture* tex = nullptr;
      // The draw's own texture beats even the property block, but only for _MainTex.
      if (main_texture && u.prop_id == MainTexId()) tex = main_texture;
      else if (v && v->texture) tex = v->texture.get();
      // Only the exact text "black" selects black; other defaults, or an undeclared sampler, give
      // white.
      bool black = u.decl && u.decl->default_texture == "black";
      if (!tex) tex = black ? Texture2D::Black().get() : Texture2D::White().get();
      // Select the unit first: an upload inside GpuHandle binds on the active unit.
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
      GLuint handle = tex->GpuHandle();
      // A texture that yields no GL name is replaced by the same plain default, so the sampler
      // does not read from an empty binding.
      if (handle == 0) handle = (black ? Texture2D::Black() : Texture2D::White())->GpuHandle();
      glBindTexture(GL_TEXTURE_2D, handle);
      continue;
    }
    if (v)
      UploadValue(u, *v);
    else
      UploadDefault(u);
  }
  // Leaves unit 0 active, so texture binds that do not select a unit themselves land there and not
  // on the last sampler's unit.
  glActiveTexture(GL_TEXTURE0);
  return true;
}

}  // namespace render_detail
}  // namespace orv
