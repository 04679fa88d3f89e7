// What a formula's result text is made from, said once for the formatter
// (io/format.h), which reads nothing else, and for the recalculation, which
// keeps a text while all of it stands: the tokens the evaluation left, the
// names those tokens and the formula's variable show, and a ResultFormat.
#pragma once

#include <cstdint>

namespace calcorra {

struct Workspace;
struct Settings;
struct Formula;
struct Token;
class Name;
class UserInterface;

// The settings a result text is written in: equal formats write the same
// tokens and names as the same text.
struct ResultFormat {
  int16_t numericFormat = 15;
  int rounding = 0;  // the rounding mode (fegetround) that the conversions follow
  bool operator==(const ResultFormat&) const = default;
};

// The format in force: the settings' numeric format, the current rounding
// mode.
ResultFormat resultFormatOf(const Settings& settings);

// The table name that a result text shows for "token": a variable's for a
// "v" token, a custom function's for a call of one; null for any other
// token and for an index that names no slot.
const Name* shownName(const Workspace& ws, const Token& token);

// The name of the variable that "formula" defines, shown before "=", or
// null.
const Name* definedName(const Workspace& ws, const Formula& formula);

// Rebuilds formula "index"'s result text from the first remainingTokens
// tokens of the TokenBuffer, as formatResult (io/format.h) does: handed in,
// so that the evaluation stays below the formatting.  Its text reads only
// what this header names, and its charge is the text alone.
using ResultFormatter = void (*)(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t index);

}  // namespace calcorra
