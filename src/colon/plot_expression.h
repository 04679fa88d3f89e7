// :plot: an expression in x, read with the bounds from one argument and made
// into a one-parameter custom function of a scratch copy of the workspace,
// which the graph then plots as it plots the user's functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace calcorra {

struct Workspace;
class UserInterface;

// "EXPR[; EXPR ...] XMIN XMAX [YLOW YHIGH]": the expressions and their bounds.
struct PlotRequest {
  std::string_view expression;  // all of them, with their ";"s
  double xmin = 0.0, xmax = 0.0;
  double yLow = 0.0, yHigh = 0.0;  // autoBound for automatic
};

// Reads "argument": the bounds are its last four words when they are two
// numbers and two y bounds, else its last two when they are numbers, with
// the expression in front of them (words split at blanks and commas, so
// that an expression keeps the blanks and commas inside it).  A y bound is
// a number, or automatic when it begins with "/", as graph reads it.  None
// when no expression is left or the x bounds are not numbers.
std::optional<PlotRequest> readPlotRequest(std::string_view argument);

// The expressions of "expression", split at ";", each without the blanks
// around it; an empty one stays, to be refused.
std::vector<std::string_view> splitPlotExpressions(std::string_view expression);

// Makes "expression" the body of a new one-parameter function in "scratch",
// a copy of the workspace that may be changed: x becomes the parameter (a
// known x too), every other name a known variable's value as it is now,
// and calls stay calls.  Returns the function's slot, or none after a
// message: those of the tokenizer and of an unknown call (160, 170, 180),
// or a name that is neither x nor known (610), an "=" (611), no slot that
// the expression leaves free (612).  Slots that earlier calls took for
// "scratch" stay.
std::optional<int16_t> definePlotFunction(Workspace& scratch, UserInterface& ui, std::string_view expression);

}  // namespace calcorra
