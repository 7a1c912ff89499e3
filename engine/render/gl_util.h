#pragma once
// Renderer-internal GL helpers. Not for use outside engine/render.
#include <GLES3/gl3.h>

#include <string_view>

namespace orv::gl {

// Whether a GL context is current on this thread (SDL's notion of it).
bool HasContext();
// The window tells each context it makes and deletes: with none alive, HasContext answers without
// asking SDL, whose answer without a window formats an error message each call (the benchmarks,
// which open none, ask every frame).
void NoteContextMade();
void NoteContextDeleted();
// Logs pending GL errors under the given label; true when there were none.
bool CheckErrors(std::string_view where);
GLenum BlendFactorToGl(int factor);
int MaxTextureSize();

}  // namespace orv::gl
