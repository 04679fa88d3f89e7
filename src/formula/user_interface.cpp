#include "formula/user_interface.h"

#include <cstdarg>
#include <cstdio>

#include "formula/workspace.h"

namespace calcorra {

// Formats the message and shows it for the formula being worked on.
static int16_t show(UserInterface& ui, const Workspace& ws, int16_t number, MessageKind kind,
                    const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  return ui.showMessage(number, int16_t(ws.currentFormula + 1), text, kind);
}

int16_t showMessage(UserInterface& ui, const Workspace& ws, const MessageText& message, MessageKind kind) {
  return ui.showMessage(messageEntry(message.id).number, int16_t(ws.currentFormula + 1), message.text, kind);
}

int16_t showMessage(UserInterface& ui, const Workspace& ws, int16_t number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int16_t key = show(ui, ws, number, MessageKind::notice, format, args);
  va_end(args);
  return key;
}

int16_t askQuestion(UserInterface& ui, const Workspace& ws, int16_t number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int16_t key = show(ui, ws, number, MessageKind::prompt, format, args);
  va_end(args);
  return key;
}

std::string messageLine(int16_t number, int16_t formulaNumber, std::string_view text) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "[%03d:%02d] ", number, formulaNumber);
  return std::string(prefix) + std::string(text);
}

}  // namespace calcorra
