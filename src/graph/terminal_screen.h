// The terminal while a graph is shown on it: the alternate screen with the
// cursor hidden and, when keys are read from it, raw input.  Everything is
// given back when the TerminalScreen ends, whichever way the graph is left.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "graph/terminal_images.h"

namespace calcorra {

class TerminalScreen {
 public:
  // Opens the controlling terminal (standard input and output without one)
  // and enters the alternate screen; with "rawKeys" its input is made raw.
  explicit TerminalScreen(bool rawKeys);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void write(std::string_view bytes) const;
  TerminalGeometry geometry() const;
  // Asks for the primary device attributes and waits briefly for the reply;
  // true when it lists sixel graphics.  Needs raw keys.
  bool answersSixel() const;
  // Waits up to "timeoutMs" for a key: characters as themselves, Enter
  // (CR, LF or keypad Enter) as 13, any escape sequence or multi-byte
  // character as one key 0; Enter at the end of input.  None on time-out
  // (or a signal).  A caught SIGHUP or SIGTERM ends the program from here.
  std::optional<int16_t> readKey(int timeoutMs) const;

 private:
  int in_ = 0;
  int out_ = 1;
  bool ownsDescriptor_ = false;
  bool raw_ = false;
  termios saved_{};
};

}  // namespace calcorra
