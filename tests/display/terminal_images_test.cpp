// The frame buffer as terminal output: braille cells, device attributes
// and geometry, and the sixel, kitty, iTerm2 and symbol images.
#include <gtest/gtest.h>
#include <glib.h>
#include <png.h>
#include <sixel.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/terminal_images.h"
#include "graph/display_colours.h"
#include "graph/graph_fixture.h"
#include "graph/png_frames.h"

namespace calcorra {
namespace {

using testing::screenIn;
using testing::vgaPixelWorld;

TEST(Symbols, BrailleCells) {
  // Two cells of 2 x 4 dots.  Cell 0: the left column light cyan on blue;
  // cell 1: five white, two green, one blue.
  std::vector<uint8_t> dots = {11, 1, 15, 15,
                               11, 1, 15, 2,
                               11, 1, 15, 2,
                               11, 1, 15, 1};
  BrailleCell left = brailleCell(dots, 4, 0, 0, 1);
  EXPECT_EQ(left.symbol, char32_t(0x2800 + 0x01 + 0x02 + 0x04 + 0x40));
  EXPECT_EQ(left.foreground, 11);
  EXPECT_EQ(left.background, 1);
  BrailleCell right = brailleCell(dots, 4, 1, 0, 1);
  // Raised: the white dots (1, 2, 3, 7 and 4); the others show green.
  EXPECT_EQ(right.symbol, char32_t(0x2800 + 0x01 + 0x02 + 0x04 + 0x40 + 0x08));
  EXPECT_EQ(right.foreground, 15);
  EXPECT_EQ(right.background, 2);
  std::vector<uint8_t> empty(8, 1);
  BrailleCell blank = brailleCell(empty, 2, 0, 0, 1);
  EXPECT_EQ(blank.symbol, char32_t(0x2800));
  EXPECT_EQ(blank.background, 1);
}

TEST(Terminals, DeviceAttributesAndSymbolGrid) {
  struct Reply {
    const char* text;
    bool sixel;
  };
  for (Reply r : {Reply{"\x1b[?62;4;6;22c", true}, Reply{"\x1b[?64;1;2;4c", true},
                  Reply{"\x1b[?1;2c", false}, Reply{"\x1b[?14;44c", false}, Reply{"\x1b[?4", false},
                  Reply{"", false}, Reply{"4;4c", false}})
    EXPECT_EQ(deviceAttributesListSixel(r.text), r.sixel) << r.text + 1;

  // A 4:3 picture in cells twice as high as wide: 8/3 columns per row.
  CellGrid grid = symbolGrid({80, 24, 0, 0});
  EXPECT_EQ(grid.columns, 64);
  EXPECT_EQ(grid.rows, 24);
  grid = symbolGrid({60, 40, 0, 0});  // width-bound: 60 columns, 60 * 3/8 = 22.5 rows
  EXPECT_EQ(grid.columns, 60);
  EXPECT_EQ(grid.rows, 23);
  grid = symbolGrid({100, 30, 1000, 600});  // square cells of 10 x 20 pixels: 30 * 4/3 * 2 = 80
  EXPECT_EQ(grid.columns, 80);

}

// The largest 4:3 picture over the rows above the keys line, in the cells
// that the terminal's pixel size gives (8 x 16 when it reports none).
TEST(PixelPictures, FitTheRowsAboveTheKeysLine) {
  struct Case {
    const char* name;
    TerminalGeometry terminal;
    PictureFit fit;
  };
  const Case cases[] = {
      // Cells 9 x 20; 24 rows are 480 pixels: 640 x 480 over 72 (71.1) columns.
      {"kitty's default font", {80, 25, 720, 500}, {640, 480, 72, 24}},
      // 6 x 13 (a 2-pixel border each side); 312 pixels high: 416 x 312, 70 (69.3) columns.
      {"xterm's default font, shrunk", {80, 25, 484, 329}, {416, 312, 70, 24}},
      // 10 x 22; 528 high: 704 x 528 over 71 (70.4) columns.
      {"mlterm's default font, enlarged", {80, 25, 800, 550}, {704, 528, 71, 24}},
      // 13 x 27; 648 high: 864 x 648, 67 (66.5) columns.
      {"xterm -fs 14", {80, 25, 1044, 679}, {864, 648, 67, 24}},
      // 8 x 16 assumed; 384 high: 512 x 384.
      {"no pixel size", {80, 25, 0, 0}, {512, 384, 64, 24}},
      // 10 x 20; 400 wide, 980 high: 400 x 300 over 15 rows.
      {"bound by the width", {40, 50, 400, 1000}, {400, 300, 40, 15}},
      // 9 x 20; 729 x 580: 729 wide, 546.75 high: 547 over 28 (27.35) rows.
      {"rounded height", {81, 30, 729, 600}, {729, 547, 81, 28}},
      // 10 x 20, one row and no keys line: 26 (26.7) x 20 (19.5).
      {"one row", {80, 1, 800, 20}, {26, 20, 3, 1}},
      // 60 x 30; held at 4096 x 3072: 69 (68.3) columns, 103 (102.4) rows.
      {"larger than a 4K screen", {1000, 300, 60000, 9000}, {4096, 3072, 69, 103}},
  };
  for (const Case& c : cases) EXPECT_EQ(fitPicture(c.terminal), c.fit) << c.name;
}

// The replies to "CSI 16 t" and "CSI 14 t" as a terminal without a pixel
// size in its window size sends them, before its device attributes.
TEST(PixelPictures, CellSizeFromTheTerminalsReplies) {
  struct Case {
    const char* replies;
    std::optional<CellSize> cell;
  };
  const Case cases[] = {
      {"\x1b[6;20;9t\x1b[?62;c", CellSize{9, 20}},
      {"\x1b[4;500;720t\x1b[?62;c", CellSize{9, 20}},                   // 80 x 25 cells
      {"\x1b[4;1000;800t\x1b[6;22;10t\x1b[?63;4c", CellSize{10, 22}},  // the cell's own size first
      {"\x1b[?62;4c\x1b[6;16;8t", CellSize{8, 16}},
      {"\x1b[?63;1;2;4;6c", std::nullopt},  // window reports not allowed
      {"", std::nullopt},
      {"\x1b[8;25;80t", std::nullopt},  // the size in characters
      {"\x1b[6;20t", std::nullopt},
      {"\x1b[6;20;9", std::nullopt},
      {"\x1b[6;;9t", std::nullopt},
      {"\x1b[6;0;9t", std::nullopt},
      {"\x1b[6;20;99999999999t", std::nullopt},
      {"\x1b[4;20;70t", std::nullopt},  // smaller than the cell count
  };
  for (const Case& c : cases)
    EXPECT_EQ(cellSizeFromReplies(c.replies, {80, 25, 0, 0}), c.cell) << c.replies + 1;
}

// A sixel image decoded: its size and each pixel's colour as 0xRRGGBB.
struct SixelPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;

  uint32_t at(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

SixelPicture decodeSixel(std::string bytes) {
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int colours = 0;
  SixelPicture picture;
  EXPECT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size()), &pixels,
                             &picture.width, &picture.height, &palette, &colours, nullptr),
            SIXEL_OK);
  for (int i = 0; pixels && i < picture.width * picture.height; ++i) {
    const unsigned char* entry = &palette[3 * pixels[i]];
    picture.rgb.push_back(uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | entry[2]);
  }
  std::free(pixels);
  std::free(palette);
  return picture;
}

// Sixel colours are percentages: AA (66.7 %) may come back as AA or AB.
bool nearColour(uint32_t a, uint32_t b) {
  for (int shift : {16, 8, 0})
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 1) return false;
  return true;
}

// One-pixel lines on pixel rows and columns that a plain nearest pixel
// would miss when 640 x 480 shrinks to 416 x 312 (it takes rows and
// columns 0, 1, 3, 4, 6, ...), and a diagonal.  Shrunk and enlarged, each
// line still crosses the whole picture.
TEST(PixelPictures, ScalingKeepsOnePixelLines) {
  GraphicsState g = vgaPixelWorld();
  SET_COLOR(g, 11, 1, DEFAULT_ARG);
  CLEAR_SCREEN(g);
  struct Line {
    int at;
    uint8_t colour;
  };
  const Line rows[] = {{2, 14}, {5, 12}, {242, 10}, {479, 13}};
  const Line columns[] = {{2, 15}, {320, 4}, {638, 6}};
  for (Line row : rows) LINE(g, {0, double(row.at)}, {639, double(row.at)}, row.colour, 0);
  for (Line column : columns) LINE(g, {double(column.at), 0}, {double(column.at), 479}, column.colour, 0);
  LINE(g, {0, 479}, {639, 0}, 2, 0);  // drawn last: it crosses the others

  for (TerminalGeometry terminal : {TerminalGeometry{80, 25, 484, 329}, TerminalGeometry{80, 25, 800, 550}}) {
    SixelPicture picture = decodeSixel(sixelImage(g, terminal));
    ASSERT_EQ(picture.width, fitPicture(terminal).width);
    ASSERT_EQ(picture.height, fitPicture(terminal).height);
    // Some row (column) near where the line falls has its colour all along,
    // but where the other lines cross it.
    auto lineShown = [&](Line line, bool isRow) {
      int length = isRow ? picture.width : picture.height;
      int across = isRow ? picture.height : picture.width;
      int near = line.at * across / (isRow ? 480 : 640);
      for (int at = std::max(0, near - 1); at <= std::min(across - 1, near + 1); ++at) {
        int shown = 0;
        for (int along = 0; along < length; ++along)
          shown += nearColour(isRow ? picture.at(along, at) : picture.at(at, along), kPcColours[line.colour]);
        if (shown >= length - 8) return true;
      }
      return false;
    };
    for (Line row : rows) EXPECT_TRUE(lineShown(row, true)) << picture.width << ": row " << row.at;
    for (Line column : columns) EXPECT_TRUE(lineShown(column, false)) << picture.width << ": column " << column.at;
    // The diagonal: a green pixel in every column.
    for (int x = 0; x < picture.width; ++x) {
      bool green = false;
      for (int y = 0; y < picture.height && !green; ++y) green = nearColour(picture.at(x, y), kPcColours[2]);
      ASSERT_TRUE(green) << picture.width << ": column " << x;
    }
  }
}

TEST(Sixel, EncodesThePixelValuesWithTheModesColours) {
  GraphicsState g = screenIn(AdapterKind::vga, 0x0D01);  // 320 x 200, 16 colours
  SET_WINDOW(g, 320, 200, 0, 0, 1, 1);
  SET_COLOR(g, 11, 4, DEFAULT_ARG);
  LINE(g, {0, 10}, {319, 190}, 11, 0);
  LINE(g, {5, 0}, {5, 199}, 6, 0);
  // Cells of 8 x 16, 15 rows above the keys: 320 x 240, the 4:3 shape, each
  // picture row that of frame row y * 200 / 240.
  SixelPicture picture = decodeSixel(sixelImage(g, {40, 16, 320, 256}));
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 240);
  for (int y = 0; y < 240; y += 7)
    for (int x = 0; x < 320; x += 3) {
      uint8_t expected = displayedColour(g, testing::pixelAt(g, x, y * 200 / 240));
      ASSERT_TRUE(nearColour(picture.at(x, y), kPcColours[expected])) << x << "," << y;
    }
}

// A kitty transmission taken apart: the control data of its first escape
// code, and the PNG that its chunks carry.  "wellFormed": every chunk is
// one escape code of at most 4096 bytes of base64 with "m=1", but the last
// with "m=0", and after the first only "m".
struct KittyTransmission {
  std::string control;
  std::string png;
  bool wellFormed = true;
};

KittyTransmission takeApart(std::string_view bytes) {
  KittyTransmission transmission;
  std::string base64;
  for (bool first = true; !bytes.empty(); first = false) {
    size_t semicolon = bytes.find(';'), end = bytes.find("\x1b\\");
    if (!bytes.starts_with("\x1b_G") || semicolon > end || end == std::string_view::npos) return {};
    std::string_view control = bytes.substr(3, semicolon - 3), data = bytes.substr(semicolon + 1, end - semicolon - 1);
    bytes.remove_prefix(end + 2);
    std::string_view more = bytes.empty() ? "m=0" : "m=1";
    if (first) transmission.control = std::string(control.substr(0, control.size() - more.size()));
    transmission.wellFormed = transmission.wellFormed && control.ends_with(more) &&
                              (first || control == more) && data.size() <= 4096;
    base64 += data;
  }
  gsize length = 0;
  guchar* png = g_base64_decode(base64.c_str(), &length);
  transmission.png.assign(reinterpret_cast<char*>(png), length);
  g_free(png);
  return transmission;
}

// A palette PNG read back with libpng: its size, the palette index of each
// pixel and the palette as RGBA.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;
  std::vector<uint8_t> palette;

  uint8_t at(int x, int y) const { return indices[size_t(y) * width + x]; }
  uint32_t rgb(uint8_t index) const {
    return uint32_t(palette[4 * index]) << 16 | uint32_t(palette[4 * index + 1]) << 8 | palette[4 * index + 2];
  }
  bool transparent(uint8_t index) const { return palette[4 * index + 3] == 0; }
};

IndexedPicture readPng(const std::string& png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  IndexedPicture picture;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return picture;
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  picture.indices.resize(PNG_IMAGE_SIZE(image));
  picture.palette.resize(PNG_IMAGE_COLORMAP_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.indices.data(), 0, picture.palette.data())) {
    picture.width = int(image.width);
    picture.height = int(image.height);
  }
  png_image_free(&image);
  return picture;
}

// kitty gets the picture as a PNG that fills its cells, sent under the
// same image and placement numbers every time, so that each frame replaces
// the last: pixel for pixel the scaled frame, transparent beyond it.
TEST(Kitty, PictureIsAPngUnderTheSameNumbersFillingItsCells) {
  GraphicsState g = vgaPixelWorld();
  SET_COLOR(g, 11, 1, DEFAULT_ARG);
  CLEAR_SCREEN(g);
  LINE(g, {0, 2}, {639, 2}, 14, 0);
  LINE(g, {320, 0}, {320, 479}, 4, 0);
  LINE(g, {0, 479}, {639, 0}, 15, 0);
  struct Case {
    TerminalGeometry terminal;
    int width, height;  // of the image: the picture's cells
    std::string placement;
  };
  const Case cases[] = {
      {{80, 25, 720, 500}, 648, 480, "c=72,r=24,"},  // cells of 9 x 20: 640 x 480
      {{80, 25, 484, 329}, 420, 312, "c=70,r=24,"},  // cells of 6 x 13: 416 x 312
  };
  for (const Case& c : cases) {
    KittyTransmission transmission = takeApart(kittyImage(g, c.terminal));
    EXPECT_TRUE(transmission.wellFormed) << c.placement;
    EXPECT_EQ(transmission.control, "a=T,f=100,i=" + std::to_string(kKittyImageId) +
                                         ",p=" + std::to_string(kKittyPlacementId) + ",q=2,C=1," + c.placement);
    IndexedPicture picture = readPng(transmission.png);
    ASSERT_EQ(picture.width, c.width) << c.placement;
    ASSERT_EQ(picture.height, c.height) << c.placement;
    PictureFit fit = fitPicture(c.terminal);
    std::vector<uint8_t> colours = shrinkFrame(g, fit.width, fit.height, 1);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        uint8_t index = picture.at(x, y);
        if (x >= fit.width || y >= fit.height) {
          ASSERT_TRUE(picture.transparent(index)) << x << "," << y;
          continue;
        }
        uint8_t colour = colours[size_t(y) * fit.width + x];
        ASSERT_EQ(index, colour) << x << "," << y;
        ASSERT_EQ(picture.rgb(index), kPcColours[colour]) << x << "," << y;
        ASSERT_FALSE(picture.transparent(index)) << x << "," << y;
      }
  }
}

TEST(ITerm2, InlineImageCarriesThePngOfTheFrame) {
  const TerminalEnvironment iterm2{{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app", "TMUX="}};
  EXPECT_EQ(chooseImageProtocol(iterm2, [] { return true; }), ImageProtocol::iterm2);

  GraphicsState g = screenIn(AdapterKind::vga, 4);
  std::string bytes = iterm2Image(g, {100, 30, 1200, 960});
  // Cells of 12 x 32, 29 rows above the keys: 928 pixels high, 1200 wide: 1200 x 900.
  const std::string head = "\x1b]1337;File=inline=1;size=";
  ASSERT_EQ(bytes.compare(0, head.size(), head), 0);
  EXPECT_NE(bytes.find(";width=1200px;height=900px;preserveAspectRatio=0:"), std::string::npos);
  ASSERT_EQ(bytes.back(), '\a');
  size_t colon = bytes.find(':');
  std::string payload = bytes.substr(colon + 1, bytes.size() - colon - 2);
  gsize length = 0;
  guchar* png = g_base64_decode(payload.c_str(), &length);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(png), length), encodePngFrame(g));
  EXPECT_NE(bytes.find("size=" + std::to_string(length) + ";"), std::string::npos);
  g_free(png);
}

TEST(Symbols, ColoursAreThePcColoursInTerminalOrder) {
  const TerminalEnvironment terminal{{"TERM=xterm-256color"}};
  GraphicsState g = vgaPixelWorld();
  SET_COLOR(g, 11, 1, DEFAULT_ARG);
  LINE(g, {0, 240}, {639, 240}, 11, 0);
  std::string sixteen = symbolImage(g, {80, 24, 0, 0}, true, terminal);
  EXPECT_NE(sixteen.find("96"), std::string::npos);  // light cyan, bright ANSI cyan
  EXPECT_NE(sixteen.find("44"), std::string::npos);  // blue background
  EXPECT_NE(sixteen.find("\xe2\xa0\x80"), std::string::npos);  // U+2800, a blank braille cell
  std::string eight = symbolImage(g, {80, 24, 0, 0}, false, terminal);
  EXPECT_EQ(eight.find("96"), std::string::npos);
  EXPECT_NE(eight.find("36"), std::string::npos);  // folded onto cyan
}

// The bytes of a frame of 8 x 3 cells.  Dots of 40 x 40 pixels: a yellow
// top row, a light red left column, and one cell of red over light red,
// colours that fold onto one on 8-colour terminals.  The sequences are the
// terminal's own; a colour is sent only where it changes, and where the
// terminal repeats characters (VTE does), a run of 3 or more symbols is one
// symbol and a repeat count.
TEST(Symbols, BytesOfASmallFrame) {
  GraphicsState g = vgaPixelWorld();
  SET_COLOR(g, 11, 1, DEFAULT_ARG);
  auto dot = [&](int dx, int dy, uint8_t colour) { PLOT_POINT(g, {40.0 * dx + 1, 40.0 * dy + 1}, colour); };
  for (int dx = 0; dx < 16; ++dx) dot(dx, 0, 14);
  for (int dy = 0; dy < 12; ++dy) dot(0, dy, 12);
  for (int dx : {10, 11}) dot(dx, 8, 4), dot(dx, 9, 4), dot(dx, 10, 12), dot(dx, 11, 12);

  struct Colours {
    const char* leftRed;
    const char* yellow;
    const char* red;  // foreground over light red
    const char* lightRed;
  };
  struct Case {
    const char* term;
    bool vte;
    bool sixteenColours;
    Colours colours;
    std::string (*both)(const char* foreground, const char* background);
    std::string (*foreground)(const char* colour);
  };
  auto ecma = [](const char* f, const char* b) { return "\x1b[" + std::string(f) + ";" + b + "m"; };
  auto ecmaForeground = [](const char* f) { return "\x1b[" + std::string(f) + "m"; };
  auto fbterm = [](const char* f, const char* b) { return "\x1b[1;" + std::string(f) + "}\x1b[2;" + b + "}"; };
  auto fbtermForeground = [](const char* f) { return "\x1b[1;" + std::string(f) + "}"; };
  const Case cases[] = {
      {"xterm-256color", false, true, {"91", "93", "31", "101"}, ecma, ecmaForeground},
      {"xterm-256color", false, false, {"31", "33", "37", "41"}, ecma, ecmaForeground},  // red, light red: grey on red
      {"fbterm", false, true, {"91", "93", "31", "101"}, fbterm, fbtermForeground},
      {"xterm-256color", true, true, {"91", "93", "31", "101"}, ecma, ecmaForeground},
  };
  for (const Case& c : cases) {
    TerminalEnvironment environment{{std::string("TERM=") + c.term}};
    if (c.vte) environment.variables.push_back("VTE_VERSION=7000");
    auto run = [&](int bits, int count) {  // "count" cells of braille dots "bits"
      std::string cell = {'\xe2', char(0xa0 + (bits >> 6)), char(0x80 + (bits & 0x3f))};
      if (c.vte && count >= 3) return cell + "\x1b[" + std::to_string(count - 1) + "b";
      std::string cells;
      while (count-- > 0) cells += cell;
      return cells;
    };
    const std::string reset = "\x1b[0m";
    const std::string left = c.both(c.colours.leftRed, "44") + run(0x47, 1);
    const std::string blue = c.foreground("34");
    std::string expected = reset + left + c.foreground(c.colours.yellow) + run(0x09, 7) + reset + "\n" +
                           left + blue + run(0, 7) + reset + "\n" +
                           left + blue + run(0, 4) + c.both(c.colours.red, c.colours.lightRed) +
                           run(0x1b, 1) + c.both("34", "44") + run(0, 2) + reset;
    EXPECT_EQ(symbolImage(g, {8, 3, 0, 0}, c.sixteenColours, environment), expected) << c.term << (c.vte ? " VTE " : " ")
                                                                          << c.sixteenColours;
  }
}

// Texts of a 640 x 480 frame on a grid of 64 x 24 cells of 10 x 20 pixels.
TEST(Symbols, TextsStandOnTheNearestCells) {
  struct Case {
    const char* name;
    DrawnText text;
    int row, column;
    std::string characters;
  };
  const Case cases[] = {
      {"top-left label", {0, 3, 1, 15, "(-10,7.5)"}, 0, 0, "(-10,7.5)"},
      {"a label ending at the right edge ends there", {568, 471, 1, 15, "(10,-7.5)"}, 23, 55, "(10,-7.5)"},
      {"left half: the left end keeps its place", {16, 239, 1, 15, "Resolution: 640 X 480"}, 12, 2, "Resolution: 640 X 480"},
      {"outer spaces dropped", {0, 100, 1, 15, "  ab  "}, 5, 2, "ab"},
      {"characters cut at the frame's edge", {600, 0, 1, 15, "ABCDE     "}, 0, 59, "ABCDE"},
      {"the 8 x 14 font's middle", {0, 466, 2, 15, "x"}, 23, 0, "x"},
      {"above the frame", {0, -10, 1, 15, "x"}, 0, 0, "x"},
      {"longer than the grid", {0, 0, 1, 15, std::string(70, 'x')}, 0, 0, std::string(64, 'x')},
  };
  for (const Case& c : cases) {
    std::optional<TextPlacement> place = placeText(c.text, 640, 480, {64, 24});
    ASSERT_TRUE(place) << c.name;
    EXPECT_EQ(place->row, c.row) << c.name;
    EXPECT_EQ(place->column, c.column) << c.name;
    EXPECT_EQ(place->characters, c.characters) << c.name;
  }
  EXPECT_FALSE(placeText({0, 0, 1, 15, "   "}, 640, 480, {64, 24}));
}

// The printed characters of symbol output, row by row, without its escape sequences.
std::vector<std::string> symbolRows(const std::string& bytes) {
  std::vector<std::string> rows(1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      while (++i < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i]))) {
      }
    } else if (bytes[i] == '\n') {
      rows.emplace_back();
    } else {
      rows.back() += bytes[i];
    }
  }
  return rows;
}

std::string blankCells(int count) {
  std::string cells;
  while (count-- > 0) cells += "\xe2\xa0\x80";  // U+2800
  return cells;
}

// A frame as the plotter leaves it: light cyan on blue, a white line and
// white labels, with the keys line under the picture.
GraphicsState labelledFrame() {
  GraphicsState g = vgaPixelWorld();
  SET_COLOR(g, 11, 1, DEFAULT_ARG);
  CLEAR_SCREEN(g);
  LINE(g, {0, 240}, {639, 240}, 15, 0);
  PRINT_TEXT(g, {0, 3}, 15, "(-10,7.5)");
  PRINT_TEXT(g, {568, 471}, 15, "(10,-7.5)");
  PRINT_TEXT(g, {320, 236}, 14, "A B");  // its space over the line
  PRINT_TEXT(g, {0, 100}, 11, "Press any key");
  return g;
}

TEST(Symbols, TextsArePrintedOverTheSymbolsWithTheKeysBelow) {
  const TerminalEnvironment terminal{{"TERM=xterm-256color"}};
  GraphicsState g = labelledFrame();
  // 120 x 40: a picture of 104 x 39 cells of about 6 x 12 pixels, where
  // the 72 pixels of a label's glyphs reach past its 9 characters.
  std::string bytes = symbolScreen(g, {120, 40, 0, 0}, true, terminal);
  std::vector<std::string> rows = symbolRows(bytes);
  ASSERT_EQ(rows.size(), 40u);
  EXPECT_EQ(rows[0], "(-10,7.5)" + blankCells(95));
  EXPECT_EQ(rows[38].substr(rows[38].size() - 9), "(10,-7.5)");
  EXPECT_EQ(rows[38], blankCells(95) + "(10,-7.5)");
  EXPECT_EQ(rows[8], "Press any key" + blankCells(91));  // row of pixel 104 of 480
  EXPECT_NE(rows[19].find("A\xe2\xa0\xa4" "B"), std::string::npos);  // the line's dots between A and B
  EXPECT_EQ(rows[39], std::string(kGraphKeysLine) + std::string(104 - kGraphKeysLine.size(), ' '));
  // White on blue, the keys line in the frame's light cyan.
  const std::string labelStart = "\x1b[0m\x1b[97;44m(-10,";
  EXPECT_EQ(bytes.substr(0, labelStart.size()), labelStart);
  EXPECT_NE(bytes.find("\n\x1b[0m\x1b[96;44mZ: zoom"), std::string::npos);

  // A picture narrower than the keys line: the line takes the terminal's width.
  rows = symbolRows(symbolScreen(g, {50, 10, 0, 0}, true, terminal));
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[9], std::string(kGraphKeysLine));
  EXPECT_EQ(symbolRows(symbolScreen(g, {30, 1, 0, 0}, true, terminal)).size(), 1u);  // no row to spare
}

// Every protocol's screen starts cleared (kitty's images deleted first) and
// ends with the keys line on the bottom row, as wide as the picture: 70
// columns on xterm's 6 x 13 cells, 72 on kitty's 9 x 20.  Over the last
// screen, kitty's picture is replaced with nothing cleared (kitty would
// delete it with the screen), and the bottom row is cleared for the keys.
TEST(PixelPictures, KeysLineOnTheBottomRowUnderThePicture) {
  const TerminalEnvironment terminal{{"TERM=xterm-256color"}};
  const TerminalEnvironment kitty{{"TERM=xterm-kitty"}};
  GraphicsState g = labelledFrame();
  const std::string toKeys = "\x1b[25;1H";
  const std::string keys = "\x1b[0m\x1b[96;44m" + std::string(kGraphKeysLine);
  const std::string clear = "\x1b[H\x1b[2J";
  const std::string deleteImages(kKittyDeleteImages);
  struct Case {
    ImageProtocol protocol;
    ScreenStart start;
    TerminalGeometry size;
    const TerminalEnvironment& environment;
    std::string begin;
    std::string beforeKeys;
    int pictureColumns;
  };
  const Case cases[] = {
      {ImageProtocol::sixel, ScreenStart::cleared, {80, 25, 484, 329}, terminal, clear + "\x1bP", toKeys, 70},
      {ImageProtocol::kitty, ScreenStart::cleared, {80, 25, 720, 500}, kitty, deleteImages + clear + "\x1b_G", toKeys, 72},
      {ImageProtocol::iterm2, ScreenStart::cleared, {80, 25, 720, 500}, terminal, clear + "\x1b]1337;", toKeys, 72},
      {ImageProtocol::kitty, ScreenStart::overLastScreen, {80, 25, 720, 500}, kitty, "\x1b[H\x1b_G", toKeys + "\x1b[2K", 72},
      {ImageProtocol::sixel, ScreenStart::overLastScreen, {80, 25, 484, 329}, terminal, clear + "\x1bP", toKeys + "\x1b[2K", 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.protocol) << (c.start == ScreenStart::cleared ? " cleared" : " over"));
    std::string bytes = graphScreen(c.protocol, g, c.size, true, c.environment, c.start);
    EXPECT_EQ(bytes.substr(0, c.begin.size()), c.begin);
    bool clears = bytes.find("\x1b[2J") != std::string::npos;
    EXPECT_EQ(clears, c.start == ScreenStart::cleared || c.protocol != ImageProtocol::kitty);
    std::string end = c.beforeKeys + keys + std::string(size_t(c.pictureColumns) - kGraphKeysLine.size(), ' ') + "\x1b[0m";
    ASSERT_GE(bytes.size(), end.size());
    EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
  }
  EXPECT_EQ(graphScreen(ImageProtocol::symbols, g, {80, 25, 0, 0}, true, terminal, ScreenStart::cleared),
            clear + symbolScreen(g, {80, 25, 0, 0}, true, terminal));
  // Without a row to spare, the picture alone.
  EXPECT_EQ(graphScreen(ImageProtocol::sixel, g, {80, 1, 640, 16}, true, terminal, ScreenStart::cleared),
            clear + sixelImage(g, {80, 1, 640, 16}));
}

// The texts kept beside the pixels change nothing of the pixel back ends.
TEST(PixelBackEnds, TextsLeaveTheirBytesAlone) {
  const TerminalEnvironment kitty{{"TERM=xterm-kitty"}};
  const TerminalGeometry terminal{100, 30, 1000, 600};
  GraphicsState g = labelledFrame();
  GraphicsState bare = g;
  bare.texts.clear();
  EXPECT_EQ(kittyImage(g, terminal), kittyImage(bare, terminal));
  EXPECT_EQ(iterm2Image(g, terminal), iterm2Image(bare, terminal));
  EXPECT_EQ(sixelImage(g, terminal), sixelImage(bare, terminal));
  EXPECT_EQ(encodePngFrame(g), encodePngFrame(bare));
  EXPECT_NE(symbolImage(g, terminal, true, kitty), symbolImage(bare, terminal, true, kitty));
}

}  // namespace
}  // namespace calcorra
