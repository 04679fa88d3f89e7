// :plot: its argument, the frames it shows against those of graph, and its
// refusals, with the graph run on a display that records every frame.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "colon/plot_expression.h"
#include "colon_session.h"
#include "graph/graph_fixture.h"

namespace calcorra::testing {
namespace {

TEST(PlotRequest, BoundsAreTheLastTwoOrFourWords) {
  constexpr double a = autoBound;
  struct Case {
    const char* argument;
    const char* expression;
    double xmin, xmax, yLow, yHigh;
  };
  const Case cases[] = {
      {"x^2 -2 2", "x^2", -2, 2, a, a},
      {"h(x, v, g) 0 5", "h(x, v, g)", 0, 5, a, a},  // blanks and commas inside the expression
      {"x^2, -2, 2, /, 5", "x^2", -2, 2, a, 5},      // graph's separators and automatic bound
      {"x 1 2 3 4", "x", 1, 2, 3, 4},
      {"x - 1 -5 5", "x - 1", -5, 5, a, a},          // "-" is no bound, so two bounds
      {"1 / x 2 3", "1 / x", 2, 3, a, a},            // "/" stands where xmin would: two bounds
      {"x^2 1e-1 .5 /a /", "x^2", 0.1, 0.5, a, a},
  };
  for (const Case& c : cases) {
    std::optional<PlotRequest> request = readPlotRequest(c.argument);
    ASSERT_TRUE(request) << c.argument;
    EXPECT_EQ(request->expression, c.expression) << c.argument;
    EXPECT_EQ(request->xmin, c.xmin) << c.argument;
    EXPECT_EQ(request->xmax, c.xmax) << c.argument;
    EXPECT_EQ(request->yLow, c.yLow) << c.argument;
    EXPECT_EQ(request->yHigh, c.yHigh) << c.argument;
  }
  for (const char* argument : {"x^2", "x^2 -2", "-2 2", "x^2 a 2", "x^2 2 PI", "x^2 , ,", "x^2 1e 2"})
    EXPECT_FALSE(readPlotRequest(argument)) << argument;
}

TEST(PlotRequest, ExpressionsAreSplitAtSemicolons) {
  using Texts = std::vector<std::string_view>;
  struct Case {
    const char* expression;
    Texts expressions;
  };
  const Case cases[] = {
      {"x^2", {"x^2"}},
      {"x^2; sin(x)*3 ;sqrt(x)", {"x^2", "sin(x)*3", "sqrt(x)"}},
      {"h(x, 1);  x", {"h(x, 1)", "x"}},
      {"x;", {"x", ""}},  // an empty one stays, to be refused
      {" ; x", {"", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitPlotExpressions(c.expression), c.expressions) << c.expression;
}

// Runs each graph on a VGA screen whose frames it keeps; the keys of the
// graph come from the script "graphKeys", the same for every graph.
class PlottingScreen : public ScreenEffects {
 public:
  explicit PlottingScreen(const Settings& settings) : settings_(settings) {}
  std::deque<int16_t> graphKeys;
  std::vector<std::vector<GraphicsState>> graphs;  // the frames of each graph shown
  std::vector<GraphRequest> requests;

  void showGraph(Workspace& ws, const GraphRequest& graph) override {
    GraphicsState g;
    g.adapterKind = AdapterKind::vga;
    RecordingDisplay display(graphKeys);
    if (graph.curves.empty())
      plotGraph(g, ws, settings_, display, graph.slot, graph.xmin, graph.xmax, graph.yLow, graph.yHigh);
    else
      plotCurves(g, ws, settings_, display, graph.curves, graph.xmin, graph.xmax, graph.yLow, graph.yHigh);
    graphs.push_back(display.frames);
    requests.push_back(graph);
  }

 private:
  const Settings& settings_;
};

struct PlotSession {
  Workspace ws{kTestBudget};
  Settings settings;
  RecordingUi ui;
  PlottingScreen screen{settings};
  ShellState shell;
  RecordingHost host;

  PlotSession() {
    shell.colon.host = &host;
    shell.screen = &screen;
  }
  void enter(const std::string& line) { enterLine(ws, settings, ui, shell, line); }
  // The frames of the graph that "line" shows after "setup".
  std::vector<GraphicsState> framesOf(const std::vector<std::string>& setup, const std::string& line) {
    for (const std::string& entered : setup) enter(entered);
    size_t before = screen.graphs.size();
    enter(line);
    return screen.graphs.size() == before + 1 ? screen.graphs.back() : std::vector<GraphicsState>{};
  }
};

void expectSameFrames(const std::vector<GraphicsState>& plotted, const std::vector<GraphicsState>& graphed,
                      const std::string& line) {
  ASSERT_EQ(plotted.size(), graphed.size()) << line;
  ASSERT_FALSE(plotted.empty()) << line;
  for (size_t i = 0; i < plotted.size(); ++i) EXPECT_EQ(plotted[i].pixels, graphed[i].pixels) << line << " frame " << i;
}

TEST(Plot, ShowsTheFramesOfTheGraphOfTheSameFunction) {
  const std::vector<std::string> projectile = {"h(t, a, b) = a*t - b*t^2/2", "v = 3", "g = 9.81"};
  struct Case {
    std::vector<std::string> setup;
    const char* plot;
    std::vector<std::string> graphSetup;
    const char* graph;
    std::deque<int16_t> keys;
  };
  const Case cases[] = {
      {{}, ":plot x^2 -2 2", {"f(x) = x^2"}, "graph 1 -2 2", {}},
      {projectile, ":plot h(x, v, g) 0 5", {"h(t, a, b) = a*t - b*t^2/2", "k(x) = h(x, 3, 9.81)"}, "graph 2 0 5",
       {'z', 'Z'}},
      {{}, ":plot x^2, -2, 2, /, 5", {"f(x) = x^2"}, "graph 1,-2,2,/,5", {'Z'}},
      {{}, ":plot x - 1 -5 5 -2 3", {"f(x) = x - 1"}, "graph 1 -5 5 -2 3", {}},
      {{"x = 7"}, ":plot sqrt(x) -1 1", {"f(x) = sqrt(x)"}, "graph 1 -1 1", {}},  // x is the parameter; errors at x < 0
      // Bounds that are not the wrong way round: equal (widened), one
      // automatic, equal scale.
      {{}, ":plot x 1 1", {"f(x) = x"}, "graph 1 1 1", {}},
      {{}, ":plot x -1 1 2 /", {"f(x) = x"}, "graph 1 -1 1 2 /", {}},
      {{}, ":plot x -1 1 0 0", {"f(x) = x"}, "graph 1 -1 1 0 0", {}},
  };
  for (const Case& c : cases) {
    PlotSession plotted, graphed;
    plotted.screen.graphKeys = graphed.screen.graphKeys = c.keys;
    expectSameFrames(plotted.framesOf(c.setup, c.plot), graphed.framesOf(c.graphSetup, c.graph), c.plot);
    EXPECT_EQ(plotted.ui.numbers(), graphed.ui.numbers()) << c.plot;  // message 15 before each
  }
}

TEST(Plot, ChangesNothingOfTheWorkspace) {
  PlotSession s;
  for (const char* line : {"h(t, a, b) = a*t - b*t^2/2", "v = 3", "g = 9.81", "y = u + v"}) s.enter(line);
  std::string bytes = workspaceFileBytes(s.ws, s.settings);
  int64_t memory = s.ws.memory.inUse;
  for (const char* line : {":plot h(x, v, g) 0 5", ":plot x*w 0 1", ":plot (x 0 1", ":plot nope(x) 0 1"}) s.enter(line);
  EXPECT_EQ(s.screen.graphs.size(), 1u);
  EXPECT_EQ(workspaceFileBytes(s.ws, s.settings), bytes);
  EXPECT_EQ(s.ws.memory.inUse, memory);
  EXPECT_FALSE(findVariable(s.ws, "w"));
}

TEST(Plot, RefusalsNameWhatIsWrongAndKeepTheLine) {
  struct Case {
    const char* line;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {":plot x*w 0 1", 610, "No action: 'w' is not x or a known variable."},
      {":plot x*u 0 1", 610, "No action: 'u' is not x or a known variable."},  // in the table, unknown
      {":plot x*abcdefghijkl 0 1", 610, "No action: 'abcdefghij' is not x or a known variable."},
      {":plot x^2", 604, "Usage: :plot EXPR[; EXPR ...] XMIN XMAX [YLOW YHIGH]"},
      {":plot x;x;x;x;x;x;x 0 1", 690, "No action: :plot takes at most 6 expressions."},
      {":plot x;;x 0 1", 691, "No action: :plot's expression 2 is empty."},
      {":plot x; 0 1", 691, "No action: :plot's expression 2 is empty."},
      {":plot x; y = x 0 1", 611, "No action: :plot takes an expression without '='."},
      {":plot x; x*w 0 1", 610, "No action: 'w' is not x or a known variable."},
      {":plot -2 2", 604, "Usage: :plot EXPR[; EXPR ...] XMIN XMAX [YLOW YHIGH]"},
      {":plot x^2 0 b", 604, "Usage: :plot EXPR[; EXPR ...] XMIN XMAX [YLOW YHIGH]"},
      {":plot", 604, "Usage: :plot EXPR[; EXPR ...] XMIN XMAX [YLOW YHIGH]"},
      {":plot y = x 0 1", 611, "No action: :plot takes an expression without '='."},
      {":plot nope(x) 0 1", 180, "Error: function 'nope' not found."},
      {":plot (x 0 1", 170, "Input error: unbalanced parentheses."},
      {":plot x # 0 1", 160, "Input error: unknown symbol(s)."},
      // Bounds the wrong way round would draw the graph mirrored.
      {":plot x^3-2*x 2 -2", 613, "No action: :plot's XMIN is above its XMAX."},
      {":plot x^3-2*x 2 -2 -1 1", 613, "No action: :plot's XMIN is above its XMAX."},
      {":plot x -1 1 3 -3", 613, "No action: :plot's YLOW is above its YHIGH."},
      {":plot x -1 1 1e-9 -1e-9", 613, "No action: :plot's YLOW is above its YHIGH."},
  };
  for (const Case& c : cases) {
    PlotSession s;
    s.enter("y = u + 1");
    s.enter(c.line);
    ASSERT_EQ(s.ui.messages.size(), 1u) << c.line;
    EXPECT_EQ(s.ui.messages[0].number, c.number) << c.line;
    EXPECT_EQ(s.ui.messages[0].text, c.text) << c.line;
    EXPECT_LE(s.ui.messages[0].text.size(), 53u) << c.line;  // what the message line shows whole
    EXPECT_EQ(s.ws.stepStatus, StepStatus::failed) << c.line;
    EXPECT_TRUE(s.screen.graphs.empty()) << c.line;
  }
}

// With all 200 function slots taken, the plotted body takes one that its
// calls do not reach; when they reach every one, there is none.  The
// functions form a binary tree: g(i) calls g(2i+1) and g(2i+2), defined
// leaves first, so that g(i) has slot 199 - i.
TEST(Plot, FullFunctionTable) {
  PlotSession s;
  for (int i = kTableSlots - 1; i >= 0; --i) {
    std::string body = 2 * i + 1 >= kTableSlots ? "x" : "g" + std::to_string(2 * i + 1) + "(x)";
    if (2 * i + 2 < kTableSlots) body += " + g" + std::to_string(2 * i + 2) + "(x)";
    s.enter("g" + std::to_string(i) + "(x) = " + body);
  }
  ASSERT_EQ(s.ws.functionCount, kTableSlots);
  std::vector<GraphicsState> graphed = s.framesOf({}, "graph 199 0 1");  // g1
  expectSameFrames(s.framesOf({}, ":plot g1(x) 0 1"), graphed, "g1");
  // Two expressions take two slots that neither reaches (g0 and g2).
  s.enter(":plot g1(x); g1(x)/2 0 1");
  const std::vector<PlotCurve>& curves = s.screen.requests.back().curves;
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].text, "g1(x)");
  EXPECT_EQ(curves[1].text, "g1(x)/2");
  EXPECT_NE(curves[0].slot, curves[1].slot);
  s.ui.messages.clear();
  s.enter(":plot g0(x) 0 1");
  EXPECT_EQ(s.ui.numbers(), std::vector<int>{612});
}

}  // namespace
}  // namespace calcorra::testing
