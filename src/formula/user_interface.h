// The seam between Calcorra's logic and its user.
//
// Messages and keys go through one UserInterface passed in by the caller:
// the full-screen program shows messages on its message line, batch mode
// writes them to standard error and takes prompt answers from its input,
// and tests record them and answer from a script.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/keys.h"
#include "base/messages.h"
#include "formula/workspace.h"

namespace calcorra {

struct SolveTrace;

// Whether the key that dismisses a message is an answer the caller acts on;
// a status stays shown while work waits on something outside the program,
// and no key dismisses it (showMessage returns at once, with Enter).
enum class MessageKind { notice, prompt, status };

class UserInterface;

// Shows "message" for the formula being worked on; returns the key that
// dismisses it.  The one way a message reaches the user, so that each is
// counted (UserInterface::messagesShown).
int16_t showMessage(UserInterface& ui, const Workspace& ws, const MessageText& message,
                    MessageKind kind = MessageKind::notice);

// Messages, keys and the pacing of long work; what the words show beyond
// the message line is the shell's (colon/screen_effects.h).
class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Waits for one key.
  virtual int16_t readKey() = 0;
  // A key typed and not yet read, without waiting for one; none when there
  // is none, and always without a keyboard.
  virtual std::optional<int16_t> pollKey() { return std::nullopt; }

  // Long work (a recalculation) asks before each step, "done" of "total",
  // and stops at false, which holds until workEnded ends the work.  The
  // screen shows long work's progress and stops it on Esc or Ctrl-C.
  virtual bool workGoesOn(int /*done*/, int /*total*/) { return true; }
  virtual void workEnded() {}

  // Where each solve leaves its trace (eval/solve_trace.h), for :why;
  // null, to trace nothing.
  virtual SolveTrace* solveTrace() { return nullptr; }

  // The messages shown through this interface so far: a step tells whether
  // it showed one by the count before and after it.
  uint64_t messagesShown() const { return messagesShown_; }

 private:
  friend int16_t showMessage(UserInterface& ui, const Workspace& ws, const MessageText& message, MessageKind kind);

  // Shows message "number" (already formatted "text") for the formula
  // numbered "formulaNumber" (currentFormula + 1) and returns the key that
  // dismisses it.
  virtual int16_t showMessage(int16_t number, int16_t formulaNumber, std::string_view text, MessageKind kind) = 0;

  uint64_t messagesShown_ = 0;
};

// Shows nothing and answers with Enter: for work done on a scratch copy,
// or done once more, whose messages would only repeat or mislead.
class SilentUserInterface : public UserInterface {
 public:
  int16_t readKey() override { return key::enter; }

 private:
  int16_t showMessage(int16_t, int16_t, std::string_view, MessageKind) override { return key::enter; }
};

// Shows "message" with its format applied to "args"; returns the
// dismissing key.
template <typename... Args>
int16_t showMessage(UserInterface& ui, const Workspace& ws, MessageFor<std::type_identity_t<Args>...> message,
                    const Args&... args) {
  return showMessage(ui, ws, formatMessage<Args...>(message, args...));
}

// The same for a question whose key is the answer.
template <typename... Args>
int16_t askQuestion(UserInterface& ui, const Workspace& ws, MessageFor<std::type_identity_t<Args>...> message,
                    const Args&... args) {
  return showMessage(ui, ws, formatMessage<Args...>(message, args...), MessageKind::prompt);
}

inline int16_t showMessage(UserInterface& ui, const Workspace& ws, const MessageText& message, MessageKind kind) {
  ++ui.messagesShown_;
  return ui.showMessage(messageEntry(message.id).number, int16_t(ws.currentFormula + 1), message.text, kind);
}

}  // namespace calcorra
