#include "formula/user_interface.h"

#include <cstdarg>
#include <cstdio>

#include "formula/workspace.h"

namespace calcorra {

static std::string formatMessage(const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  return text;
}

int16_t showMessage(UserInterface& ui, const Workspace& ws, int16_t number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatMessage(format, args);
  va_end(args);
  return ui.showMessage(number, int16_t(ws.currentFormula + 1), text, MessageKind::notice);
}

int16_t askQuestion(UserInterface& ui, const Workspace& ws, int16_t number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatMessage(format, args);
  va_end(args);
  return ui.showMessage(number, int16_t(ws.currentFormula + 1), text, MessageKind::prompt);
}

std::string messageLine(int16_t number, int16_t formulaNumber, std::string_view text) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "[%03d:%02d] ", number, formulaNumber);
  return std::string(prefix) + std::string(text);
}

}  // namespace calcorra
