// :plot's graph: the curves' inks, the legend's corner, the trace cursor's
// readout and movement, and the pixels of curves, legend and cursor.
#include "graph/plot_trace.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formula/user_interface.h"
#include "graph_fixture.h"
#include "support/engine.h"

namespace calcorra {
namespace {

using testing::Engine;
using testing::pixelAt;
using testing::readText;
using testing::screenIn;

TEST(CurveInks, DistinctOnTheBackgroundInEveryKindOfMode) {
  struct Case {
    AdapterKind adapter;
    int16_t mode;
    size_t colours;  // distinct colours that show; the rest come round dashed
  };
  const Case cases[] = {
      {AdapterKind::vga, 4, 6},       // 12h, 16 colours
      {AdapterKind::cga, 4, 2},       // mode 4: the background 1 is pixel value 1 there; 2 and 3 are left
      {AdapterKind::vgaMono, 4, 1},   // 11h, two colours: six patterns
      {AdapterKind::hercules, 4, 1},
  };
  for (const Case& c : cases) {
    GraphicsState g = screenIn(c.adapter, c.mode);
    SET_COLOR(g, 11, 1, DEFAULT_ARG);  // as the start screen colours it
    std::vector<CurveInk> inks = curveInks(g, 11, 6);
    ASSERT_EQ(inks.size(), 6u);
    EXPECT_EQ(inks[0].colour, 11);  // graph's curve colour
    EXPECT_EQ(inks[0].pattern, kSolidCurve);
    std::set<std::pair<uint8_t, uint16_t>> looks;
    std::set<uint8_t> shown;
    for (const CurveInk& ink : inks) {
      uint8_t colour = displayedColour(g, mapColour(g, ink.colour));
      EXPECT_NE(colour, displayedColour(g, uint8_t(g.clearValue))) << int(c.adapter);
      looks.insert({colour, ink.pattern});
      shown.insert(colour);
    }
    EXPECT_EQ(looks.size(), 6u) << int(c.adapter);
    EXPECT_EQ(shown.size(), c.colours) << int(c.adapter);
  }
}

TEST(Legend, TakesTheCornerLessCovered) {
  GraphicsState g = testing::vgaPixelWorld();
  PixelRect topRight{600, 4, 635, 21}, bottomLeft{4, 458, 39, 475};
  EXPECT_EQ(legendCorner(g, topRight, bottomLeft), LegendCorner::topRight);  // a tie
  LINE(g, {0, 10}, {639, 10}, 14, 0);
  EXPECT_EQ(legendCorner(g, topRight, bottomLeft), LegendCorner::bottomLeft);
  LINE(g, {0, 460}, {639, 470}, 14, 0);  // now both are crossed, the top right less (36 against 72 pixels)
  LINE(g, {0, 466}, {39, 466}, 14, 0);
  EXPECT_EQ(legendCorner(g, topRight, bottomLeft), LegendCorner::topRight);
}

TEST(Trace, KeysMoveAndStopAtTheEnds) {
  struct Step {
    int16_t key;
    int curve, column;
  };
  TraceCursor cursor{0, 1, false};
  EXPECT_FALSE(moveTrace(cursor, 'z', 4, 2));
  EXPECT_FALSE(cursor.shown);
  const Step steps[] = {{key::left, 0, 0}, {'<', 0, 0}, {key::right, 0, 1}, {'>', 0, 2},  {key::right, 0, 3},
                        {'>', 0, 3},       {key::tab, 1, 3}, {key::tab, 0, 3}, {key::left, 0, 2}};
  for (const Step& step : steps) {
    EXPECT_TRUE(moveTrace(cursor, step.key, 4, 2));
    EXPECT_TRUE(cursor.shown);
    EXPECT_EQ(cursor.curve, step.curve) << step.key;
    EXPECT_EQ(cursor.column, step.column) << step.key;
  }
}

// A display that keeps the key line of every frame and the last frame, and
// counts the passes.
class TraceDisplay : public GraphDisplay {
 public:
  explicit TraceDisplay(std::deque<int16_t> keys) : keys_(std::move(keys)) {}
  std::vector<std::string> keyLines;
  GraphicsState last;
  int passes = 0;

  void show(const GraphicsState& g) override {
    keyLines.push_back(g.keyLine);
    last = g;
  }
  int16_t readKey() override {
    if (keys_.empty()) return key::enter;
    int16_t next = keys_.front();
    keys_.pop_front();
    return next;
  }
  void workEnded() override { ++passes; }

 private:
  std::deque<int16_t> keys_;
};

// Curves of functions 1.. of "definitions" on VGA, from "xmin" to "xmax".
struct Traced {
  Engine e;
  GraphicsState g;
  std::vector<PlotCurve> curves;

  explicit Traced(const std::vector<std::string>& definitions) {
    for (const std::string& definition : definitions) {
      e.enter(definition);
      curves.push_back({int16_t(curves.size()), definition.substr(definition.find('=') + 1)});
    }
  }
  void plot(TraceDisplay& display, double xmin, double xmax, double low = autoBound, double high = autoBound) {
    plotCurves(g, e.ws, e.settings, display, curves, xmin, xmax, low, high);
  }
};

// From -319 to 320 the 640 points lie 1 apart: point i at x = i - 319, the
// cursor starting on point 319, x = 0.
TEST(Trace, KeyLineReadsThePointUnderTheCursor) {
  Traced traced({"f(x)=x/2", "g(x)=sqrt(x)"});
  traced.e.settings.numericFormat = 3;  // "fix 3"
  std::deque<int16_t> keys{'n'};  // for the notice of sqrt's errors
  struct Step {
    int count;
    int16_t key;
    const char* line;
  };
  const std::string more = "  Tab: next curve  Enter: back";
  const Step steps[] = {
      {1, key::tab, "x=0.000 y=0.000"},  // sqrt(0)
      {1, key::left, "x=-1.000 y: no value (math error)"},
      {1, key::tab, "x=-1.000 y=-0.500"},
      {400, key::left, "x=-319.000 y=-159.500"},  // stops on the first point
      {700, key::right, "x=320.000 y=160.000"},   // and on the last
      {2, key::tab, "x=320.000 y=160.000"},       // round to the first curve
      // Zoomed out: from -638.5 to 639.5, 2 apart; the cursor keeps its point.
      {1, 'Z', "x=639.500 y=319.750"},
  };
  for (const Step& step : steps) keys.insert(keys.end(), size_t(step.count), step.key);
  TraceDisplay display(keys);
  traced.plot(display, -319, 320);
  // The start screen, the error notice and the graph before the trace keys.
  ASSERT_GE(display.keyLines.size(), 3u);
  EXPECT_EQ(display.keyLines[2], kTraceKeysLine);
  size_t frame = 2;
  for (const Step& step : steps) {
    frame += size_t(step.count) + (step.key == 'Z');  // a zoom shows the error notice again
    ASSERT_LT(frame, display.keyLines.size());
    EXPECT_EQ(display.keyLines[frame], step.line + more) << step.line;
  }
  EXPECT_EQ(display.passes, 2);  // the trace keys computed nothing
  EXPECT_EQ(traced.g.keyLine, "");  // graph's keys again after the graph
}

TEST(Trace, OneCurveOffersNoNextCurve) {
  Traced traced({"f(x)=x"});
  traced.e.settings.numericFormat = 1;
  TraceDisplay display({'>'});
  traced.plot(display, -319, 320);
  EXPECT_EQ(display.keyLines.back(), "x=1.0 y=1.0  Enter: back");
}

// Two level curves, y = 1 and y = -1, from -319 to 320 with y from -2 to 2:
// sy = -480/4 = -120, the x axis on row 479 - 240 = 239, the curves on rows
// 119 and 359; sx = 640/639, world x = 0 on column round(319 * 640/639) = 319.
TEST(TracedPixels, CurvesInTheirColoursLegendAndCursor) {
  Traced traced({"f(x)=1", "g(x)=-1", "h(x)=sqrt(x-400)"});  // h has no value: drawn at 0
  TraceDisplay display({});
  traced.plot(display, -319, 320, -2, 2);
  const GraphicsState& plain = display.last;
  EXPECT_EQ(pixelAt(plain, 100, 119), 11);  // clrformf
  EXPECT_EQ(pixelAt(plain, 100, 359), 14);  // the next colour that shows
  EXPECT_EQ(pixelAt(plain, 100, 239), 10);  // and the next
  // The legend in the top-right corner, which nothing covers: three lines
  // 480 / 24 = 20 pixels apart of a sample and the text, 8 * (3 + 11) = 112
  // pixels wide.
  int left = 640 - 4 - 112;
  EXPECT_EQ(readText(plain, left + 24, 4, 1, 11), "1");
  EXPECT_EQ(readText(plain, left + 24, 24, 2, 14), "-1");
  EXPECT_EQ(readText(plain, left + 24, 44, 11, 10), "sqrt(x-400)");
  EXPECT_EQ(pixelAt(plain, left, 7), 11);  // the samples, three rows into each line
  EXPECT_EQ(pixelAt(plain, left + 15, 27), 14);
}

// The cursor after the keys, on the same graph: point 320, x = 1, on
// column 320; the last point, on xmax one pixel beyond the edge, on 639.
TEST(TracedPixels, CursorIsACrossOrADottedColumn) {
  struct Case {
    std::deque<int16_t> keys;
    int column;
    int row;  // of the cross's centre; -1 for the dotted column
  };
  const Case cases[] = {{{'>'}, 320, 119},
                        {{'>', key::tab}, 320, 359},
                        {{'>', key::tab, key::tab}, 320, -1},
                        {std::deque<int16_t>(400, '>'), 639, 119}};
  for (const Case& c : cases) {
    Traced traced({"f(x)=1", "g(x)=-1", "h(x)=sqrt(x-400)"});
    std::deque<int16_t> keys = c.keys;
    keys.push_front('n');  // for the notice of h's errors
    TraceDisplay display(keys);
    traced.plot(display, -319, 320, -2, 2);
    const GraphicsState& frame = display.last;
    SCOPED_TRACE(c.row);
    if (c.row < 0) {
      for (int y = 200; y < 208; ++y) EXPECT_EQ(pixelAt(frame, c.column, y), y % 4 < 2 ? 15 : 0) << y;  // 0xCCCC from row 0
      EXPECT_EQ(pixelAt(frame, c.column, 119), 11);
      continue;
    }
    for (int d = -3; d <= 3; ++d) {
      if (c.column + d < 640) {
        EXPECT_EQ(pixelAt(frame, c.column + d, c.row), 15) << d;  // white: shows on blue and on the curves
      }
      EXPECT_EQ(pixelAt(frame, c.column, c.row + d), 15) << d;
    }
    EXPECT_NE(pixelAt(frame, c.column - 4, c.row), 15);
    EXPECT_NE(pixelAt(frame, c.column, c.row + 4), 15);
    int otherRow = c.row == 119 ? 359 : 119;
    EXPECT_NE(pixelAt(frame, c.column, otherRow), 15);  // the cursor of the frame before is gone
  }
}

TEST(TracedPixels, LegendMovesOffTheCurves) {
  // x^2 from -1 to 1 reaches the top-right corner; the bottom-left is free.
  Traced traced({"f(x)=x^2", "g(x)=x^2/2"});
  TraceDisplay display({});
  traced.plot(display, -1, 1);
  // 8 * (3 + 5) wide, two lines 20 pixels apart: rows 480 - 4 - 28 = 448 and 468.
  EXPECT_EQ(readText(display.last, 4 + 24, 448, 3, 11), "x^2");
  EXPECT_EQ(readText(display.last, 4 + 24, 468, 5, 14), "x^2/2");
}

}  // namespace
}  // namespace calcorra
