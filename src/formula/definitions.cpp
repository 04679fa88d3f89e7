#include "formula/definitions.h"

#include <optional>
#include <string>

#include "formula/tokenizer.h"
#include "formula/user_interface.h"
#include "formula/vocabulary.h"
#include "formula/workspace.h"

namespace calcorra {

namespace {

// One line in the TokenBuffer while the definitions step works on it.
struct Line {
  std::string_view text;
  Token* tokens;
  int16_t count;
  int16_t equalSign;                   // position of the last "=", or -1
  std::optional<int16_t> replaceSlot;  // a function confirmed for replacement
};

bool isKind(const Line& line, int position, char tokenKind) {
  return position >= 0 && position < line.count && line.tokens[position].kind == tokenKind;
}

// A line whose first token names a function and whose "=" stands at 3 or later.
bool definesFunction(const Line& line) { return line.equalSign >= 3; }

int16_t lastEqualSign(const Line& line) {
  for (int16_t position = int16_t(line.count - 1); position >= 0; --position)
    if (line.tokens[position].kind == '=') return position;
  return -1;
}

// Resolves the call at "position" (a "v" token before "("); false when the
// step ends here (message shown or replacement declined).
bool resolveCall(Workspace& ws, UserInterface& ui, Line& line, int16_t position) {
  Token& token = line.tokens[position];
  // The name stays in the payload until setIndex below overwrites it.
  std::string_view name = token.name();
  bool definitionName = position == 0 && definesFunction(line);
  token.kind = kind::call;
  if (std::optional<int16_t> slot = findFunction(ws, name)) {
    if (definitionName) {
      int16_t answer = askQuestion(ui, ws, MessageId::replaceFunction, std::string(name));
      if (answer != 'y') {
        ws.stepStatus = StepStatus::failed;
        return false;
      }
      line.replaceSlot = *slot;
    }
    token.setIndex(*slot);
  } else if (std::optional<int> position = lookupInternalFunction(name)) {
    token.setIndex(int16_t(-(*position + 1)));
  } else if (!definitionName) {
    showMessage(ui, ws, MessageId::functionNotFound, std::string(name));
    ws.stepStatus = StepStatus::failed;
    return false;
  }
  // Otherwise the line defines a new function, stored under "name".
  return true;
}

// Turns every name followed by "(" and something more into a resolved call.
bool resolveCalls(Workspace& ws, UserInterface& ui, Line& line) {
  for (int16_t position = 0; position + 2 < line.count; ++position)
    if (isKind(line, position, kind::variable) && isKind(line, position + 1, '('))
      if (!resolveCall(ws, ui, line, position)) return false;
  return true;
}

// ---- formulas ----

// Resolves every variable name of the line to its slot, creating variables
// on first mention; returns the number of references, or none when the
// variable table is full (message shown, stepStatus outOfResources).
std::optional<int16_t> resolveVariables(Workspace& ws, UserInterface& ui, Line& line) {
  int16_t references = 0;
  for (int16_t position = 0; position < line.count; ++position) {
    Token& token = line.tokens[position];
    if (token.kind != kind::variable) continue;
    ++references;
    std::optional<int16_t> slot = findVariable(ws, token.name());
    if (!slot) slot = createVariable(ws, token.name());
    if (!slot) {
      showMessage(ui, ws, MessageId::tooManyVariables);
      ws.stepStatus = StepStatus::outOfResources;
      return std::nullopt;
    }
    token.setIndex(*slot);
  }
  return references;
}

void defineFormula(Workspace& ws, UserInterface& ui, Line& line) {
  if (ws.lastFormula + 1 >= kTableSlots) {
    showMessage(ui, ws, MessageId::tooManyFormulas);
    ws.stepStatus = StepStatus::failed;
    return;
  }
  Formula& formula = ws.formulas[++ws.lastFormula];
  formula.inUse = 1;
  std::optional<int16_t> references = resolveVariables(ws, ui, line);
  if (!references) return;
  if (line.equalSign == 1 && isKind(line, 0, kind::variable)) {
    formula.dependentVar = line.tokens[0].index();
    formula.varRefs = int16_t(*references - 1);
  } else {
    formula.dependentVar = -1;
    formula.varRefs = *references > 0 ? kOpenFormula : kConstantFormula;
  }
  int16_t first = int16_t(line.equalSign + 1);
  if (!takeText(ws, formula.sourceText, line.text) ||
      !takeTokens(ws, formula.tokens, line.tokens + first, line.count - first)) {
    showMessage(ui, ws, MessageId::noMemoryForFormula);
    ws.stepStatus = StepStatus::outOfResources;
  }
}

// ---- custom functions ----

struct ParameterList {
  std::array<std::string, kMaxParameters> names;
  int count = 0;
  int16_t end = 0;  // position where the list stopped
};

// Reads the parameter names from position 2 on.
ParameterList readParameters(const Line& line) {
  ParameterList list;
  int16_t position = 2;
  while (isKind(line, position, kind::variable)) {
    if (list.count < kMaxParameters) list.names[list.count] = line.tokens[position].name();
    ++list.count;
    ++position;
    if (!isKind(line, position, ',')) break;
    ++position;
  }
  list.end = position;
  return list;
}

// Turns every name after the parameter list into a parameter reference;
// false (message 240 shown) for a name that is no parameter.
bool resolveParameters(Workspace& ws, UserInterface& ui, Line& line, const ParameterList& list) {
  for (int16_t position = list.end; position < line.count; ++position) {
    Token& token = line.tokens[position];
    if (token.kind != kind::variable) continue;
    int number = 0;
    while (number < list.count && list.names[number] != token.name()) ++number;
    if (number == list.count) {
      std::string name(token.name());
      showMessage(ui, ws, MessageId::parameterNotDeclared, name);
      ws.stepStatus = StepStatus::failed;
      return false;
    }
    token = Token::makeIndexed(kind::parameter, int16_t(number));
  }
  return true;
}

// Stores the definition in "slot"; false when the budget cannot hold it,
// with the slot as it was.
bool storeFunction(Workspace& ws, Line& line, const ParameterList& list, int16_t slot,
                   const std::string& name) {
  TokenArray body;
  std::string source;
  int16_t first = int16_t(line.equalSign + 1);
  if (!takeTokens(ws, body, line.tokens + first, line.count - first)) return false;
  if (!takeText(ws, source, line.text)) {
    releaseTokens(ws, body);
    return false;
  }
  CustomFunction& function = ws.functions[slot];
  if (function.name.empty()) ++ws.functionCount;
  releaseFunction(ws, function);
  function.body = std::move(body);
  function.sourceText = std::move(source);
  function.name = name;
  function.parameterCount = int16_t(list.count);
  function.parameterNames = list.names;
  return true;
}

void defineFunction(Workspace& ws, UserInterface& ui, Line& line, const std::string& name) {
  ws.functionsChanged = true;
  std::optional<int16_t> slot = line.replaceSlot ? line.replaceSlot : freeFunctionSlot(ws);
  if (!slot) {
    showMessage(ui, ws, MessageId::tooManyFunctions);
    ws.stepStatus = StepStatus::failed;
    return;
  }
  // A name that is also an internal function's was resolved as that call:
  // such a definition would have no consistent meaning, so it is refused.
  if (!line.replaceSlot && lookupInternalFunction(name)) {
    showMessage(ui, ws, MessageId::internalFunctionName, name);
    ws.stepStatus = StepStatus::failed;
    return;
  }
  ParameterList list = readParameters(line);
  bool listEnds = isKind(line, list.end, ')') || isKind(line, list.end + 1, '=');
  if (list.count > kMaxParameters || !listEnds) {
    showMessage(ui, ws, MessageId::functionFormat);
    ws.stepStatus = StepStatus::failed;
    return;
  }
  if (!resolveParameters(ws, ui, line, list)) return;
  if (!storeFunction(ws, line, list, *slot, name)) {
    showMessage(ui, ws, MessageId::noMemoryForFunction);
    ws.stepStatus = StepStatus::failed;
    return;
  }
  ws.stepStatus = StepStatus::functionDefined;
}

}  // namespace

void defineLine(Workspace& ws, UserInterface& ui, std::string_view text) {
  std::optional<int16_t> count = tokenize(ws, ui, text);
  if (!count) return;
  Line line{text, ws.tokenBuffer.data(), *count, -1, std::nullopt};
  line.equalSign = lastEqualSign(line);
  std::string firstName(isKind(line, 0, kind::variable) ? line.tokens[0].name() : "");
  if (!resolveCalls(ws, ui, line)) return;
  if (line.equalSign == -1 || line.equalSign == 1) {
    defineFormula(ws, ui, line);
  } else if (isKind(line, 0, kind::call) && definesFunction(line)) {
    defineFunction(ws, ui, line, firstName);
  } else {
    showMessage(ui, ws, MessageId::equalSignPlacement);
    ws.stepStatus = StepStatus::failed;
  }
}

bool resolveExpressionCalls(Workspace& ws, UserInterface& ui, Token* tokens, int16_t count) {
  Line line{{}, tokens, count, -1, std::nullopt};
  return resolveCalls(ws, ui, line);
}

}  // namespace calcorra
