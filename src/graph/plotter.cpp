#include "graph/plotter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "eval/evaluation.h"
#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "graph/graphics_modes.h"
#include "graph/plot_trace.h"
#include "graph/world_drawing.h"

namespace calcorra {

namespace {

constexpr int kMaxPoints = 720;  // the widest mode: Hercules graphics
constexpr int kMaxTicks = 64;    // far more than the about ten ticks of an axis
constexpr int16_t kZoomOut = 'Z';
constexpr int16_t kZoomIn = 'z';
constexpr uint16_t kAxisPattern = 0xF0F0;

// One curve's function and points.
struct CurvePoints {
  int16_t slot = 0;
  std::array<double, kMaxPoints> ys{};
  std::array<bool, kMaxPoints> failed{};  // the point has no value: its evaluation failed
};

// What a traced graph (plotCurves) keeps: the curves' inks and legend, the
// picture without the cursor, and the cursor.
struct Trace {
  std::vector<CurveInk> inks;
  std::vector<LegendEntry> legend;  // empty for a single curve
  std::vector<uint8_t> pixels;
  std::vector<DrawnText> texts;
  TraceCursor cursor;
};

// The working state of one plotGraph or plotCurves call.
struct Plot {
  GraphicsState& g;
  Workspace& ws;
  const Settings& settings;
  GraphDisplay& display;
  int n = 0;  // points: one per pixel column
  int computed = 0;  // points of the last pass: n, or fewer when it was stopped
  double xmin = 0.0, xmax = 0.0;
  double low = 0.0, high = 0.0;  // the y bound arguments
  double ylo = 0.0, yhi = 0.0;   // the y range drawn
  bool failed = false;
  int16_t lastKey = 0;
  std::array<double, kMaxPoints> xs{};
  int curveCount = 1;
  std::array<CurvePoints, kMaxCurves> curves{};
  std::optional<Trace> trace{};  // plotCurves's
};

bool graphicsUsable(const GraphicsState& g) {
  return g.refusal == GraphicsRefusal::none && g.modeClass >= 1 && g.modeClass <= 5 &&
         g.layout != PixelLayout::none && g.width >= 2;
}

// SCREEN with "requested", or the automatic choice for 0: class 4, and the
// 16-colour mode 0Dh where that gives only 320 columns.
void requestMode(GraphicsState& g, int16_t requested) {
  SCREEN(g, requested != 0 ? requested : 4);
  int16_t width = 0;
  GET_PARAM(g, 1, 27, width);
  if (requested == 0 && width == 320) SCREEN(g, 0x0D01);
}

// Enters the graphon mode; when that leaves no graphics screen of at least
// two columns (SCREEN failed, a text mode, a mode without geometry), falls
// back to the automatic choice.
void enterGraphicsMode(GraphicsState& g, int16_t graphon) {
  requestMode(g, graphon);
  if (graphon != 0 && g.refusal == GraphicsRefusal::none && !graphicsUsable(g)) requestMode(g, 0);
}

// PRINT_TEXT of a printf-style text of at most 49 characters.
__attribute__((format(printf, 4, 5))) void printFormatted(GraphicsState& g, Point at, int16_t colour,
                                                          const char* format, ...) {
  char text[50];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  PRINT_TEXT(g, at, colour, text);
}

// The screen shown while the first pass is computed.
void drawStartScreen(Plot& p, int16_t width, int16_t height) {
  const Settings& s = p.settings;
  SET_WINDOW(p.g, 400, 300, 0, 0, 1, -1);
  SET_COLOR(p.g, s.clrformf, s.clrformb, DEFAULT_ARG);
  SET_FONT(p.g, CURRENT_POINT, DEFAULT_ARG, 1);
  CLEAR_SCREEN(p.g);
  printFormatted(p.g, {10, 150}, s.clrformf, "Resolution: %d X %d", width, height);
  printFormatted(p.g, {10, 170}, s.clrformf, "Calculating %d points.....", p.n);
}

// An empty interval [c, c] becomes c -+ 1, or c -+ |c|/100 for |c| > 100.
void widenEmptyInterval(double& a, double& b) {
  if (a != b) return;
  double margin = std::max(std::fabs(a) / 100, 1.0);
  a -= margin;
  b += margin;
}

// The zoom formulas for one pair: out doubles the interval about its centre,
// in halves it.
void zoomPair(int16_t key, double& a, double& b) {
  double a0 = a, b0 = b;
  if (key == kZoomOut) {
    a = (3 * a0 - b0) / 2;
    b = (3 * b0 - a0) / 2;
  } else {
    a = (3 * a0 + b0) / 4;
    b = (3 * b0 + a0) / 4;
  }
}

// Z and z zoom the x interval and the y bounds.  An automatic y bound stays
// automatic; a given bound paired with an automatic one zooms with the
// bound last drawn in its partner's place.  Equal-scale (0, 0) stays.
void applyZoomKey(Plot& p) {
  if (p.lastKey != kZoomOut && p.lastKey != kZoomIn) return;
  zoomPair(p.lastKey, p.xmin, p.xmax);
  bool lowAuto = p.low == autoBound, highAuto = p.high == autoBound;
  double lo = lowAuto ? p.ylo : p.low, hi = highAuto ? p.yhi : p.high;
  zoomPair(p.lastKey, lo, hi);
  if (!lowAuto) p.low = lo;
  if (!highAuto) p.high = hi;
}

// One value per pixel column, until the display stops the pass; failed
// points are 0 and set the error flag.  ylo and yhi become the extremes of
// the points computed (NaN values left out).
void computePoints(Plot& p) {
  SilentUserInterface quiet;  // the text screen is closed: a point's failure alone counts
  std::array<std::optional<BodyEvaluator>, kMaxCurves> bodies;
  for (int c = 0; c < p.curveCount; ++c) bodies[c].emplace(p.ws, p.curves[c].slot);
  p.failed = false;
  widenEmptyInterval(p.xmin, p.xmax);
  double dx = p.n > 1 ? (p.xmax - p.xmin) / (p.n - 1) : 0.0;
  double x = p.xmin;
  p.computed = 0;
  for (int i = 0; i < p.n && p.display.workGoesOn(i, p.n); ++i, x += dx) {
    p.xs[i] = x;
    for (int c = 0; c < p.curveCount; ++c) {
      CurvePoints& curve = p.curves[c];
      // x is the one parameter (graphableFunction)
      curve.failed[i] = !bodies[c]->evaluate(p.ws, p.settings, quiet, &x, curve.ys[i]);
      if (curve.failed[i]) curve.ys[i] = 0.0;
      p.failed = p.failed || curve.failed[i];
    }
    p.computed = i + 1;
  }
  p.display.workEnded();
  if (p.computed == 0) return;
  p.ylo = p.yhi = p.curves[0].ys[0];
  for (int c = 0; c < p.curveCount; ++c)
    for (int i = 0; i < p.computed; ++i) {
      p.ylo = std::fmin(p.ylo, p.curves[c].ys[i]);
      p.yhi = std::fmax(p.yhi, p.curves[c].ys[i]);
    }
}

void showErrorNotice(Plot& p) {
  SET_WINDOW(p.g, 400, 300, 0, 0, 1, -1);
  CLEAR_SCREEN(p.g);
  PRINT_TEXT(p.g, {10, 180}, p.settings.clrformf, "Calculation errors occurred in graph--values set to 0");
  PRINT_TEXT(p.g, {10, 150}, p.settings.clrformf, "Press any key...");
  p.display.show(p.g);
  p.display.readKey();
}

// Equal scale for the bounds (0, 0); otherwise each given bound replaces the
// computed one.  A range of zero height is widened.
void chooseYRange(Plot& p) {
  if (p.low == 0 && p.high == 0) {
    double t = std::fabs(p.xmax - p.xmin) * 0.75;
    p.ylo = (p.yhi + p.ylo - t) / 2;
    p.yhi = p.ylo + t;
  } else {
    if (p.low != autoBound) p.ylo = p.low;
    if (p.high != autoBound) p.yhi = p.high;
  }
  widenEmptyInterval(p.ylo, p.yhi);
}

// The tick spacing for an axis "d" units long: 0.2, 0.25, 0.5 or 1 times
// the power of ten at or below d.
double tickStep(double d) {
  double u = std::pow(10.0, std::floor(std::log10(d)));
  double r = d / u;
  if (r <= 2) return 0.2 * u;
  if (r <= 2.5) return 0.25 * u;
  if (r <= 5) return 0.5 * u;
  return u;
}

// Draws one axis at 0 (direction 1 the x axis, 0 the y axis) from "a" to
// "b", dashed, with a tick of half length "tick" at every multiple of the
// tick step.  The ticks run over the interval whichever way round it is
// given, and stop after kMaxTicks or when the step no longer moves t.
void drawAxis(GraphicsState& g, int16_t board, int direction, double a, double b, double tick) {
  int16_t dashed = static_cast<int16_t>(board | colour::patterned);
  if (direction == 1) LINE(g, {a, 0}, {b, 0}, dashed, 0, kAxisPattern);
  else LINE(g, {0, a}, {0, b}, dashed, 0, kAxisPattern);
  double lo = std::fmin(a, b), hi = std::fmax(a, b);
  double step = tickStep(hi - lo);
  if (!(step > 0) || !std::isfinite(step)) return;
  double t = std::floor(lo / step) * step;
  for (int ticks = 0; t <= hi && ticks < kMaxTicks; ++ticks) {
    if (direction == 1) LINE(g, {t, tick}, {t, -tick}, board, 0);
    else LINE(g, {tick, t}, {-tick, t}, board, 0);
    double next = t + step;
    if (next == t) break;
    t = next;
  }
}

// Where point "i" of "ys" is drawn: the last point of a whole pass exactly
// at xmax, whatever the accumulated x[n-1].
Point drawnPoint(const Plot& p, const std::array<double, kMaxPoints>& ys, int i) {
  return {i == p.n - 1 ? p.xmax : p.xs[i], ys[i]};
}

void drawSolidCurve(Plot& p, const std::array<double, kMaxPoints>& ys, int16_t colour) {
  PLOT_POINT(p.g, {p.xs[0], ys[0]}, colour);
  size_t inner = size_t(std::max(p.computed - 2, 0));  // the points between the first and the last
  drawPolyline(p.g, std::span(p.xs).subspan(1, inner), std::span(ys).subspan(1, inner), colour);
  if (p.computed > 1) LINE(p.g, CURRENT_POINT, drawnPoint(p, ys, p.computed - 1), colour, 0);
}

// A dashed curve: the segments to the points whose columns "pattern" draws.
void drawPatternedCurve(Plot& p, const std::array<double, kMaxPoints>& ys, CurveInk ink) {
  if (patternDraws(ink.pattern, 0)) PLOT_POINT(p.g, {p.xs[0], ys[0]}, ink.colour);
  for (int i = 1; i < p.computed; ++i)
    if (patternDraws(ink.pattern, i)) LINE(p.g, {p.xs[i - 1], ys[i - 1]}, drawnPoint(p, ys, i), ink.colour, 0);
}

void drawCurves(Plot& p) {
  if (!p.trace) return drawSolidCurve(p, p.curves[0].ys, p.settings.clrformf);
  for (int c = 0; c < p.curveCount; ++c) {
    CurveInk ink = p.trace->inks[size_t(c)];
    if (ink.pattern == kSolidCurve) drawSolidCurve(p, p.curves[c].ys, ink.colour);
    else drawPatternedCurve(p, p.curves[c].ys, ink);
  }
}

// The corner labels: (xmin, yhi) about 4 pixels below the top-left corner,
// (xmax, ylo) ending at the right edge about one pixel above the bottom.
void drawCornerLabels(Plot& p) {
  GraphicsState& g = p.g;
  double w = p.xmax - p.xmin, h = p.yhi - p.ylo;
  char text[50];
  std::snprintf(text, sizeof text, "(%.4lg,%.4lg)", p.xmin, p.yhi);
  PRINT_TEXT(g, {p.xmin, p.yhi - 4 * h / g.height}, p.settings.clrboard, text);
  int length = std::snprintf(text, sizeof text, "(%.4lg,%.4lg)", p.xmax, p.ylo);
  PRINT_TEXT(g, {p.xmax - 8.0 * length * w / g.width, p.ylo + 8 * h / g.height}, p.settings.clrboard, text);
}

void drawGraph(Plot& p) {
  GraphicsState& g = p.g;
  SET_WINDOW(g, p.xmax - p.xmin, p.yhi - p.ylo, -p.xmin, -p.ylo, 1, -1);
  CLEAR_SCREEN(g);
  drawAxis(g, p.settings.clrboard, 1, p.xmin, p.xmax, (p.yhi - p.ylo) / 320);
  drawAxis(g, p.settings.clrboard, 0, p.ylo, p.yhi, (p.xmax - p.xmin) / 320);
  drawCurves(p);
  drawCornerLabels(p);
}

// ====== THE TRACE ======

// The cursor's point, and the key line that reads it out.
void drawCursor(Plot& p) {
  Trace& t = *p.trace;
  if (!t.cursor.shown) {
    p.g.keyLine = kTraceKeysLine;
    return;
  }
  const CurvePoints& curve = p.curves[t.cursor.curve];
  int i = t.cursor.column;
  std::optional<double> y;
  if (!curve.failed[i]) y = curve.ys[i];
  drawTraceCursor(p.g, drawnPoint(p, curve.ys, i).x, y, cursorColour(p.g, t.inks[size_t(t.cursor.curve)].colour));
  p.g.keyLine = traceKeyLine(p.settings, p.xs[i], y, p.curveCount > 1);
}

// The legend over the graph just drawn, which is then kept without the cursor.
void keepTracedPicture(Plot& p) {
  Trace& t = *p.trace;
  drawLegend(p.g, t.legend);
  t.pixels = p.g.pixels;
  t.texts = p.g.texts;
  t.cursor.column = std::min(t.cursor.column, p.computed - 1);
}

// Acts on a trace key: the cursor moves over the picture kept.  False for
// other keys, and before a pass has computed any point.
bool traceKeyMoved(Plot& p) {
  if (!p.trace || p.trace->pixels.empty() || p.computed == 0) return false;
  Trace& t = *p.trace;
  if (!moveTrace(t.cursor, p.lastKey, p.computed, p.curveCount)) return false;
  p.g.pixels = t.pixels;
  p.g.texts = t.texts;
  return true;
}

bool graphableFunction(const Workspace& ws, int16_t slot) {
  return slot >= 0 && slot < kTableSlots && !ws.functions[slot].name.empty() &&
         ws.functions[slot].parameterCount == 1;
}

// The curves' inks in the mode that the start screen has coloured, and
// the cursor, not yet shown, on the middle column of the first curve.
void startTrace(Plot& p) {
  Trace& t = *p.trace;
  t.inks = curveInks(p.g, p.settings.clrformf, p.curveCount);
  for (size_t c = 0; c < t.legend.size(); ++c) t.legend[c].ink = t.inks[c];
  t.cursor.column = (p.n - 1) / 2;
}

// Enters the graphics mode, shows the start screen, then the cycle of key,
// pass and frame until Enter, and leaves to the graphoff mode.
void runPlot(Plot& p, double xmin, double xmax, double yLow, double yHigh) {
  GraphicsState& g = p.g;
  g.refusal = GraphicsRefusal::none;
  enterGraphicsMode(g, p.settings.graphon);
  if (g.refusal != GraphicsRefusal::none) return;
  int16_t width = 1, height = 1;
  GET_PARAM(g, 1, 27, width);
  GET_PARAM(g, 1, 26, height);
  p.n = std::clamp<int>(width, 1, kMaxPoints);
  p.xmin = xmin;
  p.xmax = xmax;
  p.low = yLow;
  p.high = yHigh;
  g.keyLine = p.trace ? kTraceKeysLine : "";
  drawStartScreen(p, width, height);
  if (g.refusal != GraphicsRefusal::none) return;
  if (p.trace) startTrace(p);
  p.display.show(g);

  StepStatus stepStatus = p.ws.stepStatus;
  while (p.lastKey != key::enter) {
    if (traceKeyMoved(p)) {
      drawCursor(p);
      p.display.show(g);
    } else {
      applyZoomKey(p);
      computePoints(p);
      if (p.computed > 0) {
        if (p.failed) showErrorNotice(p);
        chooseYRange(p);
        drawGraph(p);
        if (p.trace) {
          keepTracedPicture(p);
          drawCursor(p);
        }
        p.display.show(g);
      }
    }
    p.lastKey = p.display.readKey();
  }
  p.ws.stepStatus = stepStatus;
  g.keyLine.clear();
  SCREEN(g, p.settings.graphoff);
}

}  // namespace

void plotGraph(GraphicsState& g, Workspace& ws, const Settings& settings, GraphDisplay& display,
               int16_t slot, double xmin, double xmax, double yLow, double yHigh) {
  if (!graphableFunction(ws, slot)) return;
  Plot p{g, ws, settings, display};
  p.curves[0].slot = slot;
  runPlot(p, xmin, xmax, yLow, yHigh);
}

void plotCurves(GraphicsState& g, Workspace& ws, const Settings& settings, GraphDisplay& display,
                std::span<const PlotCurve> curves, double xmin, double xmax, double yLow, double yHigh) {
  curves = curves.first(std::min<size_t>(curves.size(), kMaxCurves));
  bool graphable = std::all_of(curves.begin(), curves.end(),
                               [&](const PlotCurve& curve) { return graphableFunction(ws, curve.slot); });
  if (curves.empty() || !graphable) return;
  Plot p{g, ws, settings, display};
  p.curveCount = int(curves.size());
  p.trace.emplace();
  for (size_t c = 0; c < curves.size(); ++c) p.curves[c].slot = curves[c].slot;
  if (curves.size() > 1)
    for (const PlotCurve& curve : curves) p.trace->legend.push_back({curve.text, {}});
  runPlot(p, xmin, xmax, yLow, yHigh);
}

}  // namespace calcorra
