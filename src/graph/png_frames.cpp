/*
 * Turns an emulated frame buffer into PNG bytes through libpng's simplified API and puts them in a
 * file. The encoder works in memory and signals failure by an empty string, which the writer
 * checks before it touches the path.
 */
#include "graph/png_frames.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "graph/display_colours.h"
#include "io/file_access.h"

namespace calcorra {

std::string pngFramePath(std::string_view base, int number) {
  constexpr std::string_view extension = ".png";
  bool hasExtension = base.size() >= extension.size() && base.substr(base.size() - extension.size()) == extension;
  std::string_view stem = hasExtension ? base.substr(0, base.size() - extension.size()) : base;
  char suffix[24];
  // The number is padded to three digits but not cut: 7 gives "-007.png", 1000 gives "-1000.png".
  std::snprintf(suffix, sizeof suffix, "-%03d.png", number);
  return std::string(stem) + suffix;
}

std::string encodePngFrame(const GraphicsState& g) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(g.width);
  image.height = png_uint_32(g.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;  // written with 4 bits per pixel
  std::array<uint8_t, 16> palette = displayedPalette(g);
  std::vector<uint8_t> colourMap;
  for (uint8_t pc : palette)
    for (int shift : {16, 8, 0}) colourMap.push_back(uint8_t(kPcColours[pc] >> shift));
  std::vector<uint8_t> indices(g.pixels.size());
  // Masking keeps each index inside the 16-entry colour map.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = g.pixels[i] & 15;
  std::string bytes;
  png_alloc_size_t size = 0;
  // With a null buffer this call only finds the size needed; the second call fills the resized
  // string. The row stride is g.width because each pixel takes one byte here.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), g.width, colourMap.data())) {
    bytes.resize(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, indices.data(), g.width, colourMap.data()))
      bytes.clear();
  }
  png_image_free(&image);
  return bytes;
}

bool writePngFrame(const GraphicsState& g, const std::string& path) {
  std::string bytes = encodePngFrame(g);
  return !bytes.empty() && writeFileSafely(path, bytes, Links::replace);
}

}  // namespace calcorra
