#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "graph/display_colours.h"
#include "graph/graph_session.h"
#include "graph/png_frames.h"
#include "graph_fixture.h"
#include "support/engine.h"

namespace calcorra {
namespace {

using testing::screenIn;
using testing::vgaPixelWorld;

struct PngContents {
  int width = 0, height = 0, bitDepth = 0, colourType = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  std::vector<uint8_t> indices;   // one per pixel
};

// Reads a palette PNG with libpng's own reader.
PngContents readPng(const std::string& path) {
  PngContents contents;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return contents;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    contents.width = int(png_get_image_width(png, info));
    contents.height = int(png_get_image_height(png, info));
    contents.bitDepth = png_get_bit_depth(png, info);
    contents.colourType = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i)
      contents.palette.push_back(uint32_t(colours[i].red) << 16 | uint32_t(colours[i].green) << 8 | colours[i].blue);
    png_set_packing(png);  // one byte per index
    std::vector<uint8_t> row(size_t(contents.width));
    for (int y = 0; y < contents.height; ++y) {
      png_read_row(png, row.data(), nullptr);
      contents.indices.insert(contents.indices.end(), row.begin(), row.end());
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return contents;
}

std::string temporaryDirectory() {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("calcorra-graph-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

// The folder "name" in temporaryDirectory(), made anew and empty.
std::string freshDirectory(const std::string& name) {
  std::string dir = temporaryDirectory() + "/" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(PngFrames, WrittenWithFourBitPaletteIndices) {
  GraphicsState g = vgaPixelWorld();
  SET_COLOR(g, 11, 1, DEFAULT_ARG);
  LINE(g, {0, 0}, {639, 0}, 11, 0);
  PLOT_POINT(g, {5, 479}, 12);
  std::string path = temporaryDirectory() + "/frame.png";
  ASSERT_TRUE(writePngFrame(g, path));
  PngContents png = readPng(path);
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 480);
  EXPECT_EQ(png.bitDepth, 4);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette.size(), 16u);
  EXPECT_EQ(png.palette[0], 0x0000AAu);  // palette register 0 holds the background, PC blue
  EXPECT_EQ(png.palette[11], 0x55FFFFu);
  EXPECT_EQ(png.palette[12], 0xFF5555u);
  ASSERT_EQ(png.indices.size(), 640u * 480u);
  EXPECT_EQ(png.indices[639], 11);
  EXPECT_EQ(png.indices[479 * 640 + 5], 12);
  EXPECT_EQ(png.indices[640 + 5], 0);
  EXPECT_FALSE(writePngFrame(g, "/nonexistent-calcorra-dir/frame.png"));
}

TEST(PngFrames, FourColourModePalette) {
  GraphicsState g = screenIn(AdapterKind::cga, 4);
  SET_COLOR(g, 11, 1, DEFAULT_ARG);
  std::string path = temporaryDirectory() + "/cga.png";
  ASSERT_TRUE(writePngFrame(g, path));
  PngContents png = readPng(path);
  EXPECT_EQ(png.width, 320);
  EXPECT_EQ(png.height, 200);
  ASSERT_EQ(png.palette.size(), 16u);
  // Background blue, then palette 1 at normal intensity: cyan, magenta, light grey.
  EXPECT_EQ(std::vector<uint32_t>(png.palette.begin(), png.palette.begin() + 4),
            (std::vector<uint32_t>{0x0000AA, 0x00AAAA, 0xAA00AA, 0xAAAAAA}));
}

TEST(PngFrames, FileNames) {
  EXPECT_EQ(pngFramePath("out/graph.png", 1), "out/graph-001.png");
  EXPECT_EQ(pngFramePath("graph.png", 12), "graph-012.png");
  EXPECT_EQ(pngFramePath("graph", 3), "graph-003.png");
  EXPECT_EQ(pngFramePath("graph.PNG", 1), "graph.PNG-001.png");
  EXPECT_EQ(pngFramePath("g.png", 1234), "g-1234.png");
}

TEST(DisplayColours, AnsiOrderAndShrinking) {
  EXPECT_EQ(ansiColour(1), 4);   // blue
  EXPECT_EQ(ansiColour(4), 1);   // red
  EXPECT_EQ(ansiColour(6), 3);   // brown is ANSI yellow
  EXPECT_EQ(ansiColour(11), 14);  // light cyan
  EXPECT_EQ(ansiColour(12), 9);   // light red

  GraphicsState g = vgaPixelWorld();
  SET_COLOR(g, 11, 1, DEFAULT_ARG);
  LINE(g, {0, 100}, {639, 100}, 14, 0);  // one pixel row, yellow
  PLOT_POINT(g, {20, 0}, 12);            // in block (2, 0) of 10 x 10 pixels:
  PLOT_POINT(g, {21, 0}, 13);            // one light red, one light magenta
  std::vector<uint8_t> cells = shrinkFrame(g, 64, 48, 1);
  // Row 100 lies in block row 10; every block there is yellow, not the blue around it.
  for (int column = 0; column < 64; ++column) EXPECT_EQ(cells[10 * 64 + column], 14) << column;
  EXPECT_EQ(cells[9 * 64 + 3], 1);
  EXPECT_EQ(cells[2], 12);  // a tie goes to the lower colour
  EXPECT_EQ(cells[0], 1);
}

TEST(DisplayColours, MostCommonColourTies) {
  std::array<int, 16> counts{};
  counts[3] = counts[5] = 2;
  counts[9] = 1;
  EXPECT_EQ(mostCommonColour(counts, 0), 3);  // the lower of a tie
  EXPECT_EQ(mostCommonColour(counts, 5), 5);  // the preferred colour on a tie with it
  EXPECT_EQ(mostCommonColour(counts, 9), 3);  // but not when it is rarer
  EXPECT_EQ(mostCommonColour(std::array<int, 16>{}, 7), 7);
}

// Graphs on PNG frames with a user seam that records messages and answers
// keys from a script.
struct Batch {
  testing::Engine e;
  GraphSession session;

  Batch() { e.enter("f(x)=x*x"); }
  void graph(std::deque<int16_t> keys = {}) {
    e.ui.keys = std::move(keys);
    e.ws.stepStatus = StepStatus::ready;  // as the main loop leaves it for a command
    runGraph(session, e.ws, e.settings, e.ui, pngFramesDisplay, {0, -2, 2});
  }
};

TEST(RunGraph, BatchFramesToNumberedPngFiles) {
  std::string dir = freshDirectory("batch");
  Batch batch;
  batch.session.options.graphPng = dir + "/g.png";
  batch.graph({'Z'});  // start screen, graph, zoomed graph
  batch.graph();       // the next graph numbers on
  for (const char* name : {"g-001.png", "g-002.png", "g-003.png", "g-004.png", "g-005.png"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + name)) << name;
  EXPECT_FALSE(std::filesystem::exists(dir + "/g-006.png"));
  EXPECT_EQ(batch.session.pngFramesWritten, 5);
  PngContents start = readPng(dir + "/g-004.png");
  EXPECT_EQ(start.width, 640);
  EXPECT_EQ(start.height, 480);
  EXPECT_EQ(start.indices[239 * 640 + 16], 0);  // the "R" of "Resolution" starts one column in
  EXPECT_EQ(start.indices[239 * 640 + 17], 11);
  EXPECT_TRUE(batch.e.ui.messages.empty());
}

// A :plot graph's trace keys come from the user seam as the plotter's do,
// and every frame they give is written with its cursor: y = 1 and y = -1
// from -319 to 320, y from -2 to 2, the first curve on row 119; ">" takes
// the cursor to x = 1, column 320.
TEST(RunGraph, BatchTraceFramesShowTheCursor) {
  std::string dir = freshDirectory("trace");
  Batch batch;
  batch.e.enter("g(x)=-1");
  batch.session.options.graphPng = dir + "/g.png";
  batch.e.enter("f1(x)=1");
  batch.e.ui.keys = {'>', '\t'};
  GraphRequest plot{0, -319, 320, -2, 2, {{2, "1"}, {1, "-1"}}};
  runGraph(batch.session, batch.e.ws, batch.e.settings, batch.e.ui, pngFramesDisplay, plot);
  ASSERT_EQ(batch.session.pngFramesWritten, 4);  // start screen, graph, ">", Tab
  auto at = [](const PngContents& png, int x, int y) { return png.indices[size_t(y) * 640 + size_t(x)]; };
  PngContents graph = readPng(dir + "/g-002.png"), right = readPng(dir + "/g-003.png"), tab = readPng(dir + "/g-004.png");
  ASSERT_EQ(right.indices.size(), 640u * 480u);
  EXPECT_EQ(at(graph, 323, 119), 11);
  EXPECT_EQ(at(right, 323, 119), 15);  // the cross's arm over the first curve
  EXPECT_EQ(at(right, 320, 116), 15);
  EXPECT_EQ(at(tab, 323, 119), 11);    // gone to the second curve
  EXPECT_EQ(at(tab, 323, 359), 15);
}

TEST(RunGraph, BatchKeysLeaveStoppingToTheUserInterface) {
  std::string dir = freshDirectory("stopped");
  Batch batch;
  batch.session.options.graphPng = dir + "/g.png";
  batch.session.options.adapter = AdapterKind::vga;
  batch.e.ui.stopAfter = 0;
  batch.graph({'n'});  // the start screen, no graph of the stopped pass, the graph of 'n'
  EXPECT_EQ(batch.session.pngFramesWritten, 2);
  EXPECT_EQ(batch.e.ui.worksEnded, 2);
}

TEST(RunGraph, RefusalsAndUnwritableFiles) {
  struct Case {
    AdapterKind adapter;
    const char* png;
    int number;
    std::string text;
  };
  const Case cases[] = {
      {AdapterKind::mda, "/tmp/never.png", 16, "Sorry, no graphics on a Monchrome Display Card"},
      {AdapterKind::none, "/tmp/never.png", 17, "Sorry, you must set graphics mode with SCREEN()"},
      {AdapterKind::ega, "/nonexistent-calcorra-dir/g.png", 18,
       "Error: graph file '/nonexistent-calcorra-dir/g-001.png' not written."},
  };
  for (const Case& c : cases) {
    Batch batch;
    batch.session.options.adapter = c.adapter;
    batch.session.options.graphPng = c.png;
    batch.graph();
    ASSERT_EQ(batch.e.ui.messages.size(), 1u) << c.number;
    EXPECT_EQ(batch.e.ui.messages[0].number, c.number);
    EXPECT_EQ(batch.e.ui.messages[0].text, c.text);
    EXPECT_EQ(batch.e.ws.stepStatus, StepStatus::ready);
  }
  EXPECT_FALSE(std::filesystem::exists("/tmp/never-001.png"));
}

}  // namespace
}  // namespace calcorra
