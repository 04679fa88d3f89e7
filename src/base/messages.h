// Every message of the program: one table in number order, each text under
// a name of its own, so that a caller names a message and cannot pair a
// number with the wrong text.  Several texts share a number where the
// program always gave them one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace calcorra {

// The messages by name, in the order of kMessages.
enum class MessageId : uint8_t {
  // Each value is the index of its entry in kMessages, so a new name goes to the same place in
  // both lists. Inserting one shifts the values after it; the number shown to the user stands in
  // the table and does not move.
  scrollSideways,
  graphNeedsOneVariable,
  graphFunctionNotFound,
  graphNeedsBounds,
  graphNextScreen,
  graphMonochromeCard,
  graphNoGraphicsMode,
  graphFileNotWritten,
  // This text and the next take the function as an integer, while the erase texts below take a
  // name.
  fdelStillActive,
  fdelNotFound,
  eraseNotFound,
  eraseStillActive,
  clearNotFound,
  clearDependent,
  solveOneVariableOnly,
  customArgumentCount,
  internalArgumentCount,
  customNotResolved,
  nestedTooDeep,
  // The limit is printed with %lld, so the caller must pass an integer as wide as long long; a
  // plain int does not compile.
  tooManyCalls,
  // Shares number 120 with solveSuggestion. Entries with equal numbers must stand next to each
  // other, as the numbers may not go down.
  cannotSolveInternal,
  solveSuggestion,
  solveNoValue,
  solveNoNearbyValue,
  solveFlat,
  iterationLimit,
  unknownSymbols,
  unbalancedParentheses,
  functionNotFound,
  replaceFunction,
  tooManyVariables,
  tooManyFormulas,
  noMemoryForFormula,
  tooManyFunctions,
  functionFormat,
  internalFunctionName,
  parameterNotDeclared,
  noMemoryForFunction,
  equalSignPlacement,
  // The whole text is the argument of a bare "%s", so a percent sign in it is printed and not read
  // as a conversion.
  statusLine,
  working,
  saveFailed,
  oldFileKept,
  newerEmergencySave,
  loadFailed,
  noMemoryReadingInput,
  noMemoryReadingFunction,
  noMemoryReadingOutput,
  noMemoryReadingFormula,
  noMemoryReadingBody,
  noMemoryForResult,
  helpFileNotFound,
  invalidFile,
  incompleteFile,
  cannotOpenPrinter,
  printingFailed,
  printingStopped,
  printing,
  colonUnknownWord,
  nothingToUndo,
  nothingToRedo,
  noHistoryLine,
  colonUsage,
  colonNotFound,
  colonNoValue,
  copiedToTmuxBuffer,
  noSolveToTrace,
  formulaMakesNoSolve,
  plotUnknownName,
  plotEqualSign,
  plotNoFreeSlot,
  plotReversedBounds,
  copiedWithProgram,
  sentByOsc52,
  clipboardProgramFailed,
  readTooLarge,
  editNeedsScreen,
  editorNotStarted,
  editorFailed,
  editFolderFailed,
  tableNotVariable,
  tableDependent,
  tableBadNumber,
  tableZeroStep,
  tableStepSign,
  tableTooManyRows,
  tableNotFormula,
  tableNoFormulas,
  modernMode,
  completionNames,
  callUsage,
  nameTooLong,
  operatorMissing,
  pasteStopped,
  pasteCut,
  plotTooManyExpressions,
  plotEmptyExpression,
};

// The id repeats what the entry's place already says, so that messagesInOrder can compare the two.
struct Message {
  MessageId id;
  // Not unique: look an entry up by its id, not by this number.
  int16_t number;      // shown as "[%03d:..]"
  const char* format;  // printf style
};

// The table is constexpr because the compiler itself reads it, for the order check and for
// matching each format with a call's arguments.
inline constexpr Message kMessages[] = {
    {MessageId::scrollSideways, 10, "Press <Esc> to quit horizontal scrolling."},
    {MessageId::graphNeedsOneVariable, 12, "Error: You may only graph one variable functions."},
    {MessageId::graphFunctionNotFound, 13, "Error: Function not found."},
    {MessageId::graphNeedsBounds, 14, "Error: graph needs xmin and xmax."},
    {MessageId::graphNextScreen, 15, "Next screen: press Z or z to zoom, <enter> to exit."},
    {MessageId::graphMonochromeCard, 16, "Sorry, no graphics on a Monchrome Display Card"},
    {MessageId::graphNoGraphicsMode, 17, "Sorry, you must set graphics mode with SCREEN()"},
    {MessageId::graphFileNotWritten, 18, "Error: graph file '%s' not written."},
    {MessageId::fdelStillActive, 20, "No action: function '%d' is still active."},
    {MessageId::fdelNotFound, 30, "No action: function '%d' not found."},
    {MessageId::eraseNotFound, 40, "No action: '%s' not found."},
    {MessageId::eraseStillActive, 50, "No action: '%s' is still active."},
    {MessageId::clearNotFound, 60, "No action: '%s' not found."},
    {MessageId::clearDependent, 70, "No action: '%s' is a dependent variable."},
    {MessageId::solveOneVariableOnly, 80, "Error: function may be solved for only one variable."},
    {MessageId::customArgumentCount, 90, "Error: Function '%s' requires %d variable(s)."},
    {MessageId::internalArgumentCount, 100, "Error: Function '%s' requires %d variable(s)."},
    {MessageId::customNotResolved, 110, "Evaluation halted: custom function '%s' not resolved."},
    {MessageId::nestedTooDeep, 115, "Evaluation halted: custom function '%s' nested more than %d deep."},
    {MessageId::tooManyCalls, 116, "Evaluation halted: more than %lld custom function calls."},
    {MessageId::cannotSolveInternal, 120, "Error: cannot solve internal function directly."},
    {MessageId::solveSuggestion, 120, "Suggestion: solve a custom function which calls it."},
    {MessageId::solveNoValue, 130, "Evaluation halted: custom function '%s' error."},
    {MessageId::solveNoNearbyValue, 140, "Evaluation halted: custom function '%s' error."},
    {MessageId::solveFlat, 145, "Evaluation halted: custom function '%s' is flat; no solution found."},
    {MessageId::iterationLimit, 150, "Iteration limit reached for '%s'."},
    {MessageId::unknownSymbols, 160, "Input error: unknown symbol(s)."},
    {MessageId::unbalancedParentheses, 170, "Input error: unbalanced parentheses."},
    {MessageId::functionNotFound, 180, "Error: function '%s' not found."},
    {MessageId::replaceFunction, 190, "Function '%s' exists.  Replace (y or n)?"},
    {MessageId::tooManyVariables, 200, "Error: maximum number of variables exceeded"},
    {MessageId::tooManyFormulas, 205, "Error: maximum number of formulas reached."},
    {MessageId::noMemoryForFormula, 210, "Error: out of memory for equation."},
    {MessageId::tooManyFunctions, 220, "Error: maximum number of functions reached."},
    {MessageId::functionFormat, 230, "Input error: function format error."},
    {MessageId::internalFunctionName, 235, "Input error: '%s' is an internal function."},
    {MessageId::parameterNotDeclared, 240, "Error: function variable '%s' not declared"},
    {MessageId::noMemoryForFunction, 250, "Error: out of memory for function."},
    {MessageId::equalSignPlacement, 260, "Input error: equal sign placement."},
    {MessageId::statusLine, 500, "%s"},
    {MessageId::working, 505, "Working: %d of %d done. Press Esc to stop."},
    {MessageId::saveFailed, 510, "Error: file not found"},
    {MessageId::oldFileKept, 512, "Note: the old '%s' is kept as '%s'."},
    {MessageId::newerEmergencySave, 513, "Note: newer work saved on exit: get %s"},
    {MessageId::loadFailed, 515, "Error: file not found"},
    {MessageId::noMemoryReadingInput, 520, "Error: out of memory for reading input."},
    {MessageId::noMemoryReadingFunction, 520, "Error: out of memory for reading function."},
    {MessageId::noMemoryReadingOutput, 521, "Error: out of memory for reading output."},
    {MessageId::noMemoryReadingFormula, 530, "Error: out of memory for equation."},
    {MessageId::noMemoryReadingBody, 540, "Error: out of memory for function."},
    {MessageId::noMemoryForResult, 550, "Error: out of memory for output."},
    {MessageId::helpFileNotFound, 555, "Error: CALCORRA.HLP file not found."},
    {MessageId::invalidFile, 560, "Error: '%s' is not a valid workspace file."},
    {MessageId::incompleteFile, 561, "Error: workspace file '%s' is incomplete."},
    {MessageId::cannotOpenPrinter, 570, "Error: cannot open the printer '%s'."},
    {MessageId::printingFailed, 571, "Error: printing to '%s' failed."},
    {MessageId::printingStopped, 571, "Error: printing to '%s' was stopped."},
    {MessageId::printing, 572, "Press Ctrl-C or Esc to stop printing to '%s'."},
    {MessageId::colonUnknownWord, 600, "Unknown ':%s'; known: %s"},
    {MessageId::nothingToUndo, 601, "Nothing to undo."},
    {MessageId::nothingToRedo, 602, "Nothing to redo."},
    {MessageId::noHistoryLine, 603, "No line '%s' in the history."},
    {MessageId::colonUsage, 604, "Usage: %s"},
    {MessageId::colonNotFound, 605, "No action: '%s' not found."},
    {MessageId::colonNoValue, 606, "No action: '%s' has no value."},
    {MessageId::copiedToTmuxBuffer, 607, "Copied %s to the tmux buffer."},
    {MessageId::noSolveToTrace, 608, "No solve to trace."},
    {MessageId::formulaMakesNoSolve, 609, "No action: '%s' makes no solve."},
    {MessageId::plotUnknownName, 610, "No action: '%s' is not x or a known variable."},
    {MessageId::plotEqualSign, 611, "No action: :plot takes an expression without '='."},
    {MessageId::plotNoFreeSlot, 612, "No action: :plot needs a free function slot."},
    {MessageId::plotReversedBounds, 613, "No action: :plot's %s is above its %s."},
    {MessageId::copiedWithProgram, 614, "Copied %s to the clipboard with %s."},
    {MessageId::sentByOsc52, 615, "Sent %s by OSC 52; some terminals refuse it."},
    {MessageId::clipboardProgramFailed, 616, "%s failed; sent %s by OSC 52 instead."},
    {MessageId::readTooLarge, 620, "Error: '%s' is over %d KB; not read."},
    {MessageId::editNeedsScreen, 621, "No action: :edit needs the full screen."},
    {MessageId::editorNotStarted, 622, "Error: cannot start the editor '%s'."},
    {MessageId::editorFailed, 623, "No action: the editor ended with status %d."},
    {MessageId::editFolderFailed, 624, "Error: cannot make a folder in '%s'."},
    {MessageId::tableNotVariable, 625, "No action: '%s' is not a variable."},
    {MessageId::tableDependent, 626, "No action: '%s' is a dependent variable."},
    {MessageId::tableBadNumber, 627, "No action: '%s' is not a number."},
    {MessageId::tableZeroStep, 628, "No action: :table's STEP is 0."},
    {MessageId::tableStepSign, 629, "No action: :table's STEP leads away from TO."},
    {MessageId::tableTooManyRows, 630, "No action: :table makes at most %d rows."},
    {MessageId::tableNotFormula, 631, "No action: '%s' is not a formula."},
    {MessageId::tableNoFormulas, 632, "No action: no dependent or open formula."},
    {MessageId::modernMode, 650, "Modern mode is %s."},
    {MessageId::completionNames, 651, "Names: %s"},
    {MessageId::callUsage, 652, "Usage: %s"},
    {MessageId::nameTooLong, 660, "Error: name '%s' is over 10 characters."},
    {MessageId::operatorMissing, 661, "Error: no operator between '%s' and '%s' (column %d)."},
    {MessageId::pasteStopped, 680, "Paste stopped: %d lines not entered."},
    {MessageId::pasteCut, 681, "Paste too long: only its first %d KiB are entered."},
    {MessageId::plotTooManyExpressions, 690, "No action: :plot takes at most %d expressions."},
    {MessageId::plotEmptyExpression, 691, "No action: :plot's expression %d is empty."},
};

// The table entry of "id".
constexpr const Message& messageEntry(MessageId id) { return kMessages[size_t(id)]; }

// Whether every entry sits at the place of its id and the numbers never go
// down.
constexpr bool messagesInOrder() {
  // Only the entries present are checked here. An id added at the end without an entry passes, but
  // a MessageFor made from it fails to compile, since the constant evaluation would read past the
  // table.
  for (size_t i = 0; i < std::size(kMessages); ++i) {
    if (size_t(kMessages[i].id) != i) return false;
    // Equal numbers pass, so 120 after 120 is fine and 115 after 116 is not. The test of i comes
    // first because entry 0 has none before it.
    if (i > 0 && kMessages[i].number < kMessages[i - 1].number) return false;
  }
  return true;
}
// Messages are found by index alone, so an entry out of place would show the wrong text. This
// turns such a slip into a compile error.
static_assert(messagesInOrder(), "kMessages must follow MessageId and the message numbers");

// ====== ARGUMENTS CHECKED AGAINST THE FORMAT ======

namespace message_detail {

// The classes of argument that a printf conversion tells apart here. The two integer kinds are
// separate because printf reads a different size from the argument list for each, and a mismatch
// is undefined behaviour.
enum class ArgumentKind { integer, longInteger, real, text };

// Depends on T so that the static_assert below fires only when its branch is instantiated; a plain
// false there could be rejected without any such use.
template <typename T>
inline constexpr bool kUnsupported = false;

template <typename T>
consteval ArgumentKind argumentKind() {
  using U = std::decay_t<T>;
  // The type is decayed first because a literal such as "abc" arrives as the array type char[4],
  // which becomes char*. A std::string_view is not accepted: it need not end in a null character,
  // which %s relies on.
  if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*> || std::is_same_v<U, std::string>)
    return ArgumentKind::text;
  else if constexpr (std::is_floating_point_v<U>)
    return ArgumentKind::real;
  else if constexpr (std::is_integral_v<U> && sizeof(U) <= sizeof(int))
    return ArgumentKind::integer;
  else if constexpr (std::is_integral_v<U> && sizeof(U) == sizeof(long long))
    return ArgumentKind::longInteger;
  else
    static_assert(kUnsupported<U>, "a message argument is a number or a text");
}

// The kind of argument that the conversion character "conversion" takes
// after "longs" length letters l; none for a conversion no message uses.
consteval std::optional<ArgumentKind> conversionKind(char conversion, int longs) {
  // One l or two both count as long, so "%lld" calls this with 'd' and 2 and gives longInteger,
  // while "%d" gives integer.
  if (std::string_view("dicux").find(conversion) != std::string_view::npos)
    return longs == 0 ? ArgumentKind::integer : ArgumentKind::longInteger;
  if (std::string_view("fge").find(conversion) != std::string_view::npos) return ArgumentKind::real;
  if (conversion == 's') return ArgumentKind::text;
  // An empty result makes "take" fail, so a format with another conversion is refused until that
  // conversion is added here.
  return std::nullopt;
}

// Whether the conversions of "format" take exactly "kinds", in order; a "*"
// width or precision takes an integer.
consteval bool argumentsFit(std::string_view format, std::initializer_list<ArgumentKind> kinds) {
  const ArgumentKind* next = kinds.begin();
  // Consumes one expected kind per conversion. The order of the tests matters: "next" is read only
  // after it is known not to be at the end, so a format with more conversions than arguments gives
  // false.
  auto take = [&](std::optional<ArgumentKind> kind) { return kind && next != kinds.end() && *next++ == *kind; };
  size_t at = 0;
  auto skipCount = [&] {  // a width or a precision
    // The star is stepped over before its integer is taken. Plain digits take no argument and
    // always succeed, also when there are none.
    if (format[at] == '*') return ++at, take(ArgumentKind::integer);
    while (format[at] >= '0' && format[at] <= '9') ++at;
    return true;
  };
  for (; at < format.size(); ++at) {
    if (format[at] != '%') continue;
    // Moves to the character after the percent sign. A second one is a literal "%%", which takes
    // no argument, and the loop's own step then passes it.
    if (format[++at] == '%') continue;
    while (std::string_view("-+ #0").find(format[at]) != std::string_view::npos) ++at;
    // A precision is looked for only when the width fitted, and a star in either place takes its
    // integer before the value's own argument, as printf does.
    if (!skipCount() || (format[at] == '.' && (++at, !skipCount()))) return false;
    int longs = 0;
    while (format[at] == 'l') ++longs, ++at;
    // "at" stays on the conversion character, and the loop steps past it. For the format of
    // nestedTooDeep, %s takes the text and %d then takes the integer.
    if (!take(conversionKind(format[at], longs))) return false;
  }
  // Arguments left over also count as a misfit: nestedTooDeep with a text and two integers ends
  // one short of the end and gives false.
  return next == kinds.end();
}

// A std::string cannot portably go through "...", so its characters are passed instead. The
// pointer stays good for the call because formatMessage holds the string by reference until it
// returns.
inline const char* printfArgument(const std::string& text) { return text.c_str(); }
template <typename T>
T printfArgument(T value) {
  // Numbers and character pointers pass unchanged; a literal becomes a pointer through the
  // by-value parameter. For a std::string the overload above wins, as a non-template is preferred
  // on an equal match.
  return value;
}

}  // namespace message_detail

// A message whose format takes arguments of the types "Args", made from a
// MessageId at compile time (implicitly, so that a call site writes only
// the id): an id whose format does not take them fails to compile.
template <typename... Args>
struct MessageFor {
  // Only the id is kept; the argument types have done their work once the constructor has run.
  MessageId id;
  // Being consteval, this runs in the compiler, where reaching the throw is an error; nothing is
  // thrown at run time. It also means that the id must be a constant: one held in an ordinary
  // variable cannot be converted.
  consteval MessageFor(MessageId message) : id(message) {
    if (!message_detail::argumentsFit(messageEntry(message).format,
                                      {message_detail::argumentKind<Args>()...}))
      throw "the arguments do not fit the message's format";
  }
};

// A message with its text made.
struct MessageText {
  // Kept beside the text so that the number can still be looked up with messageEntry.
  MessageId id;
  std::string text;
};

// "message" with its format applied to the arguments that follow it.
MessageText formatMessageArguments(const Message* message, ...);

// Message "message" with its format applied to "args".
template <typename... Args>
MessageText formatMessage(MessageFor<std::type_identity_t<Args>...> message, const Args&... args) {
  // "Args" is deduced from the arguments alone, since type_identity_t keeps the first parameter
  // out of deduction; that lets a bare MessageId convert to MessageFor. The entry goes on as a
  // pointer because va_start does not allow a reference as the last named parameter.
  return formatMessageArguments(&messageEntry(message.id), message_detail::printfArgument(args)...);
}

// The message line's text: "[%03d:%02d] " with the number and the formula
// number, then the message.
std::string messageLine(int16_t number, int16_t formulaNumber, std::string_view text);

}  // namespace calcorra
