// :deps: who reads, defines and calls what in the workspace.  A screen
// lists formulas and functions as "  #12  text" and "  function 3  text",
// the texts in one column.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace calcorra {

struct Workspace;

// The variables that change with variable "slot", followed to the end: those
// that dependent formulas derive from it, then from those, in the order they
// are reached.  "slot" itself is among them only when it lies on a cycle.
std::vector<int16_t> variablesChangingWith(const Workspace& ws, int16_t slot);

// A cycle reached from variable "slot" through the dependent formulas: its
// members in order, the first repeated at the end (x, y, x); empty when
// there is none.
std::vector<int16_t> variableCycle(const Workspace& ws, int16_t slot);

// The same for custom function "slot" through the calls of the bodies.
std::vector<int16_t> functionCycle(const Workspace& ws, int16_t slot);

// The lines of the dependencies screen for variable "slot": the formulas
// that define it and that read it, the variables that change with it and a
// cycle it reaches.
std::vector<std::string> variableDependencies(const Workspace& ws, int16_t slot);

// For formula "index": the variables it reads, the functions it calls, the
// variable it defines and the formulas that read that.
std::vector<std::string> formulaDependencies(const Workspace& ws, int16_t index);

// For custom function "slot": the functions it calls, the formulas and
// functions that call it, and a cycle of calls it reaches.
std::vector<std::string> functionDependencies(const Workspace& ws, int16_t slot);

}  // namespace calcorra
