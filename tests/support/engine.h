// Running lines through the formula engine the way the main loop does.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "eval/evaluation.h"
#include "eval/recalculation.h"
#include "formula/definitions.h"
#include "formula/settings.h"
#include "formula/workspace.h"
#include "session/line_handling.h"
#include "session/shell_state.h"
#include "support/recording_ui.h"

namespace calcorra::testing {

inline constexpr int64_t kTestBudget = 4 * 1024 * 1024;

// A fresh workspace, settings, main-loop state and recording UI.
struct Engine {
  Workspace ws{kTestBudget};
  Settings settings;
  ShellState shell;
  RecordingUi ui;

  // One line typed and ended with Enter, as the program handles it.
  void enter(std::string_view line) { enterLine(ws, settings, ui, shell, line); }

  // Evaluates "expression" as a new formula and returns what is left, as
  // describeTokens writes it; the formula stays in the table.
  std::string reduce(std::string_view expression) {
    ws.stepStatus = StepStatus::ready;
    defineLine(ws, ui, expression);
    if (ws.stepStatus != StepStatus::ready) return "<refused>";
    evaluateFormula(ws, settings, ui, ws.lastFormula);
    return remainder();
  }

  // The tokens left in the TokenBuffer: numbers by %.15g, variables and
  // functions by name, errors as "!", others as their kind; separated by
  // blanks.
  std::string remainder() const {
    std::string text;
    for (int i = 0; i < ws.remainingTokens; ++i) {
      const Token& token = ws.tokenBuffer[i];
      if (!text.empty()) text += ' ';
      char number[40];
      switch (token.kind) {
        case 'n':
          std::snprintf(number, sizeof number, "%.15g", token.number());
          text += number;
          break;
        case 'v': text += ws.variables[token.index()].name; break;
        case 'e': text += '!'; break;
        case 'f':
          text += token.index() >= 0 ? ws.functions[token.index()].name.str() : "internal";
          break;
        default: text += token.kind;
      }
    }
    return text;
  }
};

}  // namespace calcorra::testing
