#pragma once
// Compiling and linking GLSL programs (GL must be loaded).
#include <string>

#include "engine/render/gl.h"

namespace ms::render {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;
  ~ShaderProgram();
  // Builds from vertex and fragment sources (the "#version 330 core" line is added, or the
  // GLSL ES 3.00 one when the context is OpenGL ES); false
  // with the compiler's log in `why`.
  bool Build(const char* name, const char* vertex, const char* fragment, std::string& why);
  GLuint Id() const { return id_; }
  GLint Uniform(const char* name) const;
  void Use() const;

 private:
  GLuint id_ = 0;
};

}  // namespace ms::render
