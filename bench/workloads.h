// The workloads that the benchmarks time, each written twice: as Calcorra
// reads it and as muparser reads it.  muparser's "^" groups from the right
// and its sign binds looser than "^", so the peer's texts spell Calcorra's
// grouping out with parentheses; both sides compute the same value.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "colon/stream_host.h"
#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "session/shell_state.h"

namespace bench {

// A custom function: the Calcorra definition line and, for the peer, its
// name, parameter names and body.
struct CustomDefinition {
  std::string line;
  std::string name;
  std::vector<std::string> parameters;
  std::string peerBody;
};

// One formula of workloads W1 and W2.
struct FormulaCase {
  std::string name;
  std::string calcorra;
  std::string peer;
};

// The values of the variables x and y wherever they are known.
inline constexpr double kX = 1.37;
inline constexpr double kY = 0.62;

// The values that W3 and W9 give x in turn, before each recalculation: each
// differs from the two before it, the outcomes a formula keeps, so that
// nothing is replayed.
double changedX(int change);

// The custom functions every formula workload may call, in definition order
// (a body only calls functions defined before it).
const std::vector<CustomDefinition>& customDefinitions();

// W1 and W2: short, medium, long and nested.  Every formula uses x and y;
// W2 leaves y unknown.
const std::vector<FormulaCase>& formulaCases();

// W2_spread: a formula of 199 tokens, the most one holds, with the unknown
// y in every 18 tokens, so that what stays of it grows on the left of the
// steps still to come.
FormulaCase spreadUnknownCase();

// W3: "count" dependent formulas of the longest kind a 200-character line
// holds.  Formula k defines variable k and ends in a reference to variable
// k + 1, so that each pass of the recalculation settles only the last
// unknown one; the last formula ends in the known variable x.  With x, 199
// formulas fill the 200 variable slots.
struct RecalculationCase {
  std::vector<std::string> calcorraLines;  // "name=expression"
  std::vector<std::string> variableNames;  // defined by line k
  std::vector<std::string> peerBodies;     // the expressions, for the peer
};
RecalculationCase recalculationCase(int count);
// The most dependent variables the 200 variable slots hold beside x.
inline constexpr int kRecalculationFormulas = 199;

// W4: the function solved and the formula that solves it.
struct SolveCase {
  CustomDefinition function;
  std::string formula;  // calcorra: f({target, start})
  double target;
  double start;
};
const SolveCase& solveCase();

// W5: a one-parameter function of about 100 tokens, graphed over
// -xRange..xRange.
struct PlotCase {
  CustomDefinition function;
  double xRange;
};
const PlotCase& plotCase();
inline constexpr int kPlotPoints = 640;  // the columns of the VGA mode the plotter chooses

// A UserInterface that answers every prompt with "y"; the benchmarks check
// that their workloads show no message.
class QuietUi : public calcorra::UserInterface {
 public:
  int16_t readKey() override { return 'y'; }

 private:
  int16_t showMessage(int16_t, int16_t, std::string_view, calcorra::MessageKind) override;
};

// A workspace driven the way the main loop drives it.
struct Session {
  calcorra::Workspace ws{8 << 20};
  calcorra::Settings settings;
  calcorra::ShellState shell;
  QuietUi ui;

  // One line typed and ended with Enter, as the program handles it.
  void enter(const std::string& line);
  // From now on with the colon words, as batch mode runs: each Enter takes
  // an undo snapshot.
  void addColonWords();

 private:
  std::ostream discarded{nullptr};  // the words' output, thrown away
  std::unique_ptr<calcorra::StreamHost> host;
};

// A session with every custom definition, x and, when "yKnown", y assigned.
std::unique_ptr<Session> formulaSession(bool yKnown);

// W6: a session whose tables are full: 200 functions and 200 formulas of
// the longest kind and 200 variables.
std::unique_ptr<Session> fullSession();

// W9: a session with the colon words, x and a chain of kEnterChain lines
// as W7's (each reading the one before it, the first x) and, when
// "functions", 200 custom functions of the longest kind that nothing
// calls.  The line timed is "x = " and changedX: a bare assignment.
inline constexpr int kEnterChain = 20;
std::unique_ptr<Session> enterSession(bool functions);
std::string assignmentOfX(double value);

// Whether two computations of one value agree to 12 digits.
bool sameValue(double a, double b);

// The number of tokens "line" makes (an expression or a definition line).
int tokenCount(const std::string& line);

}  // namespace bench
