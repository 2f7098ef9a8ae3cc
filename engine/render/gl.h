#pragma once
// The OpenGL functions the renderer uses, loaded at run time from the context's own
// function table (the window passes SDL_GL_GetProcAddress). Types and enums come from the
// system's glcorearb.h; nothing else of GL is linked. Call as gl::Clear(...), gl::DrawArrays(...).
//
// In the browser build the same names are bound at compile time to WebGL 2 (OpenGL ES 3.0,
// every function below is part of it); Load() then only records that a context exists.
//
// Load() must run once a context is current; it names the first missing function on failure.
#include <string>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GL/glcorearb.h>
#endif

// X(PFN type suffix, name): loaded from "gl" #name.
#define MS_GL_FUNCTIONS(X)                                          \
  X(CLEAR, Clear)                                                   \
  X(CLEARCOLOR, ClearColor)                                         \
  X(VIEWPORT, Viewport)                                             \
  X(SCISSOR, Scissor)                                               \
  X(ENABLE, Enable)                                                 \
  X(DISABLE, Disable)                                               \
  X(BLENDFUNC, BlendFunc)                                           \
  X(BLENDFUNCSEPARATE, BlendFuncSeparate)                           \
  X(DEPTHFUNC, DepthFunc)                                           \
  X(DEPTHMASK, DepthMask)                                           \
  X(COLORMASK, ColorMask)                                           \
  X(CULLFACE, CullFace)                                             \
  X(FRONTFACE, FrontFace)                                           \
  X(POLYGONOFFSET, PolygonOffset)                                   \
  X(GETSTRING, GetString)                                           \
  X(GETINTEGERV, GetIntegerv)                                       \
  X(GETERROR, GetError)                                             \
  X(PIXELSTOREI, PixelStorei)                                       \
  X(READPIXELS, ReadPixels)                                         \
  X(READBUFFER, ReadBuffer)                                         \
  X(FINISH, Finish)                                                 \
  X(FLUSH, Flush)                                                   \
  X(FENCESYNC, FenceSync)                                           \
  X(CLIENTWAITSYNC, ClientWaitSync)                                 \
  X(DELETESYNC, DeleteSync)                                         \
  X(GENTEXTURES, GenTextures)                                       \
  X(DELETETEXTURES, DeleteTextures)                                 \
  X(BINDTEXTURE, BindTexture)                                       \
  X(ACTIVETEXTURE, ActiveTexture)                                   \
  X(TEXIMAGE2D, TexImage2D)                                         \
  X(TEXSUBIMAGE2D, TexSubImage2D)                                   \
  X(TEXPARAMETERI, TexParameteri)                                   \
  X(GENERATEMIPMAP, GenerateMipmap)                                 \
  X(GENBUFFERS, GenBuffers)                                         \
  X(DELETEBUFFERS, DeleteBuffers)                                   \
  X(BINDBUFFER, BindBuffer)                                         \
  X(BUFFERDATA, BufferData)                                         \
  X(BUFFERSUBDATA, BufferSubData)                                   \
  X(GENVERTEXARRAYS, GenVertexArrays)                               \
  X(DELETEVERTEXARRAYS, DeleteVertexArrays)                         \
  X(BINDVERTEXARRAY, BindVertexArray)                               \
  X(ENABLEVERTEXATTRIBARRAY, EnableVertexAttribArray)               \
  X(DISABLEVERTEXATTRIBARRAY, DisableVertexAttribArray)             \
  X(VERTEXATTRIBPOINTER, VertexAttribPointer)                       \
  X(VERTEXATTRIBDIVISOR, VertexAttribDivisor)                       \
  X(VERTEXATTRIB4F, VertexAttrib4f)                                 \
  X(CREATESHADER, CreateShader)                                     \
  X(SHADERSOURCE, ShaderSource)                                     \
  X(COMPILESHADER, CompileShader)                                   \
  X(GETSHADERIV, GetShaderiv)                                       \
  X(GETSHADERINFOLOG, GetShaderInfoLog)                             \
  X(DELETESHADER, DeleteShader)                                     \
  X(CREATEPROGRAM, CreateProgram)                                   \
  X(ATTACHSHADER, AttachShader)                                     \
  X(BINDATTRIBLOCATION, BindAttribLocation)                         \
  X(LINKPROGRAM, LinkProgram)                                       \
  X(GETPROGRAMIV, GetProgramiv)                                     \
  X(GETPROGRAMINFOLOG, GetProgramInfoLog)                           \
  X(DELETEPROGRAM, DeleteProgram)                                   \
  X(USEPROGRAM, UseProgram)                                         \
  X(GETUNIFORMLOCATION, GetUniformLocation)                         \
  X(UNIFORM1I, Uniform1i)                                           \
  X(UNIFORM1F, Uniform1f)                                           \
  X(UNIFORM2F, Uniform2f)                                           \
  X(UNIFORM3F, Uniform3f)                                           \
  X(UNIFORM4F, Uniform4f)                                           \
  X(UNIFORMMATRIX4FV, UniformMatrix4fv)                             \
  X(DRAWARRAYS, DrawArrays)                                         \
  X(DRAWARRAYSINSTANCED, DrawArraysInstanced)                       \
  X(DRAWELEMENTS, DrawElements)                                     \
  X(GENFRAMEBUFFERS, GenFramebuffers)                               \
  X(DELETEFRAMEBUFFERS, DeleteFramebuffers)                         \
  X(BINDFRAMEBUFFER, BindFramebuffer)

namespace ms::gl {

#ifdef __EMSCRIPTEN__
#define MS_GL_DECLARE(T, name) inline constexpr auto name = &::gl##name;
#else
#define MS_GL_DECLARE(T, name) extern PFNGL##T##PROC name;
#endif
MS_GL_FUNCTIONS(MS_GL_DECLARE)
#undef MS_GL_DECLARE

using ProcLoader = void* (*)(const char* name);
// Fills every function above from `load`; false (with the missing name in `why`) if one is
// absent. Safe to call again (for a new context).
bool Load(ProcLoader load, std::string& why);
bool Loaded();

}  // namespace ms::gl
