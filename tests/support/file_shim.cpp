// Loaded into the program with LD_PRELOAD by the file tests, to reach what
// the machine's own file systems never do:
//   CALCORRA_SHIM_NO_TMPFILE set: an open with O_TMPFILE fails with
//     EOPNOTSUPP, as on vfat, NFS or CIFS;
//   CALCORRA_SHIM_KILL_AT_FSYNC set: the first fsync kills the program, as
//     a power cut or SIGKILL right after a save wrote its bytes would.
#undef _FORTIFY_SOURCE  // open must be a plain function here
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

namespace {

using Open = int (*)(const char*, int, ...);
using OpenAt = int (*)(int, const char*, int, ...);

bool refused(int flags) {
  return (flags & O_TMPFILE) == O_TMPFILE && getenv("CALCORRA_SHIM_NO_TMPFILE") != nullptr;
}

// The mode argument, which only a file that may be made has.
mode_t modeArgument(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

int openVia(const char* name, const char* path, int flags, mode_t mode) {
  if (refused(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return reinterpret_cast<Open>(dlsym(RTLD_NEXT, name))(path, flags, mode);
}

int openAtVia(const char* name, int folder, const char* path, int flags, mode_t mode) {
  if (refused(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, name))(folder, path, flags, mode);
}

}  // namespace

#define CALCORRA_SHIM_OPEN(name)                             \
  extern "C" int name(const char* path, int flags, ...) {    \
    va_list arguments;                                       \
    va_start(arguments, flags);                              \
    mode_t mode = modeArgument(flags, arguments);            \
    va_end(arguments);                                       \
    return openVia(#name, path, flags, mode);                \
  }
#define CALCORRA_SHIM_OPENAT(name)                                     \
  extern "C" int name(int folder, const char* path, int flags, ...) {  \
    va_list arguments;                                                 \
    va_start(arguments, flags);                                        \
    mode_t mode = modeArgument(flags, arguments);                      \
    va_end(arguments);                                                 \
    return openAtVia(#name, folder, path, flags, mode);                \
  }

CALCORRA_SHIM_OPEN(open)
CALCORRA_SHIM_OPEN(open64)
CALCORRA_SHIM_OPENAT(openat)
CALCORRA_SHIM_OPENAT(openat64)

extern "C" int fsync(int fd) {
  if (getenv("CALCORRA_SHIM_KILL_AT_FSYNC") != nullptr) kill(getpid(), SIGKILL);
  return reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"))(fd);
}
