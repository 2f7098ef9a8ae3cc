/*
 * Converts between RGBA pixels in memory and image files, and undoes alpha premultiplication in
 * place.
 */
#include "engine/render/image.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <stb_image.h>
#include <stb_image_write.h>

namespace ms::render {

bool WritePng(const std::string& path, const ImageRgba& image, std::string& why) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    why = "no image to write";
    return false;
  }
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  // An error here stays unread in `ec`; if the folder is missing, the write below fails and
  // reports it.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
    why = std::string("cannot write the file") + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  return true;
}

bool ReadImage(const std::string& path, ImageRgba& image, std::string& why) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb_image deliver four channels whatever the file holds, which the copy's
  // size relies on.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    why = stbi_failure_reason() ? stbi_failure_reason() : "cannot be read";
    return false;
  }
  image.width = w;
  image.height = h;
  image.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return true;
}

void Unpremultiply(ImageRgba& image) {
  for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    const unsigned a = image.pixels[i + 3];
    // Alpha 0 would divide by zero, and 255 leaves colours unchanged.
    if (a == 0 || a == 255) continue;
    // Adding a / 2 rounds to nearest: 64 at alpha 128 gives 16384 / 128 = 128. A colour above its
    // alpha would exceed 255, hence the clamp.
    for (int k = 0; k < 3; ++k)
      image.pixels[i + static_cast<size_t>(k)] =
          static_cast<std::uint8_t>(std::min(255u, (image.pixels[i + static_cast<size_t>(k)] * 255u + a / 2) / a));
  }
}

}  // namespace ms::render
