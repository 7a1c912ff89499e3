#pragma once
// Renderer-internal GL helpers. Not for use outside engine/render.
#include <GLES3/gl3.h>

#include <string_view>

namespace orv::gl {

// Whether a GL context is current on this thread (SDL's notion of it).
bool HasContext();
// The window tells each context it makes and deletes: with none made, HasContext answers without
// asking SDL, whose answer then formats an error message each call (headless runs ask a frame).
void NoteContextMade();
void NoteContextDeleted();
// Logs pending GL errors under the given label; true when there were none.
bool CheckErrors(std::string_view where);
GLenum BlendFactorToGl(int factor);
int MaxTextureSize();

}  // namespace orv::gl
