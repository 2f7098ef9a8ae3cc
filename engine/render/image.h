#pragma once
// PNG files through stb_image / stb_image_write: screenshots and their checks.
#include <cstdint>
#include <string>
#include <vector>

namespace ms::render {

struct ImageRgba {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // RGBA, rows top to bottom
  const std::uint8_t* At(int x, int y) const {
    return &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  }
};

// Writes an RGBA image as PNG; false with the reason in `why`.
bool WritePng(const std::string& path, const ImageRgba& image, std::string& why);
// Reads a PNG (or any format stb_image knows) as RGBA; false with the reason in `why`.
bool ReadImage(const std::string& path, ImageRgba& image, std::string& why);
// Turns premultiplied RGBA into straight alpha (for writing sprites out).
void Unpremultiply(ImageRgba& image);

}  // namespace ms::render
