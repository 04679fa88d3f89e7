// Writing to a child process or a FIFO that may stop reading: a write that
// never blocks, and SIGPIPE ignored while it goes on, so that a reader that
// went away fails the write with EPIPE instead of ending Calcorra.
#pragma once

#include <signal.h>

#include <string_view>

namespace calcorra {

// Writes what the non-blocking "output" takes now of "rest" and drops it
// from "rest"; false when the write fails (not for a full pipe).
bool writeSome(int output, std::string_view& rest);

// SIGPIPE ignored for the life of the object, whatever the rest of the
// program does with it.
class BrokenPipesIgnored {
 public:
  BrokenPipesIgnored();
  ~BrokenPipesIgnored();
  BrokenPipesIgnored(const BrokenPipesIgnored&) = delete;
  BrokenPipesIgnored& operator=(const BrokenPipesIgnored&) = delete;

 private:
  struct sigaction kept_ {};
};

}  // namespace calcorra
