// The terminal while a graph is shown on it: the alternate screen with the
// cursor hidden and, when keys are read from it, raw input, both held
// through the terminal guard.  Everything is given back when the
// TerminalScreen ends, whichever way the graph is left, and while the
// program is stopped for the shell; when it goes on, the picture last
// shown is written again, with what was written over it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "display/terminal_images.h"
#include "screen/key_translation.h"

namespace calcorra {

class TerminalScreen {
 public:
  // Opens the controlling terminal (standard input and output without one)
  // and enters the alternate screen; with "rawKeys" its input is made raw.
  explicit TerminalScreen(bool rawKeys);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Writes "bytes", a whole screen, and keeps them as the picture ...
  void showPicture(std::string_view bytes);
  // ... or writes them over it, as part of it.
  void write(std::string_view bytes);
  TerminalGeometry geometry() const;
  // Writes "questions", which end with the device attributes question
  // that every terminal answers, and returns the replies up to its answer,
  // or what came within a short wait.  Needs raw keys.
  std::string ask(std::string_view questions) const;
  // Asks for the primary device attributes; true when they list sixel
  // graphics.
  bool answersSixel() const;
  // Waits up to "timeoutMs" for a key and returns its PC code, decoded as
  // the text screen decodes its keys; Enter at the end of input.  None on
  // time-out (or a signal).  Ctrl+Z is no key: the program stops for the
  // shell, as the text screen does, and none is returned when it goes on.
  // A caught SIGHUP or SIGTERM ends the program from here.
  std::optional<int16_t> readKey(int timeoutMs);

 private:
  int in_ = 0;
  int out_ = 1;
  bool ownsDescriptor_ = false;
  bool raw_ = false;
  ByteKeys keys_;
  std::string picture_;  // to write again after a stop
};

}  // namespace calcorra
