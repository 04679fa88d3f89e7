#include "graph/graphics_modes.h"

#include <algorithm>
#include <array>

namespace calcorra {

namespace {

struct AdapterEntry {
  std::string_view name;
  AdapterKind kind;
  uint16_t flags;  // what detection finds on this adapter
};

// The detection results: VGA with a monochrome or a colour display (display
// combination codes 7 and 8), EGA by its switch settings (enhanced colour 9,
// monochrome 10..12, 200-line colour 6..8), CGA, Hercules and MDA by their
// CRT controllers, and nothing found.
constexpr std::array<AdapterEntry, 9> kAdapters{{
    {"vga", AdapterKind::vga, 0x0808},
    {"vga-mono", AdapterKind::vgaMono, 0x0801},
    {"ega", AdapterKind::ega, 0x0404},
    {"ega-mono", AdapterKind::egaMono, 0x0401},
    {"ega-200", AdapterKind::ega200, 0x0402},
    {"cga", AdapterKind::cga, 0x0202},
    {"hercules", AdapterKind::hercules, 0x1001},
    {"mda", AdapterKind::mda, 0x0101},
    {"none", AdapterKind::none, 0x0000},
}};

struct ModeGeometry {
  int16_t mode;
  int16_t width;
  int16_t height;
  ColourMap colourMap;
  PixelLayout layout;
};

constexpr std::array<ModeGeometry, 10> kGeometry{{
    {0x04, 320, 200, ColourMap::fourColour, PixelLayout::cga4},
    {0x05, 320, 200, ColourMap::fourColour, PixelLayout::cga4},
    {0x06, 640, 200, ColourMap::twoColour, PixelLayout::cga2},
    {0x09, 720, 348, ColourMap::twoColour, PixelLayout::hercules},
    {0x0D, 320, 200, ColourMap::identity, PixelLayout::planes16},
    {0x0E, 640, 200, ColourMap::identity, PixelLayout::planes16},
    {0x0F, 640, 350, ColourMap::twoColour, PixelLayout::planes2},
    {0x10, 640, 350, ColourMap::identity, PixelLayout::planes16},
    {0x11, 640, 480, ColourMap::twoColour, PixelLayout::planes2},
    {0x12, 640, 480, ColourMap::identity, PixelLayout::planes16},
}};

// Geometry of a mode outside the table: one pixel.
constexpr ModeGeometry kUnlistedGeometry{0, 1, 1, ColourMap::identity, PixelLayout::unlisted};

constexpr std::array<uint8_t, 16> kFourColourMap{0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
// The colours 1..3 of the two CGA palettes at normal intensity.
constexpr std::array<std::array<uint8_t, 3>, 2> kCgaPalettes{{{2, 4, 6}, {3, 5, 7}}};

constexpr int16_t kKeepMode = 0x7300;  // as a chosen mode: set no mode
constexpr int kNoExplicitMode = -1;

// A decoded SCREEN argument: the mode class and, for an argument that names a
// BIOS mode itself, that mode.
struct ModeRequest {
  int modeClass;
  int explicitMode = kNoExplicitMode;
};

int16_t fail(GraphicsState& g, uint16_t code) {
  g.lastError = code;
  return 0;
}

bool adapterUsable(uint16_t flags) {
  bool herculesOnEga = (flags & adapter::hercules) && (flags & adapter::ega);
  return flags != 0 && !herculesOnEga;
}

// Mode class of the BIOS mode in effect, as detection reads it.
int classOfCurrentMode(int mode) {
  if (mode == 4 || mode == 5) return 1;
  if (mode == 6) return 2;
  if (mode >= 0x0D && mode <= 0x10) return 3;
  if (mode == 0x11 || mode == 0x12) return 4;
  return mode > 0x12 ? 5 : 0;
}

// Mode class of an explicit BIOS mode given as a negative SCREEN argument.
int classOfExplicitMode(int mode) {
  if (mode <= 3 || mode == 7) return 0;
  if (mode == 4 || mode == 5) return 1;
  if (mode == 6) return 2;
  if (mode <= 16) return 3;
  return mode <= 18 ? 4 : 5;
}

// Finds the adapter and reads the mode in effect: text mode 3, or 7 on a
// monochrome display.
void detectAdapter(GraphicsState& g) {
  g.adapterFlags = detectedAdapterFlags(g.adapterKind);
  if (!adapterUsable(g.adapterFlags)) return;
  g.videoMode = (g.adapterFlags & adapter::monoDisplay) ? 7 : 3;
  g.modeClass = static_cast<uint8_t>(classOfCurrentMode(g.videoMode));
}

// Decodes the SCREEN argument "m" in the order of the PC layer.  Sets the
// refusal on a monochrome display card.
ModeRequest decodeScreenArgument(GraphicsState& g, int m) {
  uint16_t flags = g.adapterFlags;
  if (m == DEFAULT_ARG) m = g.modeClass;
  if ((flags & adapter::cga) && m >= 0) return {m <= 2 ? m : (m == 15 ? 2 : 1)};
  if ((flags & adapter::hercules) && m != 0) return {2};
  if (flags & adapter::mda) {
    g.refusal = GraphicsRefusal::monochromeCard;
    return {-1};
  }
  if (m == 4 && !(flags & adapter::vga)) return {3};
  if (m < 0) {
    int mode = m & 0x7FFF;
    return {classOfExplicitMode(mode), mode};
  }
  if (m >= 18) {
    int mode = (m >> 8) & 0xFF;
    return {mode <= 16 ? 3 : 4, mode};
  }
  return {m};
}

// The BIOS mode that a request selects on this adapter.
int chooseBiosMode(const GraphicsState& g, ModeRequest request) {
  bool mono = (g.adapterFlags & adapter::monoDisplay) != 0;
  if (request.modeClass >= 3 && request.explicitMode != kNoExplicitMode) return request.explicitMode;
  switch (request.modeClass) {
    case 0: return mono ? 7 : 3;
    case 1: return 4;
    case 2: return (g.adapterFlags & adapter::hercules) ? 9 : 6;
    case 3: return mono ? 0x0F : 0x10;
    case 4: return mono ? 0x11 : 0x12;
    default: return mono ? 0x31 : 0x32;
  }
}

const ModeGeometry& geometryOf(int mode) {
  for (const ModeGeometry& entry : kGeometry)
    if (entry.mode == mode) return entry;
  return kUnlistedGeometry;
}

// Sets BIOS mode "mode": the display memory is cleared and the colours and
// palettes go back to the mode's defaults.
void setBiosMode(GraphicsState& g, int mode) {
  std::fill(g.pixels.begin(), g.pixels.end(), uint8_t{0});
  g.texts.clear();
  g.foreground = 7;
  g.textColour = 7;
  g.clearValue = 0;
  for (int i = 0; i < 16; ++i) g.paletteRegisters[i] = static_cast<uint8_t>(i);
  // The set pixels of the two-colour EGA/VGA modes show white.
  if (geometryOf(mode).layout == PixelLayout::planes2) g.paletteRegisters[1] = 15;
  g.cgaBackground = 0;
  g.cgaPalette = 1;
  g.cgaIntensity = true;
  g.videoMode = static_cast<int16_t>(mode);
}

// Loads the geometry of "mode": size, colour map, layout, the whole screen
// as view, world mode off.  The frame buffer keeps its pixels when the size
// stays.
void loadGeometry(GraphicsState& g, int mode) {
  const ModeGeometry& geometry = geometryOf(mode);
  if (geometry.width != g.width || geometry.height != g.height || g.layout == PixelLayout::none) {
    g.pixels.assign(size_t(geometry.width) * size_t(geometry.height), uint8_t{0});
    g.texts.clear();
  }
  g.width = geometry.width;
  g.height = geometry.height;
  g.colourMap = geometry.colourMap;
  g.layout = geometry.layout;
  g.view = {0, 0, int16_t(geometry.width - 1), int16_t(geometry.height - 1)};
  g.worldMode = false;
  g.ox = 0;
  g.oy = 0;
  if (mode >= 0x0D) g.adapterFlags |= adapter::ega;
}

void selectMode(GraphicsState& g, ModeRequest request) {
  int mode = chooseBiosMode(g, request);
  // Leaving the four-colour mode for text, the BIOS goes through mode 6.
  if (request.modeClass == 0 && g.modeClass == 1) setBiosMode(g, 6);
  if (mode != g.videoMode && mode != kKeepMode) setBiosMode(g, mode);
  if (request.modeClass > 0) loadGeometry(g, mode);
  g.videoMode = static_cast<int16_t>(mode);
  g.modeClass = static_cast<uint8_t>(request.modeClass);
}

}  // namespace

uint16_t detectedAdapterFlags(AdapterKind kind) {
  for (const AdapterEntry& entry : kAdapters)
    if (entry.kind == kind) return entry.flags;
  return 0;
}

std::optional<AdapterKind> adapterKindNamed(std::string_view name) {
  for (const AdapterEntry& entry : kAdapters)
    if (entry.name == name) return entry.kind;
  return std::nullopt;
}

int16_t SCREEN(GraphicsState& g, int16_t mode) {
  if (g.adapterFlags == 0) detectAdapter(g);
  if (!adapterUsable(g.adapterFlags)) return fail(g, graphics_error::screenBadVideo);
  ModeRequest request = decodeScreenArgument(g, mode);
  if (g.refusal != GraphicsRefusal::none) return 0;
  if (request.modeClass < 0 || request.modeClass > 5) return fail(g, graphics_error::screenBadArg);
  selectMode(g, request);
  return 1;
}

int16_t GET_PARAM(const GraphicsState& g, int16_t access, int16_t number, int16_t& word) {
  if (access != 1 || (number != 26 && number != 27)) return 0;
  word = number == 27 ? g.width : g.height;
  return 1;
}

void SET_COLOR(GraphicsState& g, int16_t foreground, int16_t background, int16_t palette) {
  if (foreground != DEFAULT_ARG) g.foreground = foreground;
  if (g.videoMode == 4) {
    if (background != DEFAULT_ARG) {
      // The BIOS takes the colour select register's intensity bit from the
      // same byte, and background AND 15 leaves it clear.
      g.cgaBackground = static_cast<uint8_t>(background & 15);
      g.cgaIntensity = false;
      g.clearValue = background;
    }
    if (palette != DEFAULT_ARG) g.cgaPalette = static_cast<uint8_t>(palette & 1);
  } else if (g.videoMode >= 0x0D && background != DEFAULT_ARG) {
    g.paletteRegisters[0] = static_cast<uint8_t>(background & 0x3F);
    g.clearValue = 0;
  }
}

uint8_t mapColour(const GraphicsState& g, int16_t number) {
  uint8_t colourNumber = static_cast<uint8_t>(number & 15);
  switch (g.colourMap) {
    case ColourMap::fourColour: return kFourColourMap[colourNumber];
    case ColourMap::twoColour: return (colourNumber == 0 || colourNumber == 2) ? 0 : 1;
    default: return colourNumber;
  }
}

uint8_t displayedColour(const GraphicsState& g, uint8_t value) {
  value &= pixelMask(g.layout);
  switch (g.layout) {
    case PixelLayout::cga4:
      if (value == 0) return g.cgaBackground;
      return static_cast<uint8_t>(kCgaPalettes[g.cgaPalette][value - 1] + (g.cgaIntensity ? 8 : 0));
    case PixelLayout::cga2:
    case PixelLayout::hercules: return value ? 15 : 0;
    default: return g.paletteRegisters[value] & 15;
  }
}

}  // namespace calcorra
