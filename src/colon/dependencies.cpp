/*
 * Answers dependency questions from the token lists of the formulas and function bodies. Each
 * query about reach or cycles builds its graph afresh, with table slots as nodes, and walks it:
 * reachable goes breadth first, firstCycle depth first. The functions that return screen lines
 * combine those walks with plain scans of the tables. Nothing is cached and the workspace is only
 * read, so an answer holds until the workspace changes. Slots passed in must lie within the
 * tables, as they are used directly as subscripts.
 */
#include "colon/dependencies.h"

#include <algorithm>
#include <array>
#include <functional>

#include "colon/value_text.h"
#include "formula/workspace.h"

namespace calcorra {

namespace {

using Graph = std::array<std::vector<int16_t>, kTableSlots>;

// Guards the subscripts of Graph and of the workspace tables: named drops tokens whose index lies
// outside, and variableGraph skips formulas whose dependentVar does.
bool isSlot(int16_t index) { return index >= 0 && index < kTableSlots; }

// The distinct slots that the tokens of kind "tokenKind" name, in order.
std::vector<int16_t> named(const std::vector<Token>& tokens, char tokenKind) {
  std::vector<int16_t> slots;
  for (const Token& token : tokens)
    if (token.kind == tokenKind && isSlot(token.index()) &&
        std::find(slots.begin(), slots.end(), token.index()) == slots.end())
      slots.push_back(token.index());
  return slots;
}

// Serves variables and calls alike, depending on tokenKind, and stops at the first match.
bool reads(const std::vector<Token>& tokens, char tokenKind, int16_t slot) {
  return std::any_of(tokens.begin(), tokens.end(),
                     [&](const Token& token) { return token.kind == tokenKind && token.index() == slot; });
}

// An edge from every variable a dependent formula reads to the variable it derives.
Graph variableGraph(const Workspace& ws) {
  Graph graph;
  for (int slot = 0; slot <= ws.lastFormula; ++slot) {
    const Formula& formula = ws.formulas[slot];
    // Only formulas with varRefs above 0 add edges. One with varRefs 0 can still define a
    // variable, and "Defined by:" lists it, but it derives that variable from no other.
    if (!formula.inUse || formula.varRefs <= 0 || !isSlot(formula.dependentVar)) continue;
    for (int16_t read : named(formula.tokens, kind::variable)) {
      std::vector<int16_t>& next = graph[read];
      // Two formulas may derive the same variable from the same source; the edge is kept once.
      if (std::find(next.begin(), next.end(), formula.dependentVar) == next.end())
        next.push_back(formula.dependentVar);
    }
  }
  return graph;
}

// An edge from every used function to each custom function its body calls.
Graph callGraph(const Workspace& ws) {
  Graph graph;
  for (int slot = 0; slot < kTableSlots; ++slot)
    if (!ws.functions[slot].name.empty()) graph[slot] = named(ws.functions[slot].body, kind::call);
  return graph;
}

// The nodes reachable from "start" in breadth-first order.
std::vector<int16_t> reachable(const Graph& graph, int16_t start) {
  // The start is not marked as seen, so an edge back to it adds it to the order: with x -> y -> x,
  // starting at x gives y, x. Without such an edge it stays out.
  std::array<bool, kTableSlots> seen{};
  std::vector<int16_t> order;
  std::vector<int16_t> frontier{start};
  // The frontier grows while it is read and so serves as the queue. An index is used because
  // push_back may move the elements, which would invalidate iterators.
  for (size_t at = 0; at < frontier.size(); ++at)
    for (int16_t next : graph[frontier[at]])
      if (!seen[next]) {
        seen[next] = true;
        order.push_back(next);
        frontier.push_back(next);
      }
  return order;
}

// The first cycle a depth-first walk from "start" meets, as the path from
// its repeated node back to that node.
std::vector<int16_t> firstCycle(const Graph& graph, int16_t start) {
  // onPath marks the nodes of the current path, done those whose edges were all followed without
  // meeting a cycle. Only an edge to an onPath node closes a cycle. With x -> y, x -> z and y ->
  // z, z is already done when x comes to it, so none is reported.
  enum State : uint8_t { unvisited, onPath, done };
  std::array<State, kTableSlots> state{};
  std::vector<int16_t> path;
  std::vector<int16_t> cycle;
  // A named std::function, captured by reference, lets the lambda call itself. A node is entered
  // only while unvisited, so the recursion goes no deeper than kTableSlots.
  std::function<bool(int16_t)> walk = [&](int16_t node) {
    state[node] = onPath;
    path.push_back(node);
    for (int16_t next : graph[node]) {
      if (state[next] == onPath) {
        // The path may begin with nodes that merely lead to the cycle, so the copy starts at the
        // repeated one: for s -> x -> y -> x walked from s, the path is s, x, y and the result x,
        // y, x.
        cycle.assign(std::find(path.begin(), path.end(), next), path.end());
        cycle.push_back(next);
        return true;
      }
      // True ends the walk at every level at once. The path is then left as it stands, since the
      // cycle has already been copied from it.
      if (state[next] == unvisited && walk(next)) return true;
    }
    state[node] = done;
    path.pop_back();
    return false;
  };
  walk(start);
  return cycle;
}

std::string joined(const std::vector<int16_t>& slots, const std::function<std::string(int16_t)>& name,
                   const char* separator) {
  if (slots.empty()) return "none";
  std::string text;
  for (int16_t slot : slots) text += (text.empty() ? "" : separator) + name(slot);
  return text;
}

std::string formulaLabel(int slot) { return "#" + std::to_string(slot + 1); }
std::string functionLabel(int slot) { return "function " + std::to_string(slot + 1); }

// The width of the entry labels of a screen: that of the highest formula
// (and function) number there is, so that the texts after them line up.
size_t labelWidth(const Workspace& ws, bool functionsToo) {
  // With lastFormula 11 the widest formula label is "#12", 3 characters. If functions are listed
  // too and the highest used one is number 3, "function 3" raises the width to 10.
  size_t width = formulaLabel(ws.lastFormula).size();
  for (int slot = kTableSlots - 1; functionsToo && slot >= 0; --slot)
    if (!ws.functions[slot].name.empty()) return std::max(width, functionLabel(slot).size());
  return width;
}

// "  label  text", the label padded to "width".
std::string entryLine(const std::string& label, size_t width, const std::string& text) {
  // The min keeps the unsigned subtraction from wrapping round when a label is longer than the
  // width; it then gets no padding.
  return "  " + label + std::string(width - std::min(width, label.size()), ' ') + "  " + text;
}

std::string formulaLine(const Workspace& ws, int slot, size_t width) {
  return entryLine(formulaLabel(slot), width, ws.formulas[slot].sourceText.str());
}

std::string functionLine(const Workspace& ws, int slot, size_t width) {
  return entryLine(functionLabel(slot), width, ws.functions[slot].sourceText);
}

// "title", then one line per formula (and function) that "matches", or "  none".
void listEntries(std::vector<std::string>& lines, const char* title, const Workspace& ws,
                 const std::function<bool(const std::vector<Token>&)>& matches, bool functionsToo) {
  lines.push_back(title);
  // Counted after the title goes in, so an unchanged size at the end means that no entry matched.
  size_t before = lines.size();
  size_t width = labelWidth(ws, functionsToo);
  for (int slot = 0; slot <= ws.lastFormula; ++slot)
    if (ws.formulas[slot].inUse && matches(ws.formulas[slot].tokens)) lines.push_back(formulaLine(ws, slot, width));
  for (int slot = 0; functionsToo && slot < kTableSlots; ++slot)
    if (!ws.functions[slot].name.empty() && matches(ws.functions[slot].body))
      lines.push_back(functionLine(ws, slot, width));
  if (lines.size() == before) lines.push_back("  none");
}

void addCycle(std::vector<std::string>& lines, const std::vector<int16_t>& cycle,
              const std::function<std::string(int16_t)>& name) {
  if (!cycle.empty()) lines.push_back("Cycle: " + joined(cycle, name, " -> "));
}

}  // namespace

std::vector<int16_t> variablesChangingWith(const Workspace& ws, int16_t slot) {
  return reachable(variableGraph(ws), slot);
}

std::vector<int16_t> variableCycle(const Workspace& ws, int16_t slot) {
  return firstCycle(variableGraph(ws), slot);
}

std::vector<int16_t> functionCycle(const Workspace& ws, int16_t slot) { return firstCycle(callGraph(ws), slot); }

std::vector<std::string> variableDependencies(const Workspace& ws, int16_t slot) {
  auto variableName = [&ws](int16_t at) { return ws.variables[at].name; };
  const Variable& variable = ws.variables[slot];
  std::vector<std::string> lines{"Variable " + variable.name.str() +
                                 (variable.known ? " = " + fullPrecisionText(variable.value) : ": unknown")};
  lines.push_back("Defined by:");
  size_t before = lines.size();
  size_t width = labelWidth(ws, false);
  for (int at = 0; at <= ws.lastFormula; ++at) {
    const Formula& formula = ws.formulas[at];
    // Unlike variableGraph, this accepts varRefs 0, so every formula that sets the variable is
    // listed, whether or not it reads others.
    if (formula.inUse && formula.varRefs >= 0 && formula.dependentVar == slot)
      lines.push_back(formulaLine(ws, at, width));
  }
  if (lines.size() == before) lines.push_back("  none");
  listEntries(lines, "Read by:", ws, [slot](const std::vector<Token>& tokens) {
    return reads(tokens, kind::variable, slot);
  }, false);
  lines.push_back("Changes with it: " + joined(variablesChangingWith(ws, slot), variableName, ", "));
  addCycle(lines, variableCycle(ws, slot), variableName);
  return lines;
}

std::vector<std::string> formulaDependencies(const Workspace& ws, int16_t index) {
  const Formula& formula = ws.formulas[index];
  auto variableName = [&ws](int16_t at) { return ws.variables[at].name; };
  auto functionName = [&ws](int16_t at) { return ws.functions[at].name; };
  std::vector<std::string> lines{"Formula " + std::to_string(index + 1) + ": " + formula.sourceText.str()};
  lines.push_back("Reads: " + joined(named(formula.tokens, kind::variable), variableName, ", "));
  lines.push_back("Calls: " + joined(named(formula.tokens, kind::call), functionName, ", "));
  // A formula that defines no variable has no readers to look for, so its screen ends after
  // "Calls:".
  if (formula.varRefs < 0 || !isSlot(formula.dependentVar)) return lines;
  int16_t defined = formula.dependentVar;
  lines.push_back("Defines: " + ws.variables[defined].name.str());
  listEntries(lines, "Read by:", ws, [defined](const std::vector<Token>& tokens) {
    return reads(tokens, kind::variable, defined);
  }, false);
  // With varRefs 0 this formula adds no edge to the graph, so no cycle can run through it and none
  // is looked for.
  if (formula.varRefs > 0) addCycle(lines, variableCycle(ws, defined), variableName);
  return lines;
}

std::vector<std::string> functionDependencies(const Workspace& ws, int16_t slot) {
  auto functionName = [&ws](int16_t at) { return ws.functions[at].name; };
  std::vector<std::string> lines{"Function " + std::to_string(slot + 1) + ": " + ws.functions[slot].sourceText};
  lines.push_back("Calls: " + joined(named(ws.functions[slot].body, kind::call), functionName, ", "));
  // A function that calls itself appears in its own "Called by:" list, and its cycle line names it
  // twice, as f -> f.
  listEntries(lines, "Called by:", ws, [slot](const std::vector<Token>& tokens) {
    return reads(tokens, kind::call, slot);
  }, true);
  addCycle(lines, functionCycle(ws, slot), functionName);
  return lines;
}

}  // namespace calcorra
