/*
 * Evaluates formulas in a second, independent way and checks it step by step against calcorra's
 * own evaluation. In the reference half a line is split into tokens, stored as a formula or a
 * function, and reduced token by token until one number or an irreducible rest remains;
 * recalculation repeats this until no more variables become known. The Workspace carries
 * everything between the steps: the tokenBuffer, remainingTokens, lastResult and stepStatus, which
 * decides whether the next step runs at all. The differential half generates lines, raw token
 * arrays and settings, feeds the same ones to two separate Sides, and compares their complete
 * state after each step. The order of messages, memory requests and floating-point operations
 * therefore matters as much as the results.
 */
#include "reference_evaluator.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../support/recording_ui.h"
#include "colon/screen_effects.h"
#include "eval/evaluation.h"
#include "eval/recalculation.h"
#include "formula/definitions.h"
#include "formula/settings.h"
#include "formula/tokenizer.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "io/format.h"
#include "session/commands.h"
#include "session/shell_state.h"

namespace calcorra::reference {

namespace {

// Custom calls may be active fifty deep: callCustom tests the depth before raising it, so the call
// that would be the fifty-first is refused. A body started through evaluateBody is not itself
// counted.
constexpr int kDepthBound = 50;
// Bounds the total work where the depth stays small but calls multiply, as in solves inside
// solves. The millionth call is still made; the next one halts the evaluation.
constexpr int64_t kCallBound = 1'000'000;

// ---- the math library's error reports ----

// Whether the math library reported a domain, singularity or range error
// since the reports were cleared: through errno, or by a floating-point
// exception, underflow included.
bool reported() {
  // FE_INEXACT is left out on purpose of the test: ordinary rounding raises it, so nearly each
  // call would otherwise count as failed.
  return errno != 0 || std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW) != 0;
}

// "function" of "x" (and "y"); "failed" is set when the library reports an
// error.  The arguments are kept in volatiles before the reports are
// cleared, so that the arithmetic that made them, which reports nothing,
// cannot be moved past the clearing.
double library(bool& failed, double (*function)(double), double x) {
  volatile double a = x;
  errno = 0;
  std::feclearexcept(FE_ALL_EXCEPT);
  double result = function(a);
  // The flag is only set here and not cleared, so a formula that makes several library calls can
  // pass the same flag to all of them and fail if one reports.
  if (reported()) failed = true;
  return result;
}

// The type of the function parameter also selects the overload: a bare std::pow or std::fmod
// resolves to the version on two doubles.
double library(bool& failed, double (*function)(double, double), double x, double y) {
  volatile double a = x, b = y;
  errno = 0;
  std::feclearexcept(FE_ALL_EXCEPT);
  double result = function(a, b);
  if (reported()) failed = true;
  return result;
}

// ---- the internal functions, as the manual defines them ----

constexpr double kPi = 3.14159265358979323846;

// "x" truncated toward zero to a signed 16-bit integer; -32768 when the
// truncation lies outside -32768..32767.
int16_t sixteenBits(double x) {
  double whole = std::trunc(x);
  // A NaN fails both comparisons and so gives -32768 too. The range is tested before the cast
  // because converting a double that does not fit into int16_t is undefined behaviour.
  return whole >= -32768.0 && whole <= 32767.0 ? int16_t(whole) : int16_t(-32768);
}

// Works on the truncated magnitude: -3.9 becomes 3 and gives 6. Beyond 32767 sixteenBits returns
// -32768, the loop does not run and the result is 1. From 171 on the product overflows to
// infinity, which is not reported as a failure.
double factorial(double x) {
  double result = 1.0;
  for (int16_t n = sixteenBits(std::fabs(x)); n > 1; --n) result = result * n;
  return result;
}

double payment(double amount, double rate, double periods, bool& failed) {
  if (periods == 0.0) {
    failed = true;
    return 0.0;
  }
  // A rate of zero needs its own branch, since the formula below would come to 0 / 0. As an
  // example of that formula, an amount of 100 at rate 0.1 over 1 period gives 10 / (1 - 1/1.1),
  // which is 110.
  if (rate == 0.0) return amount / periods;
  return (amount * rate) / (1 - library(failed, std::pow, 1 + rate, -periods));
}

// Abramowitz and Stegun 7.1.26, odd for negative "x".
double errorFunction(double x, bool& failed) {
  double t = 1 / (1 + 0.3275911 * std::fabs(x));
  // For a large "x" such as 30 the exponential of -900 is too small for a double; the underflow
  // counts as a report, so the call fails instead of returning 1.
  double e = library(failed, std::exp, -x * x) * t;
  double s = 0.254829592 - 0.284496736 * t;
  // Squares are multiplied out while the third and fourth powers go through pow. Regrouping the
  // polynomial, for instance into nested form, could change the last bits, and results are
  // compared bit by bit.
  s = s + 1.421413741 * t * t;
  s = s - 1.453152027 * library(failed, std::pow, t, 3.0);
  s = s + 1.061405429 * library(failed, std::pow, t, 4.0);
  double r = 1 - s * e;
  return x >= 0 ? r : -r;
}

// The argument is divided by a rounded square root of 2 to get from the error function to the
// normal distribution. At 0 the five coefficients add up to 0.999999999, so the result there is
// about 0.5000000005 and not exactly one half.
double normal(double z, bool& failed) { return (errorFunction(z / 1.414213562, failed) + 1) * 0.5; }

double normalDistribution(double x, double mean, double sd, bool& failed) {
  if (sd == 0.0) {
    failed = true;
    return 0.0;
  }
  return normal((x - mean) / sd, failed);
}

// The point below which the standard normal distribution holds "p":
// Abramowitz and Stegun 26.2.23, then three Newton steps.
double inverseNormal(double p, bool& failed) {
  if (p == 0.5) return 0.0;
  // The work is done in the lower half and mirrored at the end. For p = 0.975, q is 0.025, t is
  // about 2.716 and "x" about -1.96, returned as 1.96. With p at 0 or 1, q is 0 and the logarithm
  // reports the failure.
  double q = p <= 0.5 ? p : 1 - p;
  double t = library(failed, std::pow, -2 * library(failed, std::log, q), 0.5);
  double x = (2.515517 + t * (0.802853 + t * 0.010328)) / (1 + t * (1.432788 + t * (0.189269 + t * 0.001308))) - t;
  // Each step adds the error in probability divided by the density at "x"; 2.506628275 is the
  // square root of 2 pi, and multiplying by the exponential of x*x/2 does the division. A starting
  // point of -17 or lower is returned unrefined.
  if (x > -17.0)
    for (int step = 0; step < 3; ++step)
      x = x + (q - normal(x, failed)) * 2.506628275 * library(failed, std::exp, x * x / 2.0);
  return p >= 0.5 ? -x : x;
}

using Arguments = const double*;

// An entry's compute function reads as many arguments as its arity says without checking; callAt
// compares the counts before it calls. It sets "failed" on an error, and the returned number is
// then ignored.
struct Internal {
  const char* name;
  int arity;
  double (*compute)(Arguments a, bool& failed);
};

// In the order of the manual's table, which gives each its call index.
const Internal kInternals[] = {
    {"log", 1, [](Arguments a, bool& failed) { return library(failed, std::log10, a[0]); }},
    {"ln", 1, [](Arguments a, bool& failed) { return library(failed, std::log, a[0]); }},
    {"sin", 1, [](Arguments a, bool& failed) { return library(failed, std::sin, a[0]); }},
    {"cos", 1, [](Arguments a, bool& failed) { return library(failed, std::cos, a[0]); }},
    {"tan", 1, [](Arguments a, bool& failed) { return library(failed, std::tan, a[0]); }},
    {"asin", 1, [](Arguments a, bool& failed) { return library(failed, std::asin, a[0]); }},
    {"acos", 1, [](Arguments a, bool& failed) { return library(failed, std::acos, a[0]); }},
    {"atan", 1, [](Arguments a, bool& failed) { return library(failed, std::atan, a[0]); }},
    {"exp", 1, [](Arguments a, bool& failed) { return library(failed, std::exp, a[0]); }},
    {"sqrt", 1, [](Arguments a, bool& failed) { return library(failed, std::pow, a[0], 0.5); }},
    {"rad", 1, [](Arguments a, bool&) { return (kPi * a[0]) / 180; }},
    {"deg", 1, [](Arguments a, bool&) { return (180 * a[0]) / kPi; }},
    {"fact", 1, [](Arguments a, bool&) { return factorial(a[0]); }},
    {"pmt", 3, [](Arguments a, bool& failed) { return payment(a[0], a[1], a[2], failed); }},
    {"erf", 1, [](Arguments a, bool& failed) { return errorFunction(a[0], failed); }},
    {"norm", 3, [](Arguments a, bool& failed) { return normalDistribution(a[0], a[1], a[2], failed); }},
    {"inorm", 3, [](Arguments a, bool& failed) { return inverseNormal(a[0], failed) * a[2] + a[1]; }},
    {"abs", 1, [](Arguments a, bool&) { return std::fabs(a[0]); }},
    {"int", 1, [](Arguments a, bool&) { return double(sixteenBits(a[0])); }},
};
// A call token stores position p as index -(p + 1): log is -1 and int, the nineteenth entry, is
// -19. Indexes from 0 up name slots of the custom functions, so reordering the table changes what
// stored calls mean.
constexpr int kInternalCount = int(std::size(kInternals));

std::optional<int> internalPosition(std::string_view name) {
  for (int position = 0; position < kInternalCount; ++position)
    if (name == kInternals[position].name) return position;
  return std::nullopt;
}

// ---- result texts, as the manual writes them ----

std::string printed(const char* format, int decimals, double x) {
  // The first snprintf only measures; the second gets one byte more than the size because it also
  // writes the terminating null, which falls on the one the string already keeps.
  std::string text(size_t(std::snprintf(nullptr, 0, format, decimals, x)), ' ');
  std::snprintf(text.data(), text.size() + 1, format, decimals, x);
  return text;
}

// A number in the numeric format, as a result text shows it; infinities and
// NaNs as Calcorra writes them.
std::string numberText(double x, int numericFormat) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // A negative format stands for exponent notation with that many decimals: -3 prints three
  // decimals and an exponent.
  if (numericFormat < 0) return printed("%.*E", -numericFormat, x);
  // Zero is handled before the logarithm, which would be minus infinity and could not be converted
  // to an int.
  if (x == 0.0) return printed("%.*f", numericFormat, x);
  // The decimals that still carry meaning in a double of this size. For 1234.5 the logarithm
  // truncates to 3 and b is 11, so format 2 prints 1234.50. For 1e20 b is -6, and the number falls
  // through to exponent notation with 14 decimals.
  int b = 14 - int(std::log10(std::fabs(x)));
  if (numericFormat < b) return printed("%.*f", numericFormat, x);
  if (b >= 0) return printed("%.*f", b, x);
  return printed("%.*E", 14, x);
}

std::string tokenText(const Workspace& ws, const Settings& settings, const Token& token) {
  int16_t index = token.index();
  switch (token.kind) {
    // Tokens may carry indexes outside the tables, as the random arrays do, so the range is tested
    // before the table is read; such a token contributes no text.
    case 'v': return index >= 0 && index < kTableSlots ? ws.variables[index].name.str() : "";
    case 'f':
      if (index >= 0) return index < kTableSlots ? ws.functions[index].name.str() : "";
      return -index - 1 < kInternalCount ? kInternals[-index - 1].name : "";
    case 'n': return numberText(token.number(), settings.numericFormat);
    case 'e': return "!Error!";
    default: return std::string(1, token.kind);
  }
}

// Formula "index"'s result text from what the TokenBuffer holds, cut to
// the 200 characters of the work area.
void writeResult(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t index) {
  Formula& formula = ws.formulas[index];
  std::string text;
  if (formula.dependentVar >= 0 && formula.dependentVar < kTableSlots)
    text = ws.variables[formula.dependentVar].name.str() + "=";
  for (int i = 0; i < std::clamp<int>(ws.remainingTokens, 0, kMaxTokens); ++i)
    text += tokenText(ws, settings, ws.tokenBuffer[i]);
  text.resize(std::min<size_t>(text.size(), kMaxResultLength));
  // The old text is released before the new one is taken, so after a failed request the formula no
  // longer has it. Both the texts and the memory in use are compared between the sides, which
  // makes this order part of the behaviour.
  releaseText(ws, formula.resultText);
  if (!takeText(ws, formula.resultText, text)) {
    ws.stepStatus = StepStatus::failed;
    showMessage(ui, ws, MessageId::noMemoryForResult);
  }
}

// ---- the definitions step, as the manual describes it ----

// The line in the TokenBuffer, with the position of its last "=".
struct Line {
  std::string_view text;
  // Points into the workspace's tokenBuffer, so the changes that resolving and defining make to
  // these tokens are made in the buffer itself.
  Token* tokens;
  int count;
  int equal;
  // Positions outside the line are allowed and simply do not match, which lets the callers look
  // ahead without testing the bounds first.
  bool is(int position, char kind) const {
    return position >= 0 && position < count && tokens[position].kind == kind;
  }
};

// Returns false so that a caller can set the status and leave in one statement.
bool refuse(Workspace& ws, StepStatus status) {
  ws.stepStatus = status;
  return false;
}

// Every name followed by "(" and one more token becomes a call; false when
// the step ends.  "replaced" gets the slot of a function confirmed for
// replacement.
bool resolveCalls(Workspace& ws, UserInterface& ui, Line& line, std::optional<int16_t>& replaced) {
  for (int p = 0; p + 2 < line.count; ++p) {
    if (!line.is(p, 'v') || !line.is(p + 1, '(')) continue;
    Token& token = line.tokens[p];
    std::string name(token.name());
    // The shortest definition, "h() =", has its equal sign at position 3, so only from there on
    // can the first name be the one being defined.
    bool definitionName = p == 0 && line.equal >= 3;
    token.kind = 'f';
    if (std::optional<int16_t> slot = findFunction(ws, name)) {
      if (definitionName) {
        if (askQuestion(ui, ws, MessageId::replaceFunction, name) != 'y') return refuse(ws, StepStatus::failed);
        replaced = *slot;
      }
      // A redefinition resolves to the slot it is going to replace, so a body that calls its own
      // name gets a valid index here and becomes a recursion, which kDepthBound stops at
      // evaluation.
      token.setIndex(*slot);
    } else if (std::optional<int> position = internalPosition(name)) {
      token.setIndex(int16_t(-(*position + 1)));
    } else if (!definitionName) {
      // A function being defined for the first time is not in the table yet, so a body that calls
      // it is refused here. The name in front of the definition is exempt: it becomes an 'f' token
      // and gets its slot in defineFunction.
      showMessage(ui, ws, MessageId::functionNotFound, name);
      return refuse(ws, StepStatus::failed);
    }
  }
  return true;
}

void defineFormula(Workspace& ws, UserInterface& ui, Line& line) {
  if (ws.lastFormula + 1 >= kTableSlots) {  // Calcorra's choice: the table is not overrun
    showMessage(ui, ws, MessageId::tooManyFormulas);
    refuse(ws, StepStatus::failed);
    return;
  }
  // The slot is taken before the names are resolved. Failures after this point set outOfResources,
  // which tells handleEntry to drop the newest formula again; the full table above sets only
  // "failed", because there is nothing to drop.
  Formula& formula = ws.formulas[++ws.lastFormula];
  formula.inUse = 1;
  int16_t references = 0;
  for (int p = 0; p < line.count; ++p) {
    Token& token = line.tokens[p];
    if (token.kind != 'v') continue;
    // Counts occurrences, not different names, and includes the variable being defined. "a = b +
    // b" counts 3 and is stored with varRefs 2.
    ++references;
    std::optional<int16_t> slot = findVariable(ws, token.name());
    // Unknown names are entered in the table even when the formula only reads them, so a token
    // always ends up with a slot and the value can arrive later.
    if (!slot) slot = createVariable(ws, token.name());
    if (!slot) {
      showMessage(ui, ws, MessageId::tooManyVariables);
      refuse(ws, StepStatus::outOfResources);
      return;
    }
    token.setIndex(*slot);
  }
  // A line such as "5 = x + 1" also has its equal sign at position 1 but defines nothing; it is
  // kept as an open formula of the part after the sign.
  if (line.equal == 1 && line.is(0, 'v')) {
    formula.dependentVar = line.tokens[0].index();
    formula.varRefs = int16_t(references - 1);
  } else {
    formula.dependentVar = -1;
    formula.varRefs = references > 0 ? kOpenFormula : kConstantFormula;
  }
  // Without an equal sign the position is -1, so the formula starts at token 0 and takes in the
  // whole line.
  int first = line.equal + 1;
  if (!takeText(ws, formula.sourceText, line.text) ||
      !takeTokens(ws, formula.tokens, line.tokens + first, line.count - first)) {
    showMessage(ui, ws, MessageId::noMemoryForFormula);
    refuse(ws, StepStatus::outOfResources);
  }
}

void defineFunction(Workspace& ws, UserInterface& ui, Line& line, const std::string& name,
                    std::optional<int16_t> replaced) {
  // Set before anything can be refused, so a definition that fails below leaves the mark as well;
  // the comparison includes this flag.
  ws.functionsChanged = true;
  // A replacement keeps its slot, so formulas and bodies that already hold the index call the new
  // function without being changed.
  std::optional<int16_t> slot = replaced ? replaced : freeFunctionSlot(ws);
  if (!slot) {
    showMessage(ui, ws, MessageId::tooManyFunctions);
    refuse(ws, StepStatus::failed);
    return;
  }
  if (!replaced && internalPosition(name)) {  // Calcorra's choice: no function takes an internal one's name
    showMessage(ui, ws, MessageId::internalFunctionName, name);
    refuse(ws, StepStatus::failed);
    return;
  }
  std::array<std::string, kMaxParameters> parameters;
  int count = 0;
  int p = 2;
  while (line.is(p, 'v')) {
    // Names beyond the table are counted but not stored, so the loop stays within the array and
    // the excess is found by the test after it.
    if (count < kMaxParameters) parameters[count] = line.tokens[p].name();
    ++count;
    ++p;
    if (!line.is(p, ',')) break;
    ++p;
  }
  if (count > kMaxParameters || (!line.is(p, ')') && !line.is(p + 1, '='))) {
    showMessage(ui, ws, MessageId::functionFormat);
    refuse(ws, StepStatus::failed);
    return;
  }
  // The body refers to parameters by number: in "g(p,q) = q - p" the body becomes parameter 1
  // minus parameter 0. With a name declared twice the first one is found, and a name that is not a
  // parameter ends the definition, so bodies cannot read variables.
  for (int q = p; q < line.count; ++q) {
    if (line.tokens[q].kind != 'v') continue;
    std::string_view body = line.tokens[q].name();
    int number = 0;
    while (number < count && parameters[number] != body) ++number;
    if (number == count) {
      showMessage(ui, ws, MessageId::parameterNotDeclared, std::string(body));
      refuse(ws, StepStatus::failed);
      return;
    }
    line.tokens[q] = Token::makeIndexed('s', int16_t(number));
  }
  // Both parts are taken into locals and moved into the slot only when both requests succeeded. A
  // redefinition that runs out of memory therefore leaves the old function as it was.
  TokenArray body;
  std::string source;
  int first = line.equal + 1;
  bool stored = takeTokens(ws, body, line.tokens + first, line.count - first);
  if (stored && !takeText(ws, source, line.text)) {
    releaseTokens(ws, body);
    stored = false;
  }
  if (!stored) {
    showMessage(ui, ws, MessageId::noMemoryForFunction);
    refuse(ws, StepStatus::failed);
    return;
  }
  CustomFunction& function = ws.functions[*slot];
  // Only filling a free slot raises the count. An empty name marks a free slot, so this is tested
  // before the new name is written.
  if (function.name.empty()) ++ws.functionCount;
  releaseFunction(ws, function);
  function.body = std::move(body);
  function.sourceText = std::move(source);
  function.name = name;
  function.parameterCount = int16_t(count);
  function.parameterNames = parameters;
  // Neither "ready" nor "failed": handleEntry does nothing with this status, and enterLine starts
  // no recalculation after the definition.
  ws.stepStatus = StepStatus::functionDefined;
}

// One evaluation and the custom calls and solves inside it.
struct Context {
  Workspace& ws;
  const Settings& settings;
  UserInterface& ui;
  int depth = 0;
  // Runs over the whole evaluation and does not go down again, unlike the depth. Each Newton step
  // of a solve adds at least two.
  int64_t calls = 0;
  bool halted = false;  // a bound was passed: the active calls fail without a message
};

bool isValue(const Token& token) { return token.kind == 'n'; }

bool isOperator(char kind) { return kind == '+' || kind == '-' || kind == '*' || kind == '/' || kind == '^'; }

bool isSearched(char kind) { return isOperator(kind) || kind == 'f' || kind == '('; }

// Positions outside the array, parentheses and other tokens count as 0, so they do not hold back
// an operator next to them.
int precedenceAt(const Token* tokens, int count, int position) {
  if (position < 0 || position >= count) return 0;
  switch (tokens[position].kind) {
    case '+': case '-': return 1;
    case '*': case '/': return 2;
    case '^': return 3;
    default: return 0;
  }
}

// Removes "length" tokens at "position", moving the rest down one by one.
void removeAt(Token* tokens, int16_t& count, int position, int length) {
  // Source and destination overlap, so the copy has to go upward. The tokens past the new count
  // keep their old contents.
  for (int from = position + length; from < count; ++from) tokens[from - length] = tokens[from];
  count = int16_t(count - length);
}

// The token is neither a value nor an operator, so no rule reduces it or anything that needs it as
// an operand. It stays in the remainder and appears in the result text.
Token errorValue() { return Token::makeOperator('e'); }

double binary(char op, double a, double b, bool& failed) {
  switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/':
      // Division by zero is the only failure tested here. Sums and products that overflow go on as
      // infinities, and a failed quotient is still computed but not used by the caller.
      if (b == 0.0) failed = true;
      return a / b;
    // A negative base gets a real odd root when 1/b is an odd positive number: for -32 and 0.2,
    // 1/b is 5, the remainder by 2 is 1, and the result is -2. With b = 0 the quotient is
    // infinite, fmod reports an error, and the power fails.
    default:
      // Only fmod and pow report errors, not the division.
      if (a < 0 && library(failed, std::fmod, 1.0 / b, 2.0) == 1.0) return -library(failed, std::pow, -a, b);
      return library(failed, std::pow, a, b);
  }
}

// Declared ahead because the evaluation is recursive: reduce makes calls through callAt, and
// callCustom, directly or from solve, runs reduce again on the copied body.
bool reduce(Context& c, Token* tokens, int16_t& count);

// The body of "function" copied into "work" with the arguments in place of
// the parameters; the count copied.
int16_t copyBody(const CustomFunction& function, const double* args, Token* work) {
  // "work" needs room for kMaxTokens, and "args" for as many values as the function has
  // parameters. The stored body itself stays unchanged, so each call starts from the full
  // expression.
  int16_t count = int16_t(std::min<size_t>(function.body.size(), kMaxTokens));
  for (int i = 0; i < count; ++i) {
    const Token& token = function.body[i];
    if (token.kind != 's')
      work[i] = token;
    else if (token.index() >= 0 && token.index() < function.parameterCount)
      work[i] = Token::makeNumber(args[token.index()]);
    else
      work[i] = errorValue();
  }
  return count;
}

// A custom call: the body copied into "work" with the arguments in place of
// the parameters, and evaluated there on its own.
bool callCustom(Context& c, int16_t slot, const double* args, Token* work, double& value) {
  const CustomFunction& function = c.ws.functions[slot];
  if (c.halted) return false;
  // The bound that is passed shows its message once and sets "halted"; the callers test that flag
  // and add no messages of their own on the way out.
  if (c.depth >= kDepthBound) {
    showMessage(c.ui, c.ws, MessageId::nestedTooDeep, function.name.str(), kDepthBound);
    c.halted = true;
    return false;
  }
  if (++c.calls > kCallBound) {
    showMessage(c.ui, c.ws, MessageId::tooManyCalls, static_cast<long long>(kCallBound));
    c.halted = true;
    return false;
  }
  int16_t count = copyBody(function, args, work);
  ++c.depth;
  bool reduced = reduce(c, work, count);
  --c.depth;
  if (!reduced || c.halted) return false;
  // When reduce returns true, exactly one token is left and it is a number, so it can be read
  // without a test.
  value = work[0].number();
  return true;
}

// Newton's iteration for argument "marker" of custom function "slot".
bool solve(Context& c, int16_t slot, double* args, int marker, double target, double start, double& result) {
  const std::string name = c.ws.functions[slot].name;
  // One setting serves twice: as the relative distance to the second point and as the step size at
  // which the iteration stops.
  double difference = c.settings.solvedif;
  double x = start;
  double step = 0.0;
  int count = 0;
  do {
    std::array<Token, kMaxTokens> work;
    double y0 = 0.0, y1 = 0.0;
    args[marker] = x;
    if (!callCustom(c, slot, args, work.data(), y0)) {
      if (!c.halted) showMessage(c.ui, c.ws, MessageId::solveNoValue, name);
      return false;
    }
    // The distance is relative except at 0, where it would vanish. Solving p^2 for 4 from 1 with
    // 1e-10: y0 is 1, the slope is about 2, the step 1.5, and "x" becomes 2.5; the next step is
    // about -0.45.
    double xh = x != 0.0 ? x * (1 + difference) : difference;
    double h = x != 0.0 ? x * difference : difference;
    args[marker] = xh;
    if (!callCustom(c, slot, args, work.data(), y1)) {
      if (!c.halted) showMessage(c.ui, c.ws, MessageId::solveNoNearbyValue, name);
      return false;
    }
    step = ((target - y0) * h) / (y1 - y0);
    // Equal values at both points divide by zero. If the function already has the target value the
    // current point is the answer: a constant 3 solved for 3 returns the start, while solved for 4
    // it is reported as flat.
    if (!std::isfinite(step)) {
      if (y0 == target) {
        result = x;
        return true;
      }
      showMessage(c.ui, c.ws, MessageId::solveFlat, name);
      return false;
    }
    x = x + step;
    count = count + 1;
  } while (std::fabs(step) > difference && count < c.settings.iterations);
  // Reaching the limit counts as failure whatever the size of the last step. Because the loop
  // tests at its end, a limit of 0 or less still makes one step, leaves the count at 1 and returns
  // the point after that step.
  if (count == c.settings.iterations) {
    showMessage(c.ui, c.ws, MessageId::iterationLimit, name);
    return false;
  }
  result = x;
  return true;
}

// "made" has shortened the array, so the scan must start over; "notReady" has left it untouched
// and the scan moves on; "ended" has set stepStatus to failed and stops the reduction at this
// level.
enum class CallOutcome { made, notReady, ended };

// The call at "i": its argument list read, then made (the whole call
// replaced by one token), found not ready, or ending the evaluation.
CallOutcome callAt(Context& c, Token* tokens, int16_t& count, int i) {
  if (i + 1 >= count || tokens[i + 1].kind != '(' || i + 2 >= count) return CallOutcome::notReady;
  std::array<double, kMaxParameters> values{};
  int arguments = 0;
  int marker = -1;
  double target = 0.0, start = 0.0;
  int p = i + 2;
  // An empty list "()" skips the loop with no arguments and p already at the closing parenthesis.
  if (tokens[p].kind != ')') {
    for (;;) {
      // Only finished numbers are accepted. For "f(2+3)" the first attempt is not ready; the scan
      // goes on into the list, reduces the sum, starts again from the front and then finds a
      // single number here.
      if (p < count && isValue(tokens[p])) {
        if (arguments < kMaxParameters) values[arguments] = tokens[p].number();
        p += 1;
      } else if (p + 4 < count && tokens[p].kind == '{' && isValue(tokens[p + 1]) && tokens[p + 2].kind == ',' &&
                 isValue(tokens[p + 3]) && tokens[p + 4].kind == '}') {
        if (marker >= 0) {
          showMessage(c.ui, c.ws, MessageId::solveOneVariableOnly);
          c.ws.stepStatus = StepStatus::failed;
          return CallOutcome::ended;
        }
        // Remembers which argument is to be found; its place in the values stays 0 until solve
        // fills it. "f({4,1})" gives marker 0, target 4 and start 1.
        marker = arguments;
        target = tokens[p + 1].number();
        start = tokens[p + 3].number();
        p += 5;
      } else {
        return CallOutcome::notReady;
      }
      arguments += 1;
      if (p < count && tokens[p].kind == ',') {
        p += 1;
      } else if (p < count && tokens[p].kind == ')') {
        break;
      } else {
        return CallOutcome::notReady;
      }
    }
  }
  int close = p;

  Token result;
  int16_t index = tokens[i].index();
  if (index < 0) {
    int position = -index - 1;
    if (position >= kInternalCount) {
      result = errorValue();
    } else {
      const Internal& function = kInternals[position];
      int arity = function.arity;
      // The argument count is checked before the solve marker, so a call with both faults shows
      // only the message about the count.
      if (arguments != arity) {
        showMessage(c.ui, c.ws, MessageId::internalArgumentCount, std::string(function.name), arity);
        c.ws.stepStatus = StepStatus::failed;
        return CallOutcome::ended;
      }
      if (marker >= 0) {
        showMessage(c.ui, c.ws, MessageId::cannotSolveInternal);
        showMessage(c.ui, c.ws, MessageId::solveSuggestion);
        c.ws.stepStatus = StepStatus::failed;
        return CallOutcome::ended;
      }
      bool failed = false;
      double value = function.compute(values.data(), failed);
      result = failed ? errorValue() : Token::makeNumber(value);
    }
  } else if (index >= kTableSlots || c.ws.functions[index].name.empty()) {
    result = errorValue();
  } else {
    const CustomFunction& function = c.ws.functions[index];
    if (arguments != function.parameterCount) {
      showMessage(c.ui, c.ws, MessageId::customArgumentCount, function.name.str(), function.parameterCount);
      c.ws.stepStatus = StepStatus::failed;
      return CallOutcome::ended;
    }
    double value = 0.0;
    bool made;
    if (marker >= 0) {
      made = solve(c, index, values.data(), marker, target, start, value);
    } else {
      // Each nested call keeps its own work array on the stack, as solve does, so the depth bound
      // also limits the stack that an evaluation uses.
      std::array<Token, kMaxTokens> work;
      made = callCustom(c, index, values.data(), work.data(), value);
      if (!made && !c.halted)
        showMessage(c.ui, c.ws, MessageId::customNotResolved, function.name.str());
    }
    result = made ? Token::makeNumber(value) : errorValue();
  }
  tokens[i] = result;
  // The result has taken the place of the name, and everything up to the closing parenthesis goes.
  // For "f(2)" at 0 the parenthesis is at 3, and three tokens are removed from position 1.
  removeAt(tokens, count, i + 1, close - i);
  return CallOutcome::made;
}

// The reduction: substitute the known variables, then scan for an
// operator, a call or an opening parenthesis, apply the first rule that
// fits, and start again from the first token after every reduction.
bool reduce(Context& c, Token* tokens, int16_t& count) {
  for (int i = 0; i < count; ++i) {
    // Variables without a value stay as they are; they block the operators next to them and are
    // shown by name in the result text.
    if (tokens[i].kind != 'v') continue;
    int16_t slot = tokens[i].index();
    if (slot < 0 || slot >= kTableSlots) continue;
    const Variable& variable = c.ws.variables[slot];
    if (variable.known && !variable.name.empty()) tokens[i] = Token::makeNumber(variable.value);
  }
  int i = -1;
  for (;;) {
    i += 1;
    while (i < count && !isSearched(tokens[i].kind)) i += 1;
    if (i >= count) break;
    char at = tokens[i].kind;
    bool leftValue = i > 0 && isValue(tokens[i - 1]);
    bool rightValue = i + 1 < count && isValue(tokens[i + 1]);

    if (leftValue && rightValue && isOperator(at)) {
      int own = precedenceAt(tokens, count, i);
      // An operator waits while a neighbouring one binds tighter: in 2+3*4 the plus is passed
      // over, the product becomes 12, and the new scan adds 14. Equal precedence does not wait, so
      // the left one goes first and 2^3^2 is 64.
      if (precedenceAt(tokens, count, i - 2) > own || precedenceAt(tokens, count, i + 2) > own) continue;
      bool failed = false;
      double value = binary(at, tokens[i - 1].number(), tokens[i + 1].number(), failed);
      tokens[i - 1] = failed ? errorValue() : Token::makeNumber(value);
      removeAt(tokens, count, i, 2);
      i = -1;
      continue;
    }
    // Reached only when no value stands to the left, so this is a sign. It is applied before a
    // following operator is looked at: -2^2 becomes -2 squared, which is 4.
    if (at == '-' && rightValue) {
      // Multiplying by -1.0 keeps a NaN as it is; the compiler may make the
      // product a sign flip, so it is written out.
      double value = tokens[i + 1].number();
      tokens[i] = Token::makeNumber(std::isnan(value) ? value : -value);
      removeAt(tokens, count, i + 1, 1);
      i = -1;
      continue;
    }
    if (at == 'f') {
      CallOutcome outcome = callAt(c, tokens, count, i);
      if (outcome == CallOutcome::ended) {
        // Inside a custom call this ends only the body. The calling level gets an error token in
        // place of the call and goes on reducing, while stepStatus stays failed.
        c.ws.remainingTokens = count;
        return false;
      }
      // The parenthesis must be skipped: in "f(x)" with x unknown, the rule for a single variable
      // in parentheses would otherwise remove them and break up the call.
      if (outcome == CallOutcome::notReady)
        i += 1;  // past the "("
      else
        i = -1;
      continue;
    }
    if (at == '(' && i + 2 < count && tokens[i + 2].kind == ')' &&
        (isValue(tokens[i + 1]) || tokens[i + 1].kind == 'v')) {
      tokens[i] = tokens[i + 1];
      removeAt(tokens, count, i + 1, 2);
      i = -1;
      continue;
    }
  }
  c.ws.remainingTokens = count;
  if (count != 1 || !isValue(tokens[0])) return false;
  // Evaluations of bodies write this as well. When the outer expression does not come down to a
  // number, the value of the last inner call that succeeded stays here.
  c.ws.lastResult = tokens[0].number();
  return true;
}

bool isDependent(const Formula& formula) { return formula.varRefs > 0; }

Variable* definedVariable(Workspace& ws, const Formula& formula) {
  if (formula.dependentVar < 0 || formula.dependentVar >= kTableSlots) return nullptr;
  return &ws.variables[formula.dependentVar];
}

// The change mark is set even when the value is the same as before.
void assign(Workspace& ws, Variable& variable, double value) {
  variable.value = value;
  variable.known = 1;
  ws.variablesChanged = true;
}

void dropNewestFormula(Workspace& ws) {
  releaseFormula(ws, ws.formulas[ws.lastFormula]);
  ws.lastFormula -= 1;
}

}  // namespace

void defineLine(Workspace& ws, UserInterface& ui, std::string_view text) {
  std::optional<int16_t> count = tokenize(ws, ui, text);
  if (!count) return;
  Line line{text, ws.tokenBuffer.data(), *count, -1};
  for (int p = line.count - 1; p >= 0 && line.equal < 0; --p)
    if (line.is(p, '=')) line.equal = p;
  // Read before resolveCalls, which turns the first token into a call and may overwrite it with an
  // index; defineFunction still needs the name.
  std::string name(line.is(0, 'v') ? line.tokens[0].name() : "");
  std::optional<int16_t> replaced;
  if (!resolveCalls(ws, ui, line, replaced)) return;
  // An equal sign at 0 or 2, or later in a line that does not begin with a call, fits neither form
  // and is refused with a message.
  if (line.equal == -1 || line.equal == 1) {
    defineFormula(ws, ui, line);
  } else if (line.is(0, 'f') && line.equal >= 3) {
    defineFunction(ws, ui, line, name, replaced);
  } else {
    showMessage(ui, ws, MessageId::equalSignPlacement);
    ws.stepStatus = StepStatus::failed;
  }
}

bool evaluate(Workspace& ws, const Settings& settings, UserInterface& ui, Token* tokens, int16_t& count) {
  // The new Context starts depth and calls at zero, so the bounds apply to each outer evaluation
  // separately.
  Context c{ws, settings, ui};
  return reduce(c, tokens, count);
}

bool evaluateBody(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t slot, const double* args,
                  Token* work, double& value) {
  if (slot < 0 || slot >= kTableSlots || ws.functions[slot].name.empty()) return false;
  int16_t count = copyBody(ws.functions[slot], args, work);
  // The qualified name is needed: the arguments' types belong to the enclosing namespace, so an
  // unqualified call would also find calcorra::evaluate through argument-dependent lookup and be
  // ambiguous.
  if (!reference::evaluate(ws, settings, ui, work, count)) return false;
  value = work[0].number();
  return true;
}

bool evaluateFormula(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t index) {
  const Formula& formula = ws.formulas[index];
  int16_t count = int16_t(std::min<size_t>(formula.tokens.size(), kMaxTokens));
  // Works on a copy, so the stored tokens keep their variables for the next recalculation. The
  // remainder is left at the front of the tokenBuffer, where writeResult reads it.
  for (int i = 0; i < count; ++i) ws.tokenBuffer[i] = formula.tokens[i];
  ws.currentFormula = index;
  return reference::evaluate(ws, settings, ui, ws.tokenBuffer.data(), count);
}

void handleEntry(Workspace& ws, const Settings& settings, UserInterface& ui) {
  if (ws.stepStatus == StepStatus::outOfResources) {
    dropNewestFormula(ws);
    ws.stepStatus = StepStatus::failed;
    return;
  }
  if (ws.stepStatus != StepStatus::ready || ws.lastFormula < 0) return;
  int16_t index = ws.lastFormula;
  const Formula& formula = ws.formulas[index];
  // Formulas that read variables wait for recalculate; only those whose value cannot change later
  // are evaluated here, once.
  if (formula.varRefs != kConstantFormula && formula.varRefs != kAssignmentFormula) return;
  bool assignment = formula.varRefs == kAssignmentFormula;
  if (reference::evaluateFormula(ws, settings, ui, index) && assignment)
    if (Variable* variable = definedVariable(ws, formula)) assign(ws, *variable, ws.lastResult);
  // For "a = 5" the variable now holds all there is to know, so the formula is dropped, while "a =
  // 2+3" is kept and gets a result text. A status changed by the evaluation also drops the
  // formula.
  if ((assignment && formula.tokens.size() == 1) || ws.stepStatus != StepStatus::ready) {
    dropNewestFormula(ws);
    return;
  }
  writeResult(ws, settings, ui, index);
}

void recalculate(Workspace& ws, const Settings& settings, UserInterface& ui) {
  // All dependent variables are forgotten first, so no pass can compute with a value left over
  // from before the change.
  for (int16_t index = 0; index <= ws.lastFormula; ++index)
    if (isDependent(ws.formulas[index]))
      if (Variable* variable = definedVariable(ws, ws.formulas[index])) variable->known = 0;
  bool changed = true;
  // Each pass uses what earlier ones found, so formula order does not matter: with a = 3 known, "c
  // = b + 1" stored before "b = a * 2" fails in the first pass and gets 7 in the second. Each
  // change makes one more variable known, so the loop ends; formulas in a cycle stay unresolved.
  while (changed) {
    changed = false;
    for (int16_t index = 0; index <= ws.lastFormula; ++index) {
      const Formula& formula = ws.formulas[index];
      Variable* variable = isDependent(formula) ? definedVariable(ws, formula) : nullptr;
      // When two formulas define the same variable, the first to produce a value settles it, and
      // the other is not evaluated after that.
      if (variable == nullptr || variable->known) continue;
      if (reference::evaluateFormula(ws, settings, ui, index)) {
        assign(ws, *variable, ws.lastResult);
        changed = true;
      }
      // Written after failures too, so the text shows how far the expression could be reduced; a
      // later pass that succeeds replaces it.
      writeResult(ws, settings, ui, index);
    }
  }
  // Open formulas define nothing that others read, so one evaluation each is enough, once the
  // passes have settled the variables.
  for (int16_t index = 0; index <= ws.lastFormula; ++index) {
    if (ws.formulas[index].varRefs != kOpenFormula) continue;
    reference::evaluateFormula(ws, settings, ui, index);
    writeResult(ws, settings, ui, index);
  }
}

}  // namespace calcorra::reference

// ======== Differential checks ========

namespace calcorra::differential {

int Choices::below(int bound) {
  // With a single possible outcome no random state or input byte is used up.
  if (bound <= 1) return 0;
  if (data_ == nullptr) {
    // A xorshift64* generator. Its state must not be 0, because the shifts would keep it there;
    // the final shift leaves 31 bits, so the value fits a non-negative int.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return int(((state_ * 0x2545F4914F6CDD1Dull) >> 33) % uint64_t(bound));
  }
  uint32_t value = 0;
  // Two bytes make a number, high byte first: 1 and 44 give 300, which below 7 is 6. Once the
  // input is used up zeros are read, so every later choice is 0.
  for (int b = 0; b < 2; ++b) value = value << 8 | (size_ > 0 ? (--size_, *data_++) : 0);
  return int(value % uint32_t(bound));
}

namespace {

using testing::RecordingUi;

template <class T>
const T& pick(Choices& c, const std::vector<T>& options) {
  // The list must not be empty. The reference points into it, so the result picked from a
  // temporary list has to be copied within the same statement, as recalculationLine does.
  return options[size_t(c.below(int(options.size())))];
}

// ---- random lines ----

const std::vector<std::string> kVariables = {"a", "b", "c", "x", "y", "z", "rate", "n1"};
const std::vector<std::string> kFunctions = {"f", "g", "h", "k", "sq"};
const std::vector<std::string> kParameters = {"p", "q", "r"};
// Besides the edges, numbers whose powers and roots are not exact, and
// small whole exponents, so that the shortcuts to pow are taken and left.
const std::vector<std::string> kNumbers = {"0",   "1",     "2",      "3",       "0.5", "10", "2.5",   "0.001",
                                           "100", "1e308", "1e-310", "4.5e307", "170", "PI", "0.975", "7",
                                           "1.37", "0.62", "4",      "5",       "8"};
const std::vector<std::string> kOperators = {"+", "-", "*", "/", "^"};
const std::vector<std::string> kInternal = {"sin", "cos", "tan", "ln",  "log",   "sqrt", "exp",  "fact", "int", "abs",
                                            "pmt", "erf", "norm", "inorm", "asin", "acos", "atan", "rad", "deg"};

// What names an expression may use: the variables, or in a body only the
// parameters (none in a body without parameters).
struct Scope {
  bool body = false;
  std::vector<std::string> parameters;
};

std::string expression(Choices& c, int depth, const Scope& scope);

std::string name(Choices& c, const Scope& scope) {
  if (!scope.body) return pick(c, kVariables);
  return scope.parameters.empty() ? pick(c, kNumbers) : pick(c, scope.parameters);
}

std::string argumentList(Choices& c, int depth, const Scope& scope, int count, bool markers) {
  std::string text = "(";
  int marker = markers && c.percent(40) ? c.below(std::max(count, 1)) : -1;
  // With two arguments and the other marker on the first, this puts a second marker in the call
  // and leads to the message that only one variable can be solved for.
  bool second = markers && c.percent(8);
  for (int a = 0; a < count; ++a) {
    if (a > 0) text += ",";
    if (a == marker || (second && a == count - 1))
      text += "{" + expression(c, depth + 1, scope) + "," + expression(c, depth + 1, scope) + "}";
    else
      text += expression(c, depth + 1, scope);
  }
  if (c.percent(3)) text += ",";  // never ready
  return text + ")";
}

std::string operand(Choices& c, int depth, const Scope& scope) {
  // Beyond depth 3 only numbers and names can be chosen, and expression adds no further terms,
  // which ends the recursion.
  switch (c.below(depth > 3 ? 3 : 9)) {
    case 0: return pick(c, kNumbers);
    case 1: case 2: return name(c, scope);
    case 3: return "-" + operand(c, depth + 1, scope);
    case 4: return "(" + expression(c, depth + 1, scope) + ")";
    case 5: return "[" + expression(c, depth + 1, scope) + "]";
    case 6: {
      std::string function = pick(c, kInternal);
      bool three = function == "pmt" || function == "norm" || function == "inorm";
      int count = c.percent(90) ? (three ? 3 : 1) : c.below(4);
      return function + argumentList(c, depth, scope, count, c.percent(5));
    }
    default: {
      // Custom calls: "g" takes two arguments, "h" none, the others one.
      std::string function = pick(c, kFunctions);
      int count = function == "g" ? 2 : function == "h" ? 0 : 1;
      if (c.percent(8)) count = c.below(3);
      return function + argumentList(c, depth, scope, count, true);
    }
  }
}

std::string expression(Choices& c, int depth, const Scope& scope) {
  std::string text = operand(c, depth, scope);
  int more = depth > 3 ? 0 : c.below(4);
  for (int i = 0; i < more; ++i) text += pick(c, kOperators) + operand(c, depth + 1, scope);
  if (c.percent(3)) text += " " + operand(c, depth + 1, scope);  // two operands side by side
  return text;
}

std::string functionDefinition(Choices& c) {
  std::string function = pick(c, kFunctions);
  // The counts match those that operand uses for its calls, so most generated calls fit their
  // function.
  int count = function == "g" ? 2 : function == "h" ? 0 : 1;
  Scope scope{true, std::vector<std::string>(kParameters.begin(), kParameters.begin() + count)};
  std::string text = function + "(";
  for (int p = 0; p < count; ++p) text += (p > 0 ? "," : "") + scope.parameters[size_t(p)];
  text += ") = ";
  if (!c.percent(3)) text += expression(c, 1, scope);  // else an empty body
  return text;
}

std::string junk(Choices& c) {
  const std::vector<std::string> pieces = {"x", "f", "(", ")", "{", "}", ",", "=", "-", "+", "*", "2", "sin", "[", "]"};
  std::string text;
  int length = 1 + c.below(8);
  for (int i = 0; i < length; ++i) text += pick(c, pieces);
  return text;
}

std::string randomLine(Choices& c) {
  switch (c.below(10)) {
    case 0: case 1: return pick(c, kVariables) + " = " + pick(c, kNumbers);
    case 2: case 3: return pick(c, kVariables) + " = " + expression(c, 0, {});
    case 4: case 5: return expression(c, 0, {});
    case 6: case 7: return functionDefinition(c);
    case 8: return junk(c);
    // Reads at least one variable on the right, so a line that is accepted always makes a
    // dependent formula.
    default: return pick(c, kVariables) + " = " + pick(c, kVariables) + pick(c, kOperators) + expression(c, 1, {});
  }
}

// ---- random raw arrays ----

double randomNumber(Choices& c) {
  static const double special[] = {0.0, -0.0, 1.0, -1.0, 2.0, 0.5, 1e308, -1e308, 4.9e-324, 1e-310,
                                   INFINITY, -INFINITY, NAN, 3.0, 1.7e308, 100.0};
  return special[c.below(int(sizeof special / sizeof special[0]))];
}

Token randomToken(Choices& c) {
  static const char operators[] = {'+', '-', '*', '/', '^', '(', ')', ',', '{', '}', '=', 'e'};
  switch (c.below(9)) {
    case 0: case 1: case 2: {
      Token token = Token::makeNumber(randomNumber(c));
      // The number fills the first eight payload bytes; sameTokens also compares those after it,
      // so both sides must carry whole tokens along and not just their values.
      if (c.percent(10)) token.payload[9] = uint8_t(c.below(256));  // stray bytes after the number
      return token;
    }
    case 3: return Token::makeIndexed('v', int16_t(c.below(12) - 1));
    // The range -1 to -20 goes one past the nineteen internal functions, so the case of an unknown
    // internal function comes up too.
    case 4: return Token::makeIndexed('f', int16_t(c.percent(50) ? -1 - c.below(20) : c.below(6)));
    case 5: return Token::makeIndexed('s', int16_t(c.below(3)));
    default: return Token::makeOperator(operators[c.below(int(sizeof operators))]);
  }
}

std::vector<Token> randomArray(Choices& c) {
  std::vector<Token> tokens(size_t(c.below(24)));
  for (Token& token : tokens) token = randomToken(c);
  // Calls are mostly followed by their "(".
  for (size_t i = 0; i + 1 < tokens.size(); ++i)
    if (tokens[i].kind == 'f' && c.percent(80)) tokens[i + 1] = Token::makeOperator('(');
  return tokens;
}

// ---- the two sides ----

struct Side {
  explicit Side(int64_t budget) : ws(budget) {}
  Workspace ws;
  Settings settings;
  RecordingUi ui;
  ScreenEffects screen;  // none
  ShellState shell;
};

using Evaluate = std::function<bool(Workspace&, const Settings&, UserInterface&, Token*, int16_t&)>;

// Lets enterLine and randomStep run the same sequence for both sides. Small adapters even out the
// differences in the signatures.
struct Implementation {
  std::function<void(Workspace&, UserInterface&, std::string_view)> define;
  Evaluate evaluate;
  std::function<bool(Workspace&, const Settings&, UserInterface&, int16_t, const double*, double&)> evaluateBody;
  std::function<void(Workspace&, const Settings&, UserInterface&)> handleEntry;
  std::function<void(Workspace&, const Settings&, UserInterface&)> recalculate;
};

bool calcorraBody(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t slot, const double* args,
                  double& value) {
  return BodyEvaluator(ws, slot).evaluate(ws, settings, ui, args, value);
}

bool referenceBody(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t slot, const double* args,
                   double& value) {
  std::vector<Token> work(kMaxTokens);
  return reference::evaluateBody(ws, settings, ui, slot, args, work.data(), value);
}

void calcorraEntry(Workspace& ws, const Settings& settings, UserInterface& ui) {
  // One side formats through formatResult and the other through numberText, so comparing result
  // texts also compares the two ways of writing numbers.
  calcorra::handleEntry(ws, settings, ui, formatResult);
}

void calcorraRecalculation(Workspace& ws, const Settings& settings, UserInterface& ui) {
  calcorra::recalculate(ws, settings, ui, formatResult);
}

const Implementation kCalcorra{calcorra::defineLine, calcorra::evaluate, calcorraBody, calcorraEntry,
                               calcorraRecalculation};
const Implementation kReference{reference::defineLine, reference::evaluate, referenceBody, reference::handleEntry,
                                reference::recalculate};

// A line as the main loop takes it: a command word (which evaluates
// nothing, the same on both sides), else the definitions step and the entry
// handling; then the recalculation.
void enterLine(Side& side, const Implementation& implementation, const std::string& line) {
  side.ws.stepStatus = StepStatus::ready;
  // runCommand receives the line only through the shell state, so it has to be stored before the
  // call.
  side.shell.loop.inputLine = line;
  if (!runCommand(side.ws, side.settings, side.ui, side.screen, side.shell)) {
    implementation.define(side.ws, side.ui, line);
    implementation.handleEntry(side.ws, side.settings, side.ui);
  }
  // A failed step and a function definition both leave another status than "ready", and so no
  // recalculation follows them.
  if (side.ws.stepStatus == StepStatus::ready) implementation.recalculate(side.ws, side.settings, side.ui);
}

// ---- comparison ----

// The same bits, except that any two NaNs are alike: which NaN an operation
// on two NaNs passes on depends on the order in which the compiler hands
// over commutative operands; result texts show every NaN as "nan".
bool sameBits(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

bool sameTokens(const Token* a, const Token* b, int count) {
  for (int i = 0; i < count; ++i) {
    if (a[i].kind != b[i].kind) return false;
    // Two numbers with the same bits, or two NaNs, are settled by this test, and only their
    // remaining bytes are compared below. Unequal numbers are compared in full and so found
    // different.
    bool numbers = a[i].kind == kind::number && sameBits(a[i].number(), b[i].number());
    size_t from = numbers ? 8 : 0;  // a number's last three bytes still count
    if (!std::equal(a[i].payload.begin() + from, a[i].payload.end(), b[i].payload.begin() + from)) return false;
  }
  return true;
}

std::string describeTokens(const Token* tokens, int count) {
  std::ostringstream text;
  for (int i = 0; i < count; ++i) {
    text << (i ? " " : "") << tokens[i].kind;
    if (tokens[i].kind == 'n') text << "[" << tokens[i].number() << "]";
    if (tokens[i].kind == 'v' || tokens[i].kind == 'f' || tokens[i].kind == 's') text << tokens[i].index();
  }
  return text.str();
}

std::string describeMessages(const RecordingUi& ui) {
  std::string text;
  for (const auto& message : ui.messages)
    text += "[" + std::to_string(message.number) + ":" + std::to_string(message.formulaNumber) + "] " +
            message.text + "; ";
  return text;
}

// The first difference between the two sides, or an empty string.
std::string difference(const Side& ours, const Side& theirs) {
  const Workspace& a = ours.ws;
  const Workspace& b = theirs.ws;
  std::ostringstream why;
  auto differ = [&](const std::string& what, const std::string& mine, const std::string& reference) {
    why << what << ": calcorra " << mine << ", reference " << reference;
    return why.str();
  };
  // The checks run in a fixed order and stop at the first difference. Later ones rely on it: the
  // token comparison and the loop over formulas use our counts for both sides, which by then are
  // known to be equal.
  if (describeMessages(ours.ui) != describeMessages(theirs.ui))
    return differ("messages", describeMessages(ours.ui), describeMessages(theirs.ui));
  if (a.stepStatus != b.stepStatus)
    return differ("stepStatus", std::to_string(int(a.stepStatus)), std::to_string(int(b.stepStatus)));
  if (a.remainingTokens != b.remainingTokens)
    return differ("remainingTokens", std::to_string(a.remainingTokens), std::to_string(b.remainingTokens));
  int remaining = std::clamp<int>(a.remainingTokens, 0, kMaxTokens);
  if (!sameTokens(a.tokenBuffer.data(), b.tokenBuffer.data(), remaining))
    return differ("remainder", describeTokens(a.tokenBuffer.data(), remaining),
                  describeTokens(b.tokenBuffer.data(), remaining));
  if (!sameBits(a.lastResult, b.lastResult))
    return differ("lastResult", std::to_string(a.lastResult), std::to_string(b.lastResult));
  if (a.lastFormula != b.lastFormula)
    return differ("lastFormula", std::to_string(a.lastFormula), std::to_string(b.lastFormula));
  if (a.currentFormula != b.currentFormula)
    return differ("currentFormula", std::to_string(a.currentFormula), std::to_string(b.currentFormula));
  for (int i = 0; i <= a.lastFormula; ++i) {
    const Formula& x = a.formulas[size_t(i)];
    const Formula& y = b.formulas[size_t(i)];
    if (x.resultText != y.resultText)
      return differ("result text of formula " + std::to_string(i + 1), x.resultText, y.resultText);
    // The sizes are compared first because sameTokens reads both arrays up to the same count.
    if (x.tokens.size() != y.tokens.size() || !sameTokens(x.tokens.data(), y.tokens.data(), int(x.tokens.size())) ||
        x.sourceText != y.sourceText || x.varRefs != y.varRefs || x.dependentVar != y.dependentVar)
      return differ("formula " + std::to_string(i + 1), x.sourceText, y.sourceText);
  }
  for (int i = 0; i < kTableSlots; ++i) {
    const Variable& x = a.variables[size_t(i)];
    const Variable& y = b.variables[size_t(i)];
    if (x.name != y.name || x.known != y.known || !sameBits(x.value, y.value))
      return differ("variable " + x.name.str(), std::to_string(x.known) + " " + std::to_string(x.value),
                    std::to_string(y.known) + " " + std::to_string(y.value));
    const CustomFunction& f = a.functions[size_t(i)];
    const CustomFunction& g = b.functions[size_t(i)];
    if (f.name != g.name || f.sourceText != g.sourceText || f.parameterCount != g.parameterCount ||
        f.parameterNames != g.parameterNames || f.body.size() != g.body.size() ||
        !sameTokens(f.body.data(), g.body.data(), int(f.body.size())))
      return differ("function " + f.name.str(), f.sourceText + " " + describeTokens(f.body.data(), int(f.body.size())),
                    g.sourceText + " " + describeTokens(g.body.data(), int(g.body.size())));
  }
  // Finds a side that holds on to memory, or charges for it differently, although all the tables
  // look the same.
  if (a.memory.inUse != b.memory.inUse)
    return differ("memory", std::to_string(a.memory.inUse), std::to_string(b.memory.inUse));
  if (a.variableCount != b.variableCount || a.functionCount != b.functionCount ||
      a.variablesChanged != b.variablesChanged || a.functionsChanged != b.functionsChanged)
    return differ("table counts", "", "");
  return "";
}

// ---- the session ----

// Leaves the floating-point error reports and errno as something before an
// evaluation might have left them.
void disturbErrorReports(Choices& c) {
  // Changes nothing in about five of six steps. Otherwise the outcome must still be the same,
  // because library clears errno and the flags before each call it judges.
  if (c.percent(85)) return;
  static const int flags[] = {FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW, FE_UNDERFLOW, FE_INEXACT};
  std::feraiseexcept(flags[c.below(5)]);
  if (c.percent(50)) errno = ERANGE;
}

// One step of a session, taken on both sides; a description of the step.
std::string randomStep(Choices& c, Side& ours, Side& theirs) {
  int kind = c.below(20);
  if (kind < 14) {
    // Built once and handed to both sides: each choice advances c, so generating it twice would
    // give two different lines.
    std::string line = randomLine(c);
    int16_t answer = c.percent(70) ? 'y' : 'n';
    ours.ui.keys = {answer};
    theirs.ui.keys = {answer};
    disturbErrorReports(c);
    enterLine(ours, kCalcorra, line);
    enterLine(theirs, kReference, line);
    return "line \"" + line + "\"";
  }
  if (kind < 17) {
    std::vector<Token> tokens = randomArray(c);
    std::vector<Token> mine = tokens, reference = tokens;
    mine.resize(kMaxTokens);
    reference.resize(kMaxTokens);
    int16_t count = int16_t(tokens.size()), theirCount = count;
    disturbErrorReports(c);
    bool a = kCalcorra.evaluate(ours.ws, ours.settings, ours.ui, mine.data(), count);
    bool b = kReference.evaluate(theirs.ws, theirs.settings, theirs.ui, reference.data(), theirCount);
    std::string step = "array " + describeTokens(tokens.data(), int(tokens.size()));
    // The exclamation mark at the end is a signal: compareSteps reads it as a difference, because
    // these arrays are local and cannot be seen by the comparison of the Sides. Line steps end
    // with a quotation mark, so typed text cannot imitate it.
    if (a != b || count != theirCount || !sameTokens(mine.data(), reference.data(), count))
      return step + " -> calcorra " + describeTokens(mine.data(), count) + ", reference " +
             describeTokens(reference.data(), theirCount) + " !";
    return step;
  }
  if (kind < 19) {
    int16_t slot = int16_t(c.below(6));
    double args[kMaxParameters];
    for (double& arg : args) arg = randomNumber(c);
    disturbErrorReports(c);
    double mine = 0.0, reference = 0.0;
    bool a = kCalcorra.evaluateBody(ours.ws, ours.settings, ours.ui, slot, args, mine);
    bool b = kReference.evaluateBody(theirs.ws, theirs.settings, theirs.ui, slot, args, reference);
    std::string step = "body of function slot " + std::to_string(slot);
    bool sameLeft = ours.ws.remainingTokens == theirs.ws.remainingTokens;
    // The values are compared only when both evaluations succeeded; a failed one leaves no value
    // that counts.
    if (a != b || !sameLeft || (a && !sameBits(mine, reference)))
      return step + " differs !";
    return step;
  }
  if (c.percent(50)) {
    // The odd values reach the edges of solve: with 0.0 both points coincide and the step is not
    // finite, and with -2.0 every step is larger than the threshold, so small steps do not end the
    // iteration.
    static const double differences[] = {1e-10, 1e-10, 0.5, -2.0, 0.0, 1e-300};
    double difference = differences[c.below(int(sizeof differences / sizeof differences[0]))];
    ours.settings.solvedif = theirs.settings.solvedif = difference;
    return "solvedif " + std::to_string(difference);
  }
  // Gives -1 to 10, which includes limits that the count has already passed after the first step.
  int16_t iterations = int16_t(c.below(12) - 1);
  ours.settings.iterations = theirs.settings.iterations = iterations;
  return "iterations " + std::to_string(iterations);
}

// ---- recalculation sessions ----

// Variables that dependent formulas define in chains and cycles, and the
// inputs they start from.
const std::vector<std::string> kChained = {"a", "b", "c", "d", "e"};
const std::vector<std::string> kInputs = {"x", "y"};

// An expression over the chained variables and the inputs, with custom
// calls and solves.
std::string chainedExpression(Choices& c) {
  std::string text;
  int terms = 1 + c.below(3);
  for (int t = 0; t < terms; ++t) {
    if (t > 0) text += pick(c, kOperators);
    switch (c.below(6)) {
      case 0: text += pick(c, kNumbers); break;
      case 1: text += pick(c, kInputs); break;
      // One argument whatever the function, so a call of g or h, generated with two and no
      // parameters, ends its evaluation with a count error in the middle of a recalculation.
      case 2: text += pick(c, kFunctions) + "(" + pick(c, kChained) + ")"; break;
      case 3: text += "f({" + pick(c, kChained) + ", 1})"; break;  // a solve that may fail in a pass
      default: text += pick(c, kChained);
    }
  }
  return text;
}

// A line that changes what formulas read: an input's value (often the
// same again), a dependent or open formula, a function (re)defined, a
// formula deleted, the numeric format or the solver's settings.
std::string recalculationLine(Choices& c) {
  switch (c.below(12)) {
    case 0: case 1: return pick(c, kInputs) + " = " + pick<std::string>(c, {std::string("1"), std::string("2"), std::string("0.5")});
    case 2: case 3: case 4: return pick(c, kChained) + " = " + chainedExpression(c);
    case 5: return chainedExpression(c) + "+" + pick(c, kChained);
    case 6: return functionDefinition(c);
    // Swaps f under the formulas that solve with it. The constant version is flat, so a solve
    // succeeds only if the target is 3.
    case 7: return pick<std::string>(c, {std::string("f(p) = p^2-2"), std::string("f(p) = ln(p)"), std::string("f(p) = 3")});
    case 8: return "del " + std::to_string(1 + c.below(8));
    case 9:
      return pick<std::string>(c, {std::string("fix 4"), std::string("sci 3"), std::string("sci 12"),
                                   std::string("fix 0"), std::string("fix 15")});
    case 10: return pick<std::string>(c, {std::string("iterations 1"), std::string("iterations 100"), std::string("solvedif 0.5"),
                             std::string("solvedif 1e-10")});
    default: return c.percent(10) ? "restart" : randomLine(c);
  }
}

std::string recalculationStep(Choices& c, Side& ours, Side& theirs) {
  if (c.percent(10)) return randomStep(c, ours, theirs);
  std::string line = recalculationLine(c);
  // The answer is always yes here, so that repeated definitions replace the functions instead of
  // failing.
  ours.ui.keys = theirs.ui.keys = {'y'};
  enterLine(ours, kCalcorra, line);
  enterLine(theirs, kReference, line);
  return "line \"" + line + "\"";
}

std::string compareSteps(Side& ours, Side& theirs, const std::function<std::string()>& nextStep, int steps) {
  std::string story;
  for (int s = 0; s < steps; ++s) {
    // Past what the last evaluation left, the TokenBuffer holds whatever
    // the two ways of evaluating left there: start each step alike.
    theirs.ws.tokenBuffer = ours.ws.tokenBuffer;
    std::string step = nextStep();
    story += "  " + step + "\n";
    // The Sides are compared only when the step itself reported no difference. No step description
    // is empty, so looking at its last character is allowed.
    std::string why = step.back() == '!' ? "the evaluated arrays differ" : difference(ours, theirs);
    // The report lists all steps so far and not just the last, since a difference may come from
    // state built up earlier.
    if (!why.empty()) return "after\n" + story + why;
  }
  return "";
}

}  // namespace

std::string compareLines(const std::vector<std::string>& lines, const Settings& settings, int64_t budget) {
  auto ours = std::make_unique<Side>(budget);
  auto theirs = std::make_unique<Side>(budget);
  ours->settings = theirs->settings = settings;
  size_t next = 0;
  auto enterNext = [&] {
    // compareSteps calls this at most once for each line, which keeps the position within the
    // list.
    const std::string& line = lines[next++];
    ours->ui.keys = theirs->ui.keys = {'y'};
    enterLine(*ours, kCalcorra, line);
    enterLine(*theirs, kReference, line);
    return "line \"" + line + "\"";
  };
  return compareSteps(*ours, *theirs, enterNext, int(lines.size()));
}

std::string compareRandomSession(Choices& c) {
  // Three of the seven entries are ample, and the small ones make requests fail partway through a
  // session, so the paths that release and refuse are compared as well.
  static const int64_t budgets[] = {4 << 20, 4 << 20, 4 << 20, 3000, 6000, 12000, 40000};
  int64_t budget = budgets[c.below(int(sizeof budgets / sizeof budgets[0]))];
  auto ours = std::make_unique<Side>(budget);
  auto theirs = std::make_unique<Side>(budget);
  ours->settings.iterations = theirs->settings.iterations = int16_t(2 + c.below(10));
  return compareSteps(*ours, *theirs, [&] { return randomStep(c, *ours, *theirs); }, 5 + c.below(30));
}

std::string compareRandomRecalculation(Choices& c) {
  static const int64_t budgets[] = {4 << 20, 4 << 20, 4 << 20, 2500, 6000};
  int64_t budget = budgets[c.below(int(sizeof budgets / sizeof budgets[0]))];
  auto ours = std::make_unique<Side>(budget);
  auto theirs = std::make_unique<Side>(budget);
  // Runs 10 to 49 steps, enough for chains of dependent formulas to build up before inputs and
  // functions change beneath them.
  return compareSteps(*ours, *theirs, [&] { return recalculationStep(c, *ours, *theirs); }, 10 + c.below(40));
}

}  // namespace calcorra::differential
