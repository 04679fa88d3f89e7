/*
 * Turns the frame buffer into colour-mapped PNG bytes and numbered files. writePngFrame gets its
 * bytes from encodePngFrame, which derives a palette and one index per pixel from the graphics
 * state and passes both to encodeIndexedPng, where libpng does the encoding. A failure there comes
 * back as an empty string, which stops the write before the path is touched.
 */
#include "graph/png_frames.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graph/display_colours.h"
#include "io/file_access.h"

namespace calcorra {

std::string pngFramePath(std::string_view base, int number) {
  constexpr std::string_view extension = ".png";
  // The length is tested first: for a base under four characters the subtraction would wrap round
  // and substr would throw.
  bool hasExtension = base.size() >= extension.size() && base.substr(base.size() - extension.size()) == extension;
  std::string_view stem = hasExtension ? base.substr(0, base.size() - extension.size()) : base;
  char suffix[24];
  // Three digits are a minimum, so 7 gives "-007.png" and 1000 gives "-1000.png".
  std::snprintf(suffix, sizeof suffix, "-%03d.png", number);
  return std::string(stem) + suffix;
}

std::string encodeIndexedPng(int width, int height, const std::vector<uint8_t>& indices,
                             const std::vector<PaletteEntry>& palette) {
  bool transparent = std::any_of(palette.begin(), palette.end(), [](PaletteEntry e) { return e.transparent; });
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = transparent ? PNG_FORMAT_RGBA_COLORMAP : PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = png_uint_32(palette.size());
  std::vector<uint8_t> colourMap;
  for (PaletteEntry entry : palette) {
    // Red goes first, as the format expects: 0x112233 becomes 0x11, 0x22, 0x33.
    for (int shift : {16, 8, 0}) colourMap.push_back(uint8_t(entry.rgb >> shift));
    if (transparent) colourMap.push_back(entry.transparent ? 0 : 255);
  }
  std::string bytes;
  png_alloc_size_t size = 0;
  // With a null buffer this call only finds the size; the second one writes the bytes.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), width, colourMap.data())) {
    bytes.resize(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, indices.data(), width, colourMap.data()))
      bytes.clear();
  }
  png_image_free(&image);
  return bytes;
}

std::string encodePngFrame(const GraphicsState& g) {
  std::vector<PaletteEntry> palette;
  for (uint8_t pc : displayedPalette(g)) palette.push_back({kPcColours[pc]});
  std::vector<uint8_t> indices(g.pixels.size());
  // Keeps the low four bits, so 0x1F becomes index 15.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = g.pixels[i] & 15;
  return encodeIndexedPng(g.width, g.height, indices, palette);
}

bool writePngFrame(const GraphicsState& g, const std::string& path) {
  std::string bytes = encodePngFrame(g);
  return !bytes.empty() && writeFileSafely(path, bytes, Links::replace);
}

}  // namespace calcorra
