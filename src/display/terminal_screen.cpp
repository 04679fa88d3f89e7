#include "display/terminal_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "io/termination.h"
#include "screen/terminal_guard.h"

namespace calcorra {

namespace {

constexpr int kSequenceWaitMs = 30;   // for the rest of an escape sequence
constexpr int kAttributesWaitMs = 300;  // for the device attributes reply
constexpr int kTimedOut = -1;
constexpr int kEndOfInput = -2;
constexpr int16_t kSuspendKey = 26;  // Ctrl+Z

// One byte from "fd" within "timeoutMs", or kTimedOut, or kEndOfInput.
int readByte(int fd, int timeoutMs) {
  pollfd poll_fd{fd, POLLIN, 0};
  int ready = poll(&poll_fd, 1, timeoutMs);
  if (ready == 0 || (ready < 0 && errno == EINTR)) return kTimedOut;
  if (ready < 0) return kEndOfInput;
  unsigned char byte = 0;
  ssize_t got = read(fd, &byte, 1);
  if (got == 1) return byte;
  return (got < 0 && errno == EINTR) ? kTimedOut : kEndOfInput;
}

}  // namespace

TerminalScreen::TerminalScreen(bool rawKeys) {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    in_ = out_ = fd;
    ownsDescriptor_ = true;
  }
  raw_ = holdGraphTerminal(in_, out_, rawKeys);
}

TerminalScreen::~TerminalScreen() {
  releaseGraphTerminal();
  if (ownsDescriptor_) close(in_);
}

void TerminalScreen::showPicture(std::string_view bytes) {
  picture_.clear();
  write(bytes);
}

void TerminalScreen::write(std::string_view bytes) {
  picture_ += bytes;
  writeAll(out_, bytes);
}

TerminalGeometry TerminalScreen::geometry() const {
  winsize size{};
  TerminalGeometry geometry;
  if (ioctl(out_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return geometry;
  geometry.columns = size.ws_col;
  geometry.rows = size.ws_row;
  geometry.pixelWidth = size.ws_xpixel;
  geometry.pixelHeight = size.ws_ypixel;
  return geometry;
}

bool TerminalScreen::answersSixel() const {
  if (!raw_) return false;
  writeAll(out_, "\x1b[c");
  std::string reply;
  while (reply.size() < 64) {
    int byte = readByte(in_, kAttributesWaitMs);
    if (byte < 0) break;
    reply += char(byte);
    if (byte == 'c' && reply.find("[?") != std::string::npos) break;
  }
  return deviceAttributesListSixel(reply);
}

std::optional<int16_t> TerminalScreen::readKey(int timeoutMs) {
  endIfTerminationRequested();
  // The end of input is a carriage return: Enter.  Once a wait has run
  // out, nothing more is coming: the key's later reads do not wait again,
  // so that Esc alone is waited for once.
  bool ranOut = false;
  ByteSource bytes = [this, &ranOut](int waitMs) -> std::optional<uint8_t> {
    int byte = readByte(in_, ranOut ? 0 : waitMs);
    ranOut = ranOut || byte == kTimedOut;
    if (byte == kTimedOut) return std::nullopt;
    return byte == kEndOfInput ? uint8_t('\r') : uint8_t(byte);
  };
  std::optional<int16_t> key = readKeyFromBytes(keys_, bytes, timeoutMs, kSequenceWaitMs);
  if (key == kSuspendKey) {
    std::raise(SIGTSTP);  // the terminal guard stops the program
    key.reset();
  }
  if (graphTakenAgain()) writeAll(out_, picture_);
  return key;
}

}  // namespace calcorra
