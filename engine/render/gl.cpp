/*
 * Outside the browser build, defines the gl:: function pointers and fills them in list order
 * through the caller's loader, stopping at the first null; Loaded() tells whether the last Load()
 * finished.
 */
#include "engine/render/gl.h"

namespace ms::gl {

#ifdef __EMSCRIPTEN__
namespace {
bool g_loaded = false;
}
bool Load(ProcLoader, std::string&) {
  g_loaded = true;
  return true;
}
bool Loaded() { return g_loaded; }
#else

#define MS_GL_DEFINE(T, name) PFNGL##T##PROC name = nullptr;
MS_GL_FUNCTIONS(MS_GL_DEFINE)
#undef MS_GL_DEFINE

namespace {
bool g_loaded = false;
}

bool Load(ProcLoader load, std::string& why) {
  // Cleared first, so a reload that fails midway leaves Loaded() false although some pointers are
  // already replaced.
  g_loaded = false;
#define MS_GL_LOAD(T, name)                                         \
  name = reinterpret_cast<PFNGL##T##PROC>(load("gl" #name));        \
  if (!name) {                                                      \
    why = "the OpenGL function gl" #name " is missing";             \
    return false;                                                   \
  }
  MS_GL_FUNCTIONS(MS_GL_LOAD)
#undef MS_GL_LOAD
  g_loaded = true;
  return true;
}

bool Loaded() { return g_loaded; }
#endif

}  // namespace ms::gl
