/*
 * Builds the formula texts that the benchmarks time and the sessions they run in. The fixed cases
 * are function-local statics, made on the first call and then returned by reference. Sessions are
 * filled line by line through Session::enter, so their state comes about as it does for typed
 * input, and x gets its value before any formula that reads it. Several bodies grow in loops up to
 * a length or token limit instead of being written out.
 */
#include "workloads.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "formula/tokenizer.h"
#include "session/line_handling.h"

namespace bench {

using namespace calcorra;

const std::vector<CustomDefinition>& customDefinitions() {
  static const std::vector<CustomDefinition> definitions = {
      {"f(t) = t*t+1", "f", {"t"}, "t*t+1"},
      // a, b, c, d: d calls c calls b calls a, four deep.
      {"a(t) = t*t+0.5", "a", {"t"}, "t*t+0.5"},
      {"b(t) = a(t)/2+t", "b", {"t"}, "a(t)/2+t"},
      {"c(t) = b(t)-a(t)*0.5", "c", {"t"}, "b(t)-a(t)*0.5"},
      {"d(t) = c(t)^2-t", "d", {"t"}, "(c(t)^2)-t"},
  };
  return definitions;
}

namespace {

// A polynomial in x and y of 190 tokens: -1.5, thirty terms c*v^k with
// alternating signs, and the square of a sum.
FormulaCase longPolynomial() {
  // Both texts grow together, term by term. For k = 1 the term is +0.75*x^3 and the peer's
  // +0.75*(x^3); for k = 30 it is -15.25*y^4.
  std::string calcorra = "-1.5", peer = "(-1.5)";
  for (int k = 1; k <= 30; ++k) {
    char coefficient[16];
    std::snprintf(coefficient, sizeof coefficient, "%.2f", 0.25 + 0.5 * k);
    std::string sign = k % 2 ? "+" : "-";
    std::string variable = k % 3 == 0 ? "y" : "x";
    std::string exponent = std::to_string(2 + k % 4);
    calcorra += sign + coefficient + "*" + variable + "^" + exponent;
    peer += sign + coefficient + "*(" + variable + "^" + exponent + ")";
  }
  calcorra += "+(x+y)^2";
  peer += "+((x+y)^2)";
  return {"long", calcorra, peer};
}

}  // namespace

const std::vector<FormulaCase>& formulaCases() {
  static const std::vector<FormulaCase> cases = {
      {"short", "2*x+sin(y)", "2*x+sin(y)"},
      {"medium", "(x+y)^2/3-sqrt(x)+f(-y)*pmt(x,y,8)", "((x+y)^2)/3-sqrt(x)+f(-y)*pmt(x,y,8)"},
      longPolynomial(),
      {"nested", "d(x)+y", "d(x)+y"},
  };
  return cases;
}

FormulaCase spreadUnknownCase() {
  // x and eleven units of 18 tokens; no powers of signs, so the peer reads
  // the same text.
  std::string text = "x";
  // One token for x and 11 * 18 = 198 for the units make 199.
  for (int k = 0; k < 11; ++k) text += "+(x+3)*y-x/7+x^2*5";
  return {"spread", text, text};
}

double changedX(int change) { return kX + 0.001 * (1 + change % 100); }

RecalculationCase recalculationCase(int count) {
  RecalculationCase result;
  // Names are two characters long: 0 gives A0, 10 gives B0 and 198 gives T8.
  auto name = [](int k) { return std::string{char('A' + k / 10), char('0' + k % 10)}; };
  const std::string unit = "(x+3)*x-x/7+x^2*5-";
  for (int k = 0; k < count; ++k) {
    std::string last = k + 1 < count ? name(k + 1) : "x";
    std::string head = name(k) + "=";
    std::string body;
    // The unit ends in an operator, so "last" can follow it directly. With 200 characters, a head
    // of 3 and a name of 2, ten units (180) fit and then seven "x+", which makes a line of 199.
    while (head.size() + body.size() + unit.size() + last.size() <= size_t(kMaxLineLength))
      body += unit;
    while (head.size() + body.size() + 2 + last.size() <= size_t(kMaxLineLength)) body += "x+";
    body += last;
    result.calcorraLines.push_back(head + body);
    result.variableNames.push_back(name(k));
    result.peerBodies.push_back(body);
  }
  return result;
}

const SolveCase& solveCase() {
  // The target 10 and the start 1 stand in the formula's text and again as numbers; change them
  // together.
  static const SolveCase solve{{"g(x) = x^3-2*x^2+3*x-sin(x)/2+exp(x/4)-5", "g", {"x"},
                                "(x^3)-2*(x^2)+3*x-sin(x)/2+exp(x/4)-5"},
                               "g({10, 1})", 10.0, 1.0};
  return solve;
}

const PlotCase& plotCase() {
  static const PlotCase plot = [] {
    // Powers, a sine and an exponential in turn, about 100 tokens in all.
    const std::vector<std::string> units = {"+0.5*x^3", "-sin(2*x)*3", "+exp(x/5)", "-1.5*x^2", "+cos(x/3)/2"};
    std::string body = "x";
    // Units are added whole, so the count may end above 96.
    for (size_t u = 0; tokenCount(body) < 96; ++u) body += units[u % units.size()];
    std::string peer = body;  // no powers of signs or chained powers: the same text
    PlotCase c{{"w(x) = " + body, "w", {"x"}, peer}, 10.0};
    return c;
  }();
  return plot;
}

int16_t QuietUi::showMessage(int16_t, int16_t, std::string_view, MessageKind kind) {
  return kind == MessageKind::prompt ? 'y' : key::enter;
}

void Session::enter(const std::string& line) {
  enterLine(ws, settings, ui, shell, line);
  if (ui.messagesShown() != 0) throw std::runtime_error("workload line shows a message: " + line);
}

std::unique_ptr<Session> formulaSession(bool yKnown) {
  auto session = std::make_unique<Session>();
  session->enter(assignmentOfX(kX));
  if (yKnown) {
    char line[64];
    // 17 significant digits read back as exactly the double kY.
    std::snprintf(line, sizeof line, "y = %.17g", kY);
    session->enter(line);
  }
  for (const CustomDefinition& definition : customDefinitions()) session->enter(definition.line);
  return session;
}

void Session::addColonWords() {
  host = std::make_unique<StreamHost>(discarded, discarded, ws, settings, ui);
  // The shell gets a plain pointer; the session's "host" owns the object.
  shell.colon.host = host.get();
}

namespace {

// 200 functions with bodies as long as a line allows.
void enterLongFunctions(Session& session) {
  for (int k = 0; k < kTableSlots; ++k) {
    // Both pieces are 4 characters: F0 starts with 7 and takes 48 of them, ending at 199.
    std::string line = "F" + std::to_string(k) + "(p)=p";
    while (line.size() + 4 <= size_t(kMaxLineLength)) line += k % 2 ? "*p+1" : "-p/2";
    session.enter(line);
  }
}

}  // namespace

std::unique_ptr<Session> fullSession() {
  auto session = std::make_unique<Session>();
  enterLongFunctions(*session);
  // 199 dependent formulas of the longest kind (see recalculationCase) and
  // x: 200 variables; one more formula, open.
  session->enter("x = 1.5");
  RecalculationCase chain = recalculationCase(kTableSlots - 1);
  for (const std::string& line : chain.calcorraLines) session->enter(line);
  // Without an equal sign this formula defines no variable, so it needs no slot in the full
  // variable table.
  std::string open = "x";
  while (open.size() + 2 <= size_t(kMaxLineLength)) open += "+x";
  session->enter(open);
  return session;
}

std::unique_ptr<Session> enterSession(bool functions) {
  auto session = std::make_unique<Session>();
  session->addColonWords();
  session->enter(assignmentOfX(kX));
  for (int k = 1; k <= kEnterChain; ++k) {
    // v1 reads x, v2 reads v1, and so on, so a new x changes the input of the whole chain.
    std::string before = k == 1 ? "x" : "v" + std::to_string(k - 1);
    session->enter("v" + std::to_string(k) + " = sqrt(" + before + "*3+sin(" + before + ")+" + std::to_string(k) + ")");
  }
  if (functions) enterLongFunctions(*session);
  return session;
}

std::string assignmentOfX(double value) {
  char line[64];
  std::snprintf(line, sizeof line, "x = %.17g", value);
  return line;
}

// The tolerance is relative to b above 1 and absolute below: 1e-9 for b = 1000, 1e-12 for b =
// 0.001. A NaN on either side gives false.
bool sameValue(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::fmax(1.0, std::fabs(b)); }

int tokenCount(const std::string& line) {
  Workspace ws{1 << 20};
  QuietUi ui;
  std::optional<int16_t> count = tokenize(ws, ui, line);
  // -1 marks a line that the tokenizer turned down.
  return count ? *count : -1;
}

}  // namespace bench
