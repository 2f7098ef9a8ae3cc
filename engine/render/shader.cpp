/*
 * Turns a vertex and a fragment source into a linked GL program and keeps its id. Build compiles
 * both stages through Compile, which puts the version line for the current context in front of
 * each source, then links them; any failure returns false with the driver's log in `why`.
 */
#include "engine/render/shader.h"

#include <cstring>
#include <vector>

namespace ms::render {
namespace {
// The shaders are written once in the common part of GLSL 3.30 and GLSL ES 3.00. An OpenGL ES
// context (the browser's WebGL 2, or an ES window on the desktop) compiles them as ES, with
// full float precision in both stages.
const char* Prelude() {
  // An OpenGL ES context's version string begins with the nine characters "OpenGL ES"; a desktop
  // one begins with a number.
  const GLubyte* version = gl::GetString(GL_VERSION);
  const bool es = version && std::strncmp(reinterpret_cast<const char*>(version), "OpenGL ES", 9) == 0;
  return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

GLuint Compile(GLenum kind, const char* src, const char* name, std::string& why) {
  const char* parts[2] = {Prelude(), src};
  GLuint s = gl::CreateShader(kind);
  gl::ShaderSource(s, 2, parts, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    gl::GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The extra zeroed byte keeps the text terminated even when the driver reports a log length of
    // 0.
    std::vector<char> log(static_cast<size_t>(len > 0 ? len : 1) + 1, 0);
    gl::GetShaderInfoLog(s, len, nullptr, log.data());
    why = std::string(name) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
          " shader: " + log.data();
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

ShaderProgram::~ShaderProgram() {
  if (id_ && gl::Loaded()) gl::DeleteProgram(id_);
}

bool ShaderProgram::Build(const char* name, const char* vertex, const char* fragment, std::string& why) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name, why);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, name, why);
  if (!fs) {
    gl::DeleteShader(vs);
    return false;
  }
  GLuint p = gl::CreateProgram();
  gl::AttachShader(p, vs);
  gl::AttachShader(p, fs);
  gl::LinkProgram(p);
  // A shader attached to a program is merely marked here and goes when the program does, so no
  // later path has to free it.
  gl::DeleteShader(vs);
  gl::DeleteShader(fs);
  GLint ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    gl::GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 0 ? len : 1) + 1, 0);
    gl::GetProgramInfoLog(p, len, nullptr, log.data());
    why = std::string(name) + " program: " + log.data();
    gl::DeleteProgram(p);
    return false;
  }
  // Stored after a successful link, so a failed build leaves id_ as it was.
  id_ = p;
  return true;
}

GLint ShaderProgram::Uniform(const char* name) const { return gl::GetUniformLocation(id_, name); }
void ShaderProgram::Use() const { gl::UseProgram(id_); }

}  // namespace ms::render
