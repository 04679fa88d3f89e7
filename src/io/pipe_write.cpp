/*
 * Writes what a descriptor takes at the moment, and sets SIGPIPE aside for a scope.
 */
#include "io/pipe_write.h"

#include <unistd.h>

#include <cerrno>

namespace calcorra {

bool writeSome(int output, std::string_view& rest) {
  if (rest.empty()) return true;
  ssize_t written = write(output, rest.data(), rest.size());
  if (written > 0) rest.remove_prefix(size_t(written));
  // A full pipe or an interrupted call leaves "rest" as it was and still counts as success, so the
  // caller can try again.
  return written > 0 || (written < 0 && (errno == EAGAIN || errno == EINTR));
}

BrokenPipesIgnored::BrokenPipesIgnored() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &kept_);
}

BrokenPipesIgnored::~BrokenPipesIgnored() { sigaction(SIGPIPE, &kept_, nullptr); }

}  // namespace calcorra
