#include "display/terminal_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include "io/termination.h"
#include "screen/terminal_guard.h"

namespace calcorra {

namespace {

constexpr int kSequenceWaitMs = 30;   // for the rest of an escape sequence
constexpr int kAttributesWaitMs = 300;  // for the replies up to the device attributes
constexpr size_t kMaxAnswerBytes = 256;
constexpr int kTimedOut = -1;
constexpr int kEndOfInput = -2;
constexpr int16_t kSuspendKey = 26;  // Ctrl+Z

// One byte from "fd" within "timeoutMs", or kTimedOut, or kEndOfInput.
int readByte(int fd, int timeoutMs) {
  pollfd poll_fd{fd, POLLIN, 0};
  int ready = poll(&poll_fd, 1, timeoutMs);
  // A signal counts as a time-out, so control returns and the next readKey can act on a
  // termination request.
  if (ready == 0 || (ready < 0 && errno == EINTR)) return kTimedOut;
  if (ready < 0) return kEndOfInput;
  unsigned char byte = 0;
  ssize_t got = read(fd, &byte, 1);
  if (got == 1) return byte;
  return (got < 0 && errno == EINTR) ? kTimedOut : kEndOfInput;
}

// Whether "replies" holds the end of a device attributes reply, "ESC [ ? ... c".
bool endsDeviceAttributes(std::string_view replies) {
  size_t start = replies.find("\x1b[?");
  return start != std::string_view::npos && replies.find('c', start) != std::string_view::npos;
}

}  // namespace

TerminalScreen::TerminalScreen(bool rawKeys) {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    // One descriptor serves both directions, so it is closed once; if the open fails, 0 and 1
    // stay.
    in_ = out_ = fd;
    ownsDescriptor_ = true;
  }
  raw_ = holdGraphTerminal(in_, out_, rawKeys);
}

TerminalScreen::~TerminalScreen() {
  // The guard was given this descriptor, so it lets go before the close.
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
  // On failure or a zero size the default 80 x 24 stands, with pixel sizes 0 for unknown.
  if (ioctl(out_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return geometry;
  geometry.columns = size.ws_col;
  geometry.rows = size.ws_row;
  geometry.pixelWidth = size.ws_xpixel;
  geometry.pixelHeight = size.ws_ypixel;
  return geometry;
}

std::string TerminalScreen::ask(std::string_view questions) const {
  writeAll(out_, questions);
  std::string replies;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAttributesWaitMs);
  while (replies.size() < kMaxAnswerBytes && !endsDeviceAttributes(replies)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int byte = left.count() > 0 ? readByte(in_, int(left.count())) : kTimedOut;
    if (byte < 0) break;
    replies += char(byte);
  }
  return replies;
}

bool TerminalScreen::answersSixel() const { return raw_ && deviceAttributesListSixel(ask("\x1b[c")); }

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
