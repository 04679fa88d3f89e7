/*
 * Turns a line and a cursor into what may be typed next: the texts a name may become, or the usage
 * of the call around the cursor. Both start by clamping the cursor into the line and use the same
 * backward scan to find where a name begins. Candidates are gathered without regard to what is
 * typed, then filtered, sorted and stripped of repeats. Nothing is kept between calls, and the
 * workspace is only read.
 */
#include "shell/completion.h"

#include <algorithm>

#include "colon/colon_words.h"
#include "formula/vocabulary.h"
#include "formula/workspace.h"
#include "session/commands.h"

namespace calcorra {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where the name that ends at "end" begins: its run of name characters,
// without the digits that would begin it (those are a number's).
size_t nameStart(std::string_view line, size_t end) {
  // For "2*x12" the run is "x12" and stays whole; for "3ab" the digit is skipped and "ab" is left;
  // for "12" nothing is left, so start equals end.
  size_t start = end;
  while (start > 0 && isNameCharacter(line[start - 1])) --start;
  while (start < end && isDigit(line[start])) ++start;
  return start;
}

void addColonWords(std::vector<std::string>& texts) {
  std::string list = colonWordList();
  for (size_t from = 0; from < list.size();) {
    // The last word has no blank after it, so the list's size stands in for npos and the step past
    // it ends the loop.
    size_t blank = std::min(list.find(' ', from), list.size());
    texts.push_back(':' + list.substr(from, blank - from));
    from = blank + 1;
  }
}

void addNames(const Workspace& ws, bool firstWord, std::vector<std::string>& texts) {
  for (const Variable& variable : ws.variables)
    if (!variable.name.empty()) texts.push_back(variable.name.str());
  for (const CustomFunction& function : ws.functions)
    if (!function.name.empty()) texts.push_back(function.name.str() + '(');
  for (const InternalFunction& function : kInternalFunctions) texts.push_back(std::string(function.name) + '(');
  if (firstWord)
    for (std::string_view word : commandWords()) texts.emplace_back(word);
}

// The custom function's name and parameters, "f(a, b)".
std::string functionHead(const CustomFunction& function) {
  std::string head = function.name.str() + '(';
  // The second bound keeps the index inside the name table whatever the count says.
  for (int k = 0; k < function.parameterCount && k < kMaxParameters; ++k)
    head += (k > 0 ? ", " : "") + function.parameterNames[size_t(k)];
  return head + ')';
}

// The position of the innermost "(" before "end" that no ")" closes.
std::optional<size_t> openBracketBefore(std::string_view line, size_t end) {
  // Counts the ")" still waiting for their "(". In "f(g(1),x" the inner pair cancels out, and the
  // "(" at 1 is returned.
  int depth = 0;
  for (size_t at = end; at > 0; --at) {
    char c = line[at - 1];
    if (c == ')') ++depth;
    if (c == '(' && depth-- == 0) return at - 1;
  }
  return std::nullopt;
}

}  // namespace

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

Completion completionsAt(const Workspace& ws, std::string_view line, int16_t cursor) {
  // A negative cursor must become 0 before the cast, which would otherwise make it a huge
  // position.
  size_t end = std::min(size_t(std::max<int16_t>(cursor, 0)), line.size());
  size_t start = nameStart(line, end);
  bool colonWord = start == 1 && line[0] == ':';
  // The colon texts carry their ":", so the word has to start at 0 for the prefix test to match.
  Completion completion{int16_t(colonWord ? 0 : start), {}};
  if (colonWord) {
    addColonWords(completion.texts);
  } else if (start < end) {
    addNames(ws, start == 0, completion.texts);
  }
  std::string_view typed = line.substr(size_t(completion.wordStart), end - size_t(completion.wordStart));
  std::erase_if(completion.texts, [typed](const std::string& text) { return !text.starts_with(typed); });
  // unique drops only neighbours, hence the sort first; a custom function named like an internal
  // one gives the same text twice.
  std::sort(completion.texts.begin(), completion.texts.end());
  completion.texts.erase(std::unique(completion.texts.begin(), completion.texts.end()), completion.texts.end());
  return completion;
}

std::string commonBeginning(const std::vector<std::string>& texts) {
  if (texts.empty()) return "";
  std::string common = texts.front();
  // Each text can only shorten the beginning: "rate(" then "ratio(" leaves "rat".
  for (const std::string& text : texts)
    common.resize(size_t(std::mismatch(common.begin(), common.end(), text.begin(), text.end()).first - common.begin()));
  return common;
}

std::string callUsageAt(const Workspace& ws, std::string_view line, int16_t cursor) {
  size_t end = std::min(size_t(std::max<int16_t>(cursor, 0)), line.size());
  std::optional<size_t> bracket = openBracketBefore(line, end);
  if (!bracket) return "";
  // Empty for a bracket that merely groups, as in "2*(a".
  std::string_view name = line.substr(0, *bracket).substr(nameStart(line, *bracket));
  if (name.empty()) return "";
  // An internal function is looked up first, so it hides a custom one of the same name.
  if (std::optional<int> position = lookupInternalFunction(name))
    return std::string(name) + std::string(kInternalFunctions[size_t(*position)].usage);
  if (std::optional<int16_t> slot = findFunction(ws, name)) return functionHead(ws.functions[size_t(*slot)]);
  return "";
}

}  // namespace calcorra
