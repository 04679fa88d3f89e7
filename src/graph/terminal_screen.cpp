/*
 * Takes over the terminal for the life of one object: the constructor saves the settings, switches
 * to raw input and the alternate screen, and the destructor undoes this. Keys and terminal replies
 * come through one byte reader with a time limit, whose negative results tell a time-out from the
 * end of input; the key decoder builds on it to turn byte sequences into single key codes.
 */
#include "graph/terminal_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "io/termination.h"

namespace calcorra {

namespace {

constexpr int kSequenceWaitMs = 30;   // for the rest of an escape sequence
constexpr int kAttributesWaitMs = 300;  // for the device attributes reply
constexpr int kTimedOut = -1;
constexpr int kEndOfInput = -2;

// One byte from "fd" within "timeoutMs", or kTimedOut, or kEndOfInput.
int readByte(int fd, int timeoutMs) {
  pollfd poll_fd{fd, POLLIN, 0};
  int ready = poll(&poll_fd, 1, timeoutMs);
  // A signal counts as a time-out, so the caller gets control back and its next readKey can act on
  // a termination request.
  if (ready == 0 || (ready < 0 && errno == EINTR)) return kTimedOut;
  if (ready < 0) return kEndOfInput;
  unsigned char byte = 0;
  ssize_t got = read(fd, &byte, 1);
  if (got == 1) return byte;
  return (got < 0 && errno == EINTR) ? kTimedOut : kEndOfInput;
}

// The key of an escape sequence whose ESC was read: Esc alone, keypad
// Enter (ESC O M) as Enter, and every other sequence, read to its end, as 0.
int16_t escapeKey(int fd) {
  int next = readByte(fd, kSequenceWaitMs);
  // Nothing following within the wait means the Esc key itself was pressed.
  if (next < 0) return 27;
  if (next == 'O') return readByte(fd, kSequenceWaitMs) == 'M' ? 13 : 0;
  if (next != '[') return 0;
  for (int length = 0; length < 32; ++length) {
    int byte = readByte(fd, kSequenceWaitMs);
    // A byte from 0x40 to 0x7E ends the sequence: in ESC [ 3 ~ the "3" (0x33) is passed over and
    // "~" (0x7E) stops the loop.
    if (byte < 0 || (byte >= 0x40 && byte <= 0x7E)) break;
  }
  return 0;
}

}  // namespace

TerminalScreen::TerminalScreen(bool rawKeys) {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    in_ = out_ = fd;
    ownsDescriptor_ = true;
  }
  if (rawKeys && tcgetattr(in_, &saved_) == 0) {
    termios raw = saved_;
    raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
    // Without ISIG, Ctrl-C arrives as character 3 instead of raising a signal.
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // raw_ records success, so the destructor restores saved_ only when it was filled and
    // replaced.
    raw_ = tcsetattr(in_, TCSANOW, &raw) == 0;
  }
  write("\x1b[?1049h\x1b[?25l\x1b[2J");
}

TerminalScreen::~TerminalScreen() {
  write("\x1b[?25h\x1b[?1049l");
  if (raw_) tcsetattr(in_, TCSANOW, &saved_);
  if (ownsDescriptor_) close(in_);
}

void TerminalScreen::write(std::string_view bytes) const {
  while (!bytes.empty()) {
    ssize_t written = ::write(out_, bytes.data(), bytes.size());
    // An interrupted write is repeated; a partial one continues with the bytes left.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(size_t(written));
  }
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
  // In line mode the reply would be held back until a newline.
  if (!raw_) return false;
  write("\x1b[c");
  std::string reply;
  while (reply.size() < 64) {
    int byte = readByte(in_, kAttributesWaitMs);
    if (byte < 0) break;
    reply += char(byte);
    // A "c" typed before the reply does not end it, since "[?" must have come first.
    if (byte == 'c' && reply.find("[?") != std::string::npos) break;
  }
  return deviceAttributesListSixel(reply);
}

std::optional<int16_t> TerminalScreen::readKey(int timeoutMs) const {
  endIfTerminationRequested();
  int byte = readByte(in_, timeoutMs);
  if (byte == kTimedOut) return std::nullopt;
  if (byte == kEndOfInput || byte == '\r' || byte == '\n') return int16_t{13};
  if (byte == 27) return escapeKey(in_);
  if (byte >= 0xC0) {  // the rest of a multi-byte character
    // The lead byte gives the count: 0xE2 is followed by two more bytes, which are read here so
    // that they don't appear as keys of their own.
    int continuation = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    for (int i = 0; i < continuation; ++i) readByte(in_, kSequenceWaitMs);
    return int16_t{0};
  }
  return static_cast<int16_t>(byte);
}

}  // namespace calcorra
