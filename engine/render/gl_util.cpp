/*
 * Small GL queries and conversions that cope with having no context. The count of live contexts is
 * atomic and gates HasContext, which MaxTextureSize relies on before it asks GL.
 */
#include "engine/render/gl_util.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "engine/platform/log.h"

namespace orv::gl {

namespace {
std::atomic<int> live_contexts{0};
}  // namespace

bool HasContext() {
  return live_contexts.load(std::memory_order_relaxed) > 0 && SDL_GL_GetCurrentContext() != nullptr;
}

void NoteContextMade() { live_contexts.fetch_add(1, std::memory_order_relaxed); }

void NoteContextDeleted() { live_contexts.fetch_sub(1, std::memory_order_relaxed); }

bool CheckErrors(std::string_view where) {
  bool ok = true;
  // glGetError hands out one error per call, so this drains them; the limit of 16 stops a context
  // that keeps reporting errors from looping forever.
  for (int i = 0; i < 16; ++i) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    ok = false;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(e));
    log::Error("Render", std::string("GL error ") + code + " at " + std::string(where));
  }
  return ok;
}

GLenum BlendFactorToGl(int factor) {
  switch (factor) {
    case 0: return GL_ZERO;
    case 1: return GL_ONE;
    case 2: return GL_DST_COLOR;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_DST_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_COLOR;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_SRC_ALPHA_SATURATE;
    case 10: return GL_ONE_MINUS_SRC_ALPHA;
    // Numbers outside 0 to 10 blend as GL_ONE.
    default: return GL_ONE;
  }
}

int MaxTextureSize() {
  static int cached = 0;
  if (cached == 0 && HasContext()) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &cached);
  // The 4096 fallback is not cached, so a call made before a context exists does not fix the
  // answer for later ones.
  return cached > 0 ? cached : 4096;
}

}  // namespace orv::gl
