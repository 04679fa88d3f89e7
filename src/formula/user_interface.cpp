/*
 * Counts and forwards messages to the interface's own display method, and builds the bracketed
 * prefix for message lines.
 */
#include "formula/user_interface.h"

#include <cstdio>

#include "formula/workspace.h"

namespace calcorra {

int16_t showMessage(UserInterface& ui, const Workspace& ws, const MessageText& message, MessageKind kind) {
  ++ui.messagesShown_;
  return ui.showMessage(messageEntry(message.id).number, int16_t(ws.currentFormula + 1), message.text, kind);
}

std::string messageLine(int16_t number, int16_t formulaNumber, std::string_view text) {
  char prefix[32];
  // The widths pad but never cut: 7 and 2 give "[007:02] ", and any two int16_t values fit the
  // buffer.
  std::snprintf(prefix, sizeof prefix, "[%03d:%02d] ", number, formulaNumber);
  return std::string(prefix) + std::string(text);
}

}  // namespace calcorra
