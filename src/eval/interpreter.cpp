// The interpreter: a compiled form carried out on a stack of values until
// the first doubt (README.md), where the reduction takes over; every
// message goes with a failure, so a run that succeeds shows none.  One loop
// over an explicit state, as Lua's luaV_execute, with custom calls carried
// out in place by frames where the run allows it.
#include "eval/interpreter.h"

#include <array>
#include <cassert>
#include <cmath>
#include <functional>

#include "eval/arithmetic.h"
#include "eval/fast_powers.h"
#include "eval/internal_functions.h"
#include "eval/newton.h"
#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"

namespace calcorra {

namespace {

// ---- the math library without reading its error reports ----
//
// Reading the exception flags costs as much as a sine.  The library reports
// an error only with a NaN, an infinite or a tiny result, so one well
// inside the normal range comes without a report; any other (0 included)
// is a doubt, and the reduction, which reads the reports, decides.

bool withoutReport(double result) {
  double magnitude = std::fabs(result);
  return magnitude >= 0x1p-1000 && magnitude <= 0x1p1000;  // false for a NaN
}

// Runs "call" (a math library call); sets "doubtful" unless its result is
// certain to come without an error report.
template <class Call>
double resultCall(bool& doubtful, Call call) {
  double result = call();
  if (!withoutReport(result)) doubtful = true;
  return result;
}

// ---- arithmetic ----

// The result of the binary operator "code": a op b; false for a division by
// 0 and a doubtful power.  Powers take a shortcut where it gives pow's
// result (fast_powers.h).
[[gnu::always_inline]] inline bool operate(Code code, double& a, double b) {
  switch (code) {
    case Code::add: a = a + b; return true;
    case Code::subtract: a = a - b; return true;
    case Code::multiply: a = a * b; return true;
    case Code::divide:
      if (b == 0.0) return false;
      a = a / b;
      return true;
    default: {
      if (double shortcut = powerByProducts(a, b); !std::isnan(shortcut)) {
        a = shortcut;
        return true;
      }
      bool doubtful = false;
      a = power(a, b, [&](auto call) { return resultCall(doubtful, call); });
      return !doubtful;
    }
  }
}

// a ^ the number of "o" (a power by a number), by the operation's shortcut
// where it has one; false for a doubtful power.
[[gnu::always_inline]] inline bool raiseByNumber(const Operation& o, double& a) {
  if (o.function)
    if (double shortcut = o.function(a); !std::isnan(shortcut)) {
      a = shortcut;
      return true;
    }
  bool doubtful = false;
  a = power(a, o.number, [&](auto call) { return resultCall(doubtful, call); });
  return !doubtful;
}

// ---- calls made apart ----

// Internal function "position" at "args" (not a library function) in
// "value"; false to give up.  pmt is computed as computeInternalFunction
// computes it, its power given by a shortcut or judged by withoutReport;
// the others there, which read the reports themselves where they call the
// library.
bool internalCall(int position, const double* args, double& value) {
  bool failed = false;
  if (position == kPaymentPosition)
    value = loanPayment(args, failed, [&](double x, double y) {
      double shortcut = powerByProducts(x, y);
      return std::isnan(shortcut) ? resultCall(failed, [&] { return std::pow(x, y); }) : shortcut;
    });
  else
    value = computeInternalFunction(position, args, failed);
  return !failed;
}

// Whether the custom call of "o" can still be made as compiled: its
// function may have been erased or defined anew since.
bool callFits(const Workspace& ws, const Operation& o) {
  const CustomFunction& function = ws.functions[o.index];
  return !function.name.empty() && function.parameterCount == o.arguments;
}

// Counts a custom call against the evaluation's bounds, as the reduction
// counts its own: false when it passes one (the reduction then meets the
// bound and reports it).
bool withinCallBounds(Evaluation& ev) { return !ev.halted && countCall(ev) == Bound::none; }

// Keeps "trace" of a solve that found "root" where the user interface
// asks for it, with its residual: the body run once more, its calls not
// counted.  False to give up where the body gives no value at the root:
// the reduction then solves again and traces what it meets there.
bool keepRootTrace(Evaluation& ev, const Operation& o, double* args, SolveTrace& trace, double root) {
  int64_t calls = ev.calls;
  args[o.marker] = root;
  double y;
  bool valued = withinCallBounds(ev) && runBody(ev, o.index, args, y);
  ev.calls = calls;
  if (!valued) return false;
  trace.residual = y - trace.target;
  *ev.ui.solveTrace() = std::move(trace);  // after the solves inside it: the last one ended
  return true;
}

// Solves the custom call of "o", whose values at "in" are its arguments
// with the marker's target and start in the marker's place: true, with the
// root in "value", unless the solve fails.  (Defined with the runs of
// bodies, further on.)
bool solveCall(Evaluation& ev, const Operation& o, const double* in, double& value);

// The call of "o" with the arguments (and a marker's two numbers) at "in",
// its value in "value"; false to give up.
bool makeCall(Evaluation& ev, const Operation& o, const double* in, double& value) {
  if (o.code == Code::internal) return internalCall(o.index, in, value);
  if (!callFits(ev.ws, o)) return false;
  if (o.code == Code::solve) return solveCall(ev, o, in, value);
  return withinCallBounds(ev) && runBody(ev, o.index, in, value);
}

// The kept compiled form of function "slot"'s body, or null.
[[gnu::always_inline]] inline const CompiledForm* keptBody(Workspace& ws, int16_t slot) {
  const CustomFunction& function = ws.functions[slot];
  return keptFor(keptForms(ws).functions[slot], function.body, function.parameterCount);
}

// ---- the state of a run ----

// A custom call whose body is carried out in place: where its caller goes
// on.
struct Frame {
  const Operation* resume;
  const Operation* end;
  const double* parameters;
  int base;  // the values below the call's arguments
};

// The values a run's stack holds: a formula's, and those of the bodies it
// carries out in place.
inline constexpr int kStackValues = 2 * kMaxTokens;

// The state of one run, as luaV_execute keeps L, ci, base and pc: only
// scalars and pointers (the arrays lie beside it), so that it can live in
// registers.
struct Machine {
  double* below;  // the values under the top one, from below[1] up; below[0]
                  // takes the top of the empty stack, which spares every push a test
  double top;
  int count;  // the values on the stack
  const Operation* pc;
  const Operation* end;
  const double* parameters;
  const Workspace& ws;
  Frame* frames;
  int frameCount;
};

[[gnu::always_inline]] inline void push(Machine& m, double value) {
  m.below[m.count++] = m.top;
  m.top = value;
}

[[gnu::always_inline]] inline double pop(Machine& m) {
  double value = m.top;
  m.top = m.below[--m.count];
  return value;
}

// Variable "slot"'s value in "value" (0 when unknown); false when unknown.
[[gnu::always_inline]] inline bool readVariable(const Machine& m, int16_t slot, double& value) {
  std::optional<double> known = knownValue(m.ws.variables[slot]);  // a compiled slot is a table's
  value = known.value_or(0.0);
  return known.has_value();
}

// Pushes variable "o.index" op the number of "o", a binary operator other
// than a power; false when the variable is unknown.
template <class Op>
[[gnu::always_inline]] inline bool pushVariableByNumber(Machine& m, const Operation& o, Op op) {
  double a;
  bool known = readVariable(m, o.index, a);
  push(m, op(a, o.number));
  return known;
}

// Takes the arguments of the call "o" (and a marker's two numbers) off the
// stack: they lie in a row at the address returned.
[[gnu::always_inline]] inline const double* takeArguments(Machine& m, const Operation& o) {
  m.below[m.count] = m.top;  // all the values go below
  m.count -= o.arguments + (o.code == Code::solve ? 1 : 0);
  m.top = m.below[m.count];
  return &m.below[m.count + 1];
}

// The body of the custom call "o" run apart with the arguments at "in",
// for a call counted already, as makeCall runs it.
bool runBodyOf(Evaluation& ev, const Operation& o, const double* in, double& value) {
  return runBody(ev, o.index, in, value);
}

// Makes the call "o" apart by "make" (makeCall or runBodyOf) with its
// arguments from the stack, and pushes its value in their place; false to
// give up.  The value has a place of its own, apart from the loop's.
[[gnu::always_inline]] inline bool callApart(Machine& m, Evaluation& ev, const Operation& o,
                                             bool (*make)(Evaluation&, const Operation&, const double*, double&)) {
  double value = 0.0;
  bool done = make(ev, o, takeArguments(m, o), value);
  push(m, value);
  return done;
}

// Carries out the body of the custom call "o" in place, one call deeper,
// when its kept form is known and the stack and the frames have room: its
// parameters are the arguments on top of the stack, and its values go
// above them.  False, with nothing done, otherwise.
[[gnu::always_inline]] inline bool enterBody(Machine& m, Evaluation& ev, const Operation& o) {
  const CompiledForm* kept = keptBody(ev.ws, o.index);
  if (!kept || m.frameCount == kMaxCallDepth || m.count + 2 + int(kept->operations.size()) > kStackValues)
    return false;
  m.below[m.count] = m.top;
  m.frames[m.frameCount++] = {m.pc + 1, m.end, m.parameters, m.count - o.arguments};
  m.parameters = &m.below[m.count - o.arguments + 1];
  ++m.count;  // the body's stack starts empty above the arguments
  m.pc = kept->operations.data();
  m.end = m.pc + kept->operations.size();
  ++ev.depth;
  return true;
}

// Leaves the body carried out in place: its value takes the place of the
// call, as a call of it leaves it.
[[gnu::always_inline]] inline void leaveBody(Machine& m, Evaluation& ev) {
  double value = m.top;
  const Frame& frame = m.frames[--m.frameCount];
  --ev.depth;
  leaveAsWhole(ev.ws, value);
  m.count = frame.base;
  m.top = m.below[m.count];
  m.parameters = frame.parameters;
  m.pc = frame.resume;
  m.end = frame.end;
  push(m, value);
}

// What a run that follows leading parts keeps: the last part reached (in
// the caller's record, whose length and operations are taken from the
// operation that ended it once the run is over), and what the custom calls
// made at the outer level so far left.
struct PartTracker {
  LeadingPart& part;
  const Operation* partEnd;  // the operation that ended the last part reached, or null
  int64_t callsBefore;
  int64_t callsMade = 0;
  double lastResult = 0.0;
  bool customCalled = false;
};

// Notes a custom call or solve made at the outer level.
void noteOuterCall(PartTracker& t, const Evaluation& ev) {
  t.callsMade = ev.calls - t.callsBefore;
  t.lastResult = ev.ws.lastResult;
  t.customCalled = true;
}

// Notes "o" done at the outer level, with "top" on the stack: when it ends
// a leading part, the only value on the stack is the part's.
[[gnu::always_inline]] inline void noteDone(PartTracker& t, const Operation& o, double top) {
  if (o.leadingPart == 0) return;
  t.partEnd = &o;
  t.part.value = top;
  if (t.customCalled) {  // else none were made
    t.part.calls = t.callsMade;
    t.part.lastResult = t.lastResult;
  }
}

// Notes the custom call "o", carried out in place at the outer level, done
// with "top" on the stack.  (Apart, so that the loop that leaves bodies
// keeps none of the tracker in registers.)
[[gnu::noinline]] void noteOuterCallDone(PartTracker& t, const Evaluation& ev, const Operation& o, double top) {
  noteOuterCall(t, ev);
  noteDone(t, o, top);
}

// Notes why "o" failed, when it was for its variable being unknown.
void noteFailure(PartTracker& t, const Machine& m, const Operation& o) {
  bool readsVariable = o.operand == Operand::variable || o.operand == Operand::variableAndNumber;
  if (readsVariable && !knownValue(m.ws.variables[o.index])) t.part.unknownVariable = o.index;
}

// ---- the loop ----

// What a run does beside carrying out its operations: whether it follows
// the leading parts reached (a formula's run, which may stop part-way), and
// whether it carries custom calls out in place.  A run that makes its calls
// apart (a body run apart, and every program without custom calls) needs
// none of the frames, and its loop keeps more of its state in registers.
struct RunKind {
  bool leadingParts;
  bool callsInPlace;
};
inline constexpr RunKind kPlainRun{false, false};
inline constexpr RunKind kCallingRun{false, true};
inline constexpr RunKind kPartsRun{true, true};

// The dispatch, written once for both ways, as Lua's ljumptab.h and lvm.c
// write theirs: DISPATCH opens the cases, OPERATION(code, operand) begins
// the case of that pair, UNKNOWN_OPERATION the case of every other, and
// DISPATCH_NEXT goes to the case of the operation at "o".  With the jump
// table (labels as values, a GNU extension) each case ends by jumping
// straight to the next one's: one taken branch an operation instead of the
// three of a switch in a loop, and each jump is predicted by the case it
// leaves.  The switch is the portable fallback.
#ifdef CALCORRA_JUMP_TABLE
#define DISPATCH(key) goto* cases[key];
#define OPERATION(code, operand) code##_##operand:
#define UNKNOWN_OPERATION unknown:
#define DISPATCH_NEXT() goto* cases[o->dispatch.value()]
#else
#define DISPATCH(key) \
  dispatch:           \
  switch (key)
#define OPERATION(code, operand) case dispatchKey(Code::code, Operand::operand):
#define UNKNOWN_OPERATION default:
#define DISPATCH_NEXT() goto dispatch
#endif

// Carries out "program" (a body's, with "parameters" for its parameters) up
// to the first operation that fails: done when every operation was, with
// the value left then.  In a kPartsRun, "parts" follows the leading parts
// reached (none is needed in the others).
template <RunKind kKind>
RunResult execute(Evaluation& ev, std::span<const Operation> program, const double* parameters,
                  PartTracker* parts = nullptr) {
  static_assert(kKind.callsInPlace || !kKind.leadingParts);
#ifdef CALCORRA_JUMP_TABLE
  // The case of every dispatch key, in key order: a row a code, a column an
  // operand (none, stack, number, variable, parameter, variableAndNumber,
  // parameterAndNumber).  A pair the interpreter does not know has no key
  // of its own (dispatchFor), so its place is never reached.
  static_assert(int(Code::solve) == 11 && kOperandKinds == 7 && int(Operand::parameterAndNumber) == 6);
  // A binary operator's row: a case for every operand but none.
#define BINARY_OPERATOR(code)                                                          \
  &&unknown, &&code##_stack, &&code##_number, &&code##_variable, &&code##_parameter, \
      &&code##_variableAndNumber, &&code##_parameterAndNumber
  static const void* const cases[] = {
      &&unknown, &&unknown, &&push_number, &&push_variable, &&push_parameter, &&unknown, &&unknown,
      BINARY_OPERATOR(add),
      BINARY_OPERATOR(subtract),
      BINARY_OPERATOR(multiply),
      BINARY_OPERATOR(divide),
      BINARY_OPERATOR(power),
      &&sign_none, &&unknown, &&unknown, &&unknown, &&unknown, &&unknown, &&unknown,
      &&absolute_none, &&unknown, &&unknown, &&unknown, &&unknown, &&unknown, &&unknown,
      &&library_none, &&unknown, &&unknown, &&library_variable, &&library_parameter, &&unknown, &&unknown,
      &&internal_none, &&unknown, &&unknown, &&unknown, &&unknown, &&unknown, &&unknown,
      &&custom_none, &&unknown, &&unknown, &&unknown, &&unknown, &&unknown, &&unknown,
      &&solve_none, &&unknown, &&unknown, &&unknown, &&unknown, &&unknown, &&unknown,
      &&unknown};  // kUnknownOperation
#undef BINARY_OPERATOR
  static_assert(std::size(cases) == kUnknownOperation + 1);
#endif

  double values[kStackValues + 1];  // read only once written
  Frame frames[kKind.callsInPlace ? kMaxCallDepth : 1];  // none is pushed without calls in place
  Machine m{values, 0.0, 0, program.data(), program.data() + program.size(), parameters,
            ev.ws, frames, 0};
  if constexpr (kKind.leadingParts)
    if (parts->partEnd) {  // a run that goes on after the part: its value alone on the stack
      m.pc = parts->partEnd + 1;
      push(m, parts->part.value);
    }
  const Operation* o = m.pc;
  double v;  // a value read on the way, in a register
  bool done = true;
  if (m.pc == m.end) return {m.top, true};  // no operations

// Ends a case: on to the next operation, or to the end of the run.
#define NEXT_OPERATION()                                                      \
  do {                                                                        \
    if (!done) [[unlikely]]                                                   \
      goto failed;                                                            \
    if (kKind.leadingParts && m.frameCount == 0) noteDone(*parts, *o, m.top); \
    if (++m.pc == m.end) [[unlikely]]                                         \
      goto ended;                                                             \
    o = m.pc;                                                                 \
    DISPATCH_NEXT();                                                          \
  } while (false)

  DISPATCH(o->dispatch.value()) {
    OPERATION(push, number) push(m, o->number); NEXT_OPERATION();
    OPERATION(push, variable) done = readVariable(m, o->index, v); push(m, v); NEXT_OPERATION();
    OPERATION(push, parameter) push(m, m.parameters[o->index]); NEXT_OPERATION();
    OPERATION(add, stack) v = pop(m); m.top = m.top + v; NEXT_OPERATION();
    OPERATION(add, number) m.top = m.top + o->number; NEXT_OPERATION();
    OPERATION(add, variable) done = readVariable(m, o->index, v); m.top = m.top + v; NEXT_OPERATION();
    OPERATION(add, parameter) m.top = m.top + m.parameters[o->index]; NEXT_OPERATION();
    OPERATION(subtract, stack) v = pop(m); m.top = m.top - v; NEXT_OPERATION();
    OPERATION(subtract, number) m.top = m.top - o->number; NEXT_OPERATION();
    OPERATION(subtract, variable) done = readVariable(m, o->index, v); m.top = m.top - v; NEXT_OPERATION();
    OPERATION(subtract, parameter) m.top = m.top - m.parameters[o->index]; NEXT_OPERATION();
    OPERATION(multiply, stack) v = pop(m); m.top = m.top * v; NEXT_OPERATION();
    OPERATION(multiply, number) m.top = m.top * o->number; NEXT_OPERATION();
    OPERATION(multiply, variable) done = readVariable(m, o->index, v); m.top = m.top * v; NEXT_OPERATION();
    OPERATION(multiply, parameter) m.top = m.top * m.parameters[o->index]; NEXT_OPERATION();
    OPERATION(divide, stack) done = operate(Code::divide, m.top, pop(m)); NEXT_OPERATION();
    OPERATION(divide, number) m.top = m.top / o->number; NEXT_OPERATION();  // never 0
    OPERATION(divide, variable)
      done = readVariable(m, o->index, v) && operate(Code::divide, m.top, v);
      NEXT_OPERATION();
    OPERATION(divide, parameter) done = operate(Code::divide, m.top, m.parameters[o->index]); NEXT_OPERATION();
    OPERATION(power, stack) done = operate(Code::power, m.top, pop(m)); NEXT_OPERATION();
    OPERATION(power, number) done = raiseByNumber(*o, m.top); NEXT_OPERATION();
    OPERATION(power, variable)
      done = readVariable(m, o->index, v) && operate(Code::power, m.top, v);
      NEXT_OPERATION();
    OPERATION(power, parameter) done = operate(Code::power, m.top, m.parameters[o->index]); NEXT_OPERATION();
    OPERATION(add, variableAndNumber) done = pushVariableByNumber(m, *o, std::plus()); NEXT_OPERATION();
    OPERATION(subtract, variableAndNumber) done = pushVariableByNumber(m, *o, std::minus()); NEXT_OPERATION();
    OPERATION(multiply, variableAndNumber) done = pushVariableByNumber(m, *o, std::multiplies()); NEXT_OPERATION();
    OPERATION(divide, variableAndNumber) done = pushVariableByNumber(m, *o, std::divides()); NEXT_OPERATION();
    OPERATION(power, variableAndNumber)
      done = readVariable(m, o->index, v) && (push(m, v), raiseByNumber(*o, m.top));
      NEXT_OPERATION();
    OPERATION(add, parameterAndNumber) push(m, m.parameters[o->index] + o->number); NEXT_OPERATION();
    OPERATION(subtract, parameterAndNumber) push(m, m.parameters[o->index] - o->number); NEXT_OPERATION();
    OPERATION(multiply, parameterAndNumber) push(m, m.parameters[o->index] * o->number); NEXT_OPERATION();
    OPERATION(divide, parameterAndNumber) push(m, m.parameters[o->index] / o->number); NEXT_OPERATION();
    OPERATION(power, parameterAndNumber)
      push(m, m.parameters[o->index]);
      done = raiseByNumber(*o, m.top);
      NEXT_OPERATION();
    OPERATION(sign, none) m.top = negated(m.top); NEXT_OPERATION();
    OPERATION(absolute, none) m.top = std::fabs(m.top); NEXT_OPERATION();  // reports nothing
    OPERATION(library, none) m.top = o->function(m.top); done = withoutReport(m.top); NEXT_OPERATION();
    OPERATION(library, variable)
      done = readVariable(m, o->index, v) && (push(m, o->function(v)), withoutReport(m.top));
      NEXT_OPERATION();
    OPERATION(library, parameter)
      push(m, o->function(m.parameters[o->index]));
      done = withoutReport(m.top);
      NEXT_OPERATION();
    OPERATION(custom, none)
      if constexpr (kKind.callsInPlace) {
        if (!callFits(ev.ws, *o) || !withinCallBounds(ev)) goto failed;
        if (enterBody(m, ev, *o)) {
          o = m.pc;
          DISPATCH_NEXT();
        }
        done = callApart(m, ev, *o, runBodyOf);  // as counted already
        if (kKind.leadingParts && done && m.frameCount == 0) noteOuterCall(*parts, ev);
        NEXT_OPERATION();
      }
      goto made_apart;  // like the other calls
    OPERATION(internal, none)
    OPERATION(solve, none)
    made_apart:
      done = callApart(m, ev, *o, makeCall);
      if (kKind.leadingParts && done && o->code != Code::internal && m.frameCount == 0) noteOuterCall(*parts, ev);
      NEXT_OPERATION();
    UNKNOWN_OPERATION
      goto failed;
  }
ended:  // a body carried out in place may end where its caller does
  for (;;) {
    if (!kKind.callsInPlace || m.frameCount == 0) return {m.top, true};
    leaveBody(m, ev);
    if (kKind.leadingParts && m.frameCount == 0) noteOuterCallDone(*parts, ev, m.pc[-1], m.top);
    if (m.pc != m.end) break;
  }
  o = m.pc;
  DISPATCH_NEXT();

failed:
  if constexpr (kKind.callsInPlace) ev.depth -= m.frameCount;  // the bodies carried out in place end with it
  if constexpr (kKind.leadingParts) noteFailure(*parts, m, *o);
  return {m.top, false};
#undef NEXT_OPERATION
}
#undef DISPATCH
#undef OPERATION
#undef UNKNOWN_OPERATION
#undef DISPATCH_NEXT

// Carries out the "body" compiled whole with "args", one call deeper,
// making its calls apart.  (Inlined into runBody, the solver's way to its
// values.)
[[gnu::always_inline]] inline bool runBodyForm(Evaluation& ev, std::span<const Operation> body, const double* args,
                                               double& value) {
  ++ev.depth;
  RunResult run = execute<kPlainRun>(ev, body, args);
  --ev.depth;
  if (!run.done) return false;
  value = run.value;
  leaveAsWhole(ev.ws, value);
  return true;
}

// runBody for a body whose form is not kept: its room for compiling stays
// off the common path.
[[gnu::noinline]] bool compileAndRunBody(Evaluation& ev, int16_t slot, const double* args, double& value) {
  Program scratch;
  const CustomFunction& function = ev.ws.functions[slot];
  int count = bodyLength(function);
  std::span<const Operation> body = compiledForm(ev.ws, keptForms(ev.ws).functions[slot], function.body, count,
                                                 function.parameterCount, LeadingParts::wholeOnly, scratch);
  return compilesWhole(body, count) && runBodyForm(ev, body, args, value);
}

// solveCall.  The body's kept form is looked up once for the whole solve:
// the functions do not change while it runs.
[[gnu::noinline]] bool solveCall(Evaluation& ev, const Operation& o, const double* in, double& value) {
  std::array<double, kMaxParameters> args{};
  int marker = o.marker;
  for (int a = 0; a < o.arguments && a < kMaxParameters; ++a)
    args[a] = a < marker ? in[a] : a > marker ? in[a + 1] : 0.0;
  double target = in[marker], start = in[marker + 1], difference = ev.settings.solvedif;
  int iterations = ev.settings.iterations;
  std::optional<SolveTrace> trace;
  if (ev.ui.solveTrace())
    trace = startTrace(ev.ws.functions[o.index].name, args.data(), o.arguments, marker, target, start, difference,
                       iterations);
  const CompiledForm* kept = keptBody(ev.ws, o.index);
  auto valueAt = [&](double x, double& y) {
    args[marker] = x;
    if (!withinCallBounds(ev)) return false;
    return kept ? runBodyForm(ev, kept->operations, args.data(), y) : runBody(ev, o.index, args.data(), y);
  };
  NewtonResult result = trace ? newtonIteration(target, start, difference, iterations, valueAt, TracedSteps{*trace})
                              : newtonIteration(target, start, difference, iterations, valueAt);
  value = result.x;
  if (result.end != NewtonEnd::root) return false;
  if (!trace) return true;
  traceEnd(*trace, result);
  return keepRootTrace(ev, o, args.data(), *trace, result.x);
}

}  // namespace

bool runWhole(Evaluation& ev, std::span<const Operation> program, const double* parameters, double& value) {
  RunResult run = execute<kCallingRun>(ev, program, parameters);
  value = run.value;
  return run.done;
}

RunResult runWithoutCalls(Evaluation& ev, std::span<const Operation> program, const double* parameters) {
  assert(!makesCustomCalls(program));
  return execute<kPlainRun>(ev, program, parameters);
}

// Runs "program" from the part that "tracker" holds (none: from the start)
// and fills in the length and place of the last part reached.
[[gnu::always_inline]] inline void runFrom(Evaluation& ev, std::span<const Operation> program, PartTracker& tracker) {
  execute<kPartsRun>(ev, program, nullptr, &tracker);
  if (tracker.partEnd) {
    tracker.part.length = tracker.partEnd->leadingPart;
    tracker.part.operations = int(tracker.partEnd - program.data()) + 1;
  }
}

LeadingPart runToLeadingPart(Evaluation& ev, std::span<const Operation> program) {
  LeadingPart part;
  PartTracker tracker{part, nullptr, ev.calls};
  runFrom(ev, program, tracker);
  return part;
}

LeadingPart resumeToLeadingPart(Evaluation& ev, std::span<const Operation> program, const LeadingPart& reached) {
  assert(reached.length > 0 && reached.calls == 0 && !reached.lastResult &&
         size_t(reached.operations) <= program.size());
  LeadingPart part = reached;
  part.unknownVariable = -1;
  PartTracker tracker{part, &program[size_t(reached.operations) - 1], ev.calls};
  runFrom(ev, program, tracker);
  return part;
}

bool runBody(Evaluation& ev, int16_t slot, const double* args, double& value) {
  if (const CompiledForm* kept = keptBody(ev.ws, slot)) return runBodyForm(ev, kept->operations, args, value);
  return compileAndRunBody(ev, slot, args, value);
}

}  // namespace calcorra
