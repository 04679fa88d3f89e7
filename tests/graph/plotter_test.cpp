#include "graph/plotter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "graph_fixture.h"
#include "support/engine.h"

namespace calcorra {
namespace {

using testing::Engine;
using testing::pixelAt;
using testing::readText;
using testing::RecordingDisplay;

// The two corner labels of a 640 x 480 graph in the board colour 15: the
// top-left one at (0, 3), and the bottom-right one ending at column 639 on
// rows 471..478.
std::string topLeftLabel(const GraphicsState& g, int length) { return readText(g, 0, 3, length, 15); }
std::string bottomRightLabel(const GraphicsState& g, int length) {
  return readText(g, 640 - 8 * length, 471, length, 15);
}

struct Graph {
  Engine e;
  RecordingDisplay display;
  GraphicsState g;

  explicit Graph(std::string_view definition, std::deque<int16_t> keys = {}) : display(std::move(keys)) {
    e.enter(definition);
  }
  void plot(double xmin, double xmax, double low = autoBound, double high = autoBound) {
    plotGraph(g, e.ws, e.settings, display, 0, xmin, xmax, low, high);
  }
  const GraphicsState& last() const { return display.frames.back(); }
};

TEST(Plotter, StartScreenTextPositions) {
  Graph graph("f(x)=x");
  graph.plot(-10, 10);
  ASSERT_EQ(graph.display.frames.size(), 2u);
  const GraphicsState& start = graph.display.frames[0];
  // World (10, 150) is pixel (16, 239) and (10, 170) pixel (16, 207), in clrformf 11.
  EXPECT_EQ(readText(start, 16, 239, 21, 11), "Resolution: 640 X 480");
  EXPECT_EQ(readText(start, 16, 207, 27, 11), "Calculating 640 points.....");
  EXPECT_EQ(displayedColour(start, 0), 1);  // the clrformb background
  EXPECT_EQ(graph.g.videoMode, 3);          // left to the graphoff mode 0
}

TEST(Plotter, OriginAxesAndCornerLabelsOfTheExample) {
  Graph graph("f(x)=100");  // the curve lies above the screen
  graph.plot(-10, 10, -7.5, 7.5);
  const GraphicsState& frame = graph.last();
  EXPECT_EQ(topLeftLabel(frame, 9), "(-10,7.5)");
  EXPECT_EQ(bottomRightLabel(frame, 9), "(10,-7.5)");
  // sx = 640/20 = 32, sy = -480/15 = -32: the origin is (0 + 320, 479 - 240).
  EXPECT_EQ(pixelAt(frame, 320, 239), 15);
  // The x axis on row 239, dashed 0xF0F0 from column 0; ticks every 2 units
  // (d = 20, r = 2) at columns 0, 64, ..., rows 239 -+ round(1.5) = 237..241.
  std::string axis;
  for (int x = 1; x < 16; ++x) axis += pixelAt(frame, x, 239) == 15 ? '#' : '.';
  EXPECT_EQ(axis, "###....####....");
  for (int y = 236; y <= 242; ++y) EXPECT_EQ(pixelAt(frame, 64, y) == 15, y >= 237 && y <= 241) << y;
  // The y axis on column 320 from its clipped top end, ticks 320 -+ 2 at
  // y = 6 (row 239 - 192 = 47).
  std::string yAxis;
  for (int y = 0; y < 16; ++y) yAxis += pixelAt(frame, 320, y) == 15 ? '#' : '.';
  EXPECT_EQ(yAxis, "####....####....");
  for (int x = 317; x <= 323; ++x) EXPECT_EQ(pixelAt(frame, x, 47) == 15, x >= 318 && x <= 322) << x;
}

TEST(Plotter, IncreasingFunctionRunsCornerToCorner) {
  Graph graph("f(x)=x");
  graph.plot(-10, 10);
  // y from -10 to about 10: the first point on the bottom-left pixel, the
  // last segment ending in the top-right one.
  EXPECT_EQ(pixelAt(graph.last(), 0, 479), 11);
  EXPECT_EQ(pixelAt(graph.last(), 639, 0), 11);
}

TEST(Plotter, AutomaticAndHalfGivenYBounds) {
  struct Case {
    const char* function;
    double low, high;
    const char* topLeft;
    const char* bottomRight;
  };
  const Case cases[] = {
      // Negative everywhere: the top edge is the largest computed value,
      // -1 - x^2 at the point nearest 0 (|x| < 0.02): -1.0002, "%.4lg" -1.
      {"f(x)=-x*x-1", autoBound, autoBound, "(-10,-1)", "(10,-101)"},
      {"f(x)=x", -20, autoBound, "(-10,10)", "(10,-20)"},
      {"f(x)=x", autoBound, 20, "(-10,20)", "(10,-10)"},
      // Equal scale: t = 20 * 0.75 = 15 about the middle of -5..5.
      {"f(x)=x/2", 0, 0, "(-10,7.5)", "(10,-7.5)"},
  };
  for (const Case& c : cases) {
    Graph graph(c.function);
    graph.plot(-10, 10, c.low, c.high);
    std::string topLeft = c.topLeft, bottomRight = c.bottomRight;
    EXPECT_EQ(topLeftLabel(graph.last(), int(topLeft.size())), topLeft) << c.function << " " << c.low;
    EXPECT_EQ(bottomRightLabel(graph.last(), int(bottomRight.size())), bottomRight) << c.function << " " << c.low;
  }
}

TEST(Plotter, ZoomBounds) {
  struct Case {
    const char* function;
    double low, high;
    int16_t key;
    const char* topLeft;
    const char* bottomRight;
  };
  const Case cases[] = {
      // Z: (3 * -10 - 10) / 2 = -20, (30 + 10) / 2 = 20; y (0 - 8) / 2 = -4, (24 - 0) / 2 = 12.
      {"f(x)=100", 0, 8, 'Z', "(-20,12)", "(20,-4)"},
      // z: (-30 + 10) / 4 = -5, (30 - 10) / 4 = 5; y (0 + 8) / 4 = 2, (24 + 0) / 4 = 6.
      {"f(x)=100", 0, 8, 'z', "(-5,6)", "(5,2)"},
      // Automatic bounds stay automatic: x from -20 to 20.
      {"f(x)=x", autoBound, autoBound, 'Z', "(-20,20)", "(20,-20)"},
      // Equal scale stays: t = 40 * 0.75 = 30 about 0.
      {"f(x)=x/2", 0, 0, 'Z', "(-20,15)", "(20,-15)"},
      // A given low bound zooms with the high bound drawn before (about 10):
      // (3 * -20 - 10) / 2 = -35; the high bound stays automatic (about 20).
      {"f(x)=x", -20, autoBound, 'Z', "(-20,20)", "(20,-35)"},
      // Any other key draws the same graph again.
      {"f(x)=100", 0, 8, 'q', "(-10,8)", "(10,0)"},
  };
  for (const Case& c : cases) {
    Graph graph(c.function, {c.key});
    graph.plot(-10, 10, c.low, c.high);
    ASSERT_EQ(graph.display.frames.size(), 3u) << c.function;  // no second start screen
    std::string topLeft = c.topLeft, bottomRight = c.bottomRight;
    EXPECT_EQ(topLeftLabel(graph.last(), int(topLeft.size())), topLeft) << c.function << " " << char(c.key);
    EXPECT_EQ(bottomRightLabel(graph.last(), int(bottomRight.size())), bottomRight)
        << c.function << " " << char(c.key);
  }
  Graph twice("f(x)=100", {'Z', 'z'});
  twice.plot(-10, 10, 0, 8);
  EXPECT_EQ(twice.display.frames[1].pixels, twice.last().pixels);
}

TEST(Plotter, ErrorNoticeOnlyForPassesWithFailures) {
  // log fails for x <= 0; after z the interval (-3 + 9) / 4 = 1.5 .. (27 - 1) / 4 = 6.5 has none.
  Graph graph("f(x)=log(x)", {'n', 'z'});
  graph.plot(-1, 9);
  ASSERT_EQ(graph.display.frames.size(), 4u);  // start, notice, graph, graph
  const GraphicsState& notice = graph.display.frames[1];
  // (10, 180) is pixel (16, 479 - 288); (10, 150) pixel (16, 239).
  EXPECT_EQ(readText(notice, 16, 191, 53, 11), "Calculation errors occurred in graph--values set to 0");
  EXPECT_EQ(readText(notice, 16, 239, 16, 11), "Press any key...");
  EXPECT_EQ(graph.display.keysRead, 3);
  EXPECT_EQ(bottomRightLabel(graph.last(), 12), "(6.5,0.1761)");  // log is base 10: log(1.5) = 0.176091
}

TEST(Plotter, StoppedPassShowsThePointsComputed) {
  Graph whole("f(x)=x");
  whole.plot(-10, 10);
  EXPECT_EQ(whole.display.passesEnded, 1);

  // Stopped before point 320: x[319] = -10 + 319 * 20/639 = -0.015649 is
  // one pixel above the top edge: the curve leaves the screen about column
  // 319 of the unchanged x range.
  Graph half("f(x)=x");
  half.display.stopAt = 320;
  half.plot(-10, 10);
  ASSERT_EQ(half.display.frames.size(), 2u);
  const GraphicsState& frame = half.last();
  EXPECT_EQ(topLeftLabel(frame, 14), "(-10,-0.01565)");
  EXPECT_EQ(bottomRightLabel(frame, 8), "(10,-10)");
  EXPECT_EQ(pixelAt(frame, 0, 479), 11);
  int rightmost = 0;
  for (auto [x, y] : testing::setPixels(frame))
    if (pixelAt(frame, x, y) == 11) rightmost = std::max(rightmost, x);
  EXPECT_NEAR(rightmost, 319, 1);

  // Stopped before the first point: the start screen stays and the next
  // key starts a whole pass.
  Graph none("f(x)=x", {'n'});
  none.display.stopAt = 0;
  none.plot(-10, 10);
  ASSERT_EQ(none.display.frames.size(), 2u);  // start, then the graph of 'n'
  EXPECT_EQ(none.display.keysRead, 2);
  EXPECT_EQ(none.display.passesEnded, 2);
  EXPECT_EQ(none.last().pixels, whole.last().pixels);
}

TEST(Plotter, StructuralFailuresLeaveTheStepStatus) {
  Graph graph("g(x)=x");
  graph.e.enter("f(x)=g(x,x)");  // message 90 at every point
  graph.e.ws.stepStatus = StepStatus::ready;
  size_t messages = graph.e.ui.messages.size();
  plotGraph(graph.g, graph.e.ws, graph.e.settings, graph.display, 1, -1, 1, autoBound, autoBound);
  EXPECT_EQ(graph.e.ws.stepStatus, StepStatus::ready);
  EXPECT_EQ(graph.e.ui.messages.size(), messages);
  EXPECT_EQ(graph.display.frames.size(), 3u);  // with the notice
}

TEST(Plotter, ReversedAndEmptyIntervals) {
  // Reversed x: 10 on the left edge, the picture mirrored.  Column 100 is
  // x = 10 - 100/32 = 6.875, y = 6.875 at row 239 + round(-6.875 * 24) = 74.
  Graph reversed("f(x)=x");
  reversed.plot(10, -10);
  EXPECT_EQ(topLeftLabel(reversed.last(), 7), "(10,10)");
  EXPECT_EQ(bottomRightLabel(reversed.last(), 9), "(-10,-10)");
  EXPECT_TRUE(pixelAt(reversed.last(), 100, 73) == 11 || pixelAt(reversed.last(), 100, 74) == 11 ||
              pixelAt(reversed.last(), 100, 75) == 11);

  // An empty x interval is widened by 1 on each side.
  Graph empty("f(x)=x");
  empty.plot(3, 3);
  EXPECT_EQ(topLeftLabel(empty.last(), 5), "(2,4)");

  // A constant: the y range 5 -+ 1, the curve across the middle row
  // (sy = -240, oy = 479 + 960, row 1439 - 1200 = 239).
  Graph constant("f(x)=5");
  constant.plot(-10, 10);
  EXPECT_EQ(topLeftLabel(constant.last(), 7), "(-10,6)");
  int curve = 0;
  for (int x = 0; x < 640; ++x) curve += pixelAt(constant.last(), x, 239) == 11;
  EXPECT_EQ(curve, 640);
  Graph equal("f(x)=x");
  equal.plot(-10, 10, 5, 5);
  EXPECT_EQ(topLeftLabel(equal.last(), 7), "(-10,6)");
}

TEST(Plotter, GraphsFarFromTheOrigin) {
  // World (0, 0) lies tens of thousands of pixels off the screen; the curve
  // still crosses every column (but the last few: the largest value lies one
  // pixel above the top edge, where sin flattens out).
  struct Case {
    const char* function;
    double xmin, xmax, low, high;
    std::deque<int16_t> keys;
  };
  const Case cases[] = {
      {"f(x)=x-100.5", 100, 101, -1, 1, {}},           // ox = -64000
      {"f(x)=x+100", 0, 1, autoBound, autoBound, {}},   // oy = 479 + 48000
      // Zoomed in three times to 1.4375 .. 1.5625: y from sin(1.4375) to
      // about 1, some 0.0088 high, oy = 479 + 0.9912 * 54700.
      {"f(x)=sin(x)", 1, 2, autoBound, autoBound, {'z', 'z', 'z'}},
  };
  for (const Case& c : cases) {
    Graph graph(c.function, c.keys);
    graph.plot(c.xmin, c.xmax, c.low, c.high);
    int columns = 0;
    for (int x = 0; x < 600; ++x) {
      bool drawn = false;
      for (int y = 0; y < 480 && !drawn; ++y) drawn = pixelAt(graph.last(), x, y) == 11;
      columns += drawn;
    }
    EXPECT_EQ(columns, 600) << c.function;
  }
  // The x axis on row 239 and the bottom-right label at the right edge.
  Graph graph("f(x)=x-100.5");
  graph.plot(100, 101, -1, 1);
  EXPECT_EQ(pixelAt(graph.last(), 0, 239), 15);
  EXPECT_EQ(bottomRightLabel(graph.last(), 8), "(101,-1)");
}

TEST(Plotter, EveryPassEndsForExtremeIntervals) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* function;
    double xmin, xmax;
  };
  const Case cases[] = {
      {"f(x)=x", 1e20, 1.0000000000000002e20},  // ticks 2000 apart, below the spacing of doubles
      {"f(x)=x", -inf, inf},
      {"f(x)=x", -1e308, 1e308},                 // the interval's length overflows
      {"f(x)=x*1e308*10", -1, 1},                // infinite values
      {"f(x)=x*1e308*10-x*1e308*10", -1, 1},     // NaN values
      {"f(x)=x", std::nan(""), 1},
  };
  for (const Case& c : cases) {
    Graph graph(c.function, {'z', 'Z'});
    graph.plot(c.xmin, c.xmax);
    EXPECT_GE(graph.display.frames.size(), 4u) << c.function << " " << c.xmin;
  }
  // Sixty halvings shrink -10..10 about 1e6 below the spacing of its doubles.
  Graph zoomed("f(x)=x", std::deque<int16_t>(60, 'z'));
  zoomed.plot(1e6 - 10, 1e6 + 10);
  EXPECT_EQ(zoomed.display.frames.size(), 62u);
}

TEST(Plotter, ModesAndPointCounts) {
  // The start screen's lines at world (10, 150) and (10, 170) of 400 x 300:
  // pixel x = round(10 * W / 400), rows H-1 + round(-H / 2) and H-1 + round(-H * 17 / 30).
  struct Case {
    AdapterKind adapter;
    int16_t graphon;
    int x, firstRow, secondRow;
    uint8_t ink;  // clrformf 11 through the colour map
    const char* resolution;
    const char* points;
  };
  const Case cases[] = {
      {AdapterKind::vga, 0, 16, 239, 207, 11, "Resolution: 640 X 480", "Calculating 640 points....."},
      // 349 + round(-175) = 174; 349 + round(-198.33) = 151.
      {AdapterKind::ega, 0, 16, 174, 151, 11, "Resolution: 640 X 350", "Calculating 640 points....."},
      // 199 + round(-100) = 99; 199 + round(-113.33) = 86.
      {AdapterKind::vga, 0x0D01, 8, 99, 86, 11, "Resolution: 320 X 200", "Calculating 320 points....."},
      {AdapterKind::cga, 0, 8, 99, 86, 2, "Resolution: 320 X 200", "Calculating 320 points....."},
      // 347 + round(-174) = 173; 347 + round(-197.2) = 150.
      {AdapterKind::hercules, 0, 18, 173, 150, 1, "Resolution: 720 X 348", "Calculating 720 points....."},
      // SCREEN 6 fails on a VGA; class 5 (1 x 1) and a text mode leave no
      // screen either: the automatic choice.
      {AdapterKind::vga, 6, 16, 239, 207, 11, "Resolution: 640 X 480", "Calculating 640 points....."},
      {AdapterKind::vga, 5, 16, 239, 207, 11, "Resolution: 640 X 480", "Calculating 640 points....."},
      {AdapterKind::vga, int16_t(0x8003), 16, 239, 207, 11, "Resolution: 640 X 480",
       "Calculating 640 points....."},
  };
  for (const Case& c : cases) {
    Graph graph("f(x)=x");
    graph.g.adapterKind = c.adapter;
    graph.e.settings.graphon = c.graphon;
    graph.plot(-1, 1);
    ASSERT_FALSE(graph.display.frames.empty()) << c.resolution;
    const GraphicsState& start = graph.display.frames[0];
    EXPECT_EQ(readText(start, c.x, c.firstRow, 21, c.ink), c.resolution) << int(c.adapter);
    EXPECT_EQ(readText(start, c.x, c.secondRow, 27, c.ink), c.points) << int(c.adapter);
  }
}

TEST(Plotter, CurveFollowsTheWidthOfWideModes) {
  Graph graph("f(x)=x");
  graph.g.adapterKind = AdapterKind::hercules;
  graph.plot(-10, 10);
  // Two-colour map: curve and board are both 1.  Column 700 is x = -10 + 700 * 20/720
  // = 9.44, on row 173 + round(9.44 * -17.4) = 9.
  EXPECT_EQ(pixelAt(graph.last(), 0, 347), 1);
  EXPECT_TRUE(pixelAt(graph.last(), 700, 8) || pixelAt(graph.last(), 700, 9) || pixelAt(graph.last(), 700, 10));
}

TEST(Plotter, RefusalsShowNothing) {
  struct Case {
    AdapterKind adapter;
    GraphicsRefusal refusal;
  };
  for (Case c : {Case{AdapterKind::mda, GraphicsRefusal::monochromeCard},
                 Case{AdapterKind::none, GraphicsRefusal::noGraphicsMode}}) {
    Graph graph("f(x)=x");
    graph.g.adapterKind = c.adapter;
    graph.plot(-1, 1);
    EXPECT_EQ(graph.g.refusal, c.refusal);
    EXPECT_TRUE(graph.display.frames.empty());
    EXPECT_EQ(graph.display.keysRead, 0);
  }
}

TEST(Plotter, LeavesToTheGraphoffModeAndChecksTheSlot) {
  Graph graph("f(x)=x");
  graph.e.settings.graphoff = 2;
  graph.plot(-1, 1);
  EXPECT_EQ(graph.g.videoMode, 6);
  Graph two("f(x,y)=x");
  two.plot(-1, 1);
  plotGraph(two.g, two.e.ws, two.e.settings, two.display, 5, -1, 1, autoBound, autoBound);
  plotGraph(two.g, two.e.ws, two.e.settings, two.display, -1, -1, 1, autoBound, autoBound);
  EXPECT_TRUE(two.display.frames.empty());
}

}  // namespace
}  // namespace calcorra
