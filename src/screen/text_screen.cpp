#include "screen/text_screen.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "io/termination.h"
#include "screen/cp437.h"
#include "screen/terminal_guard.h"

namespace calcorra {

struct CursesWindow {
  WINDOW* pad;
};

namespace {

constexpr int kBlocking = -1;
constexpr int kEscapeDelayMs = 25;   // Esc alone is known after this long
constexpr int kSequenceWaitMs = 25;  // the rest of a sequence comes within this
constexpr int16_t kSuspendKey = 26;  // Ctrl+Z
constexpr int16_t kEscapeKey = 27;
constexpr int kInterruptKey = 3;     // Ctrl+C

// Bracketed paste: the terminal sends pasted text between these markers.
// Curses gives the opening one as a key code of its own; the text and the
// closing marker are read byte by byte.
constexpr const char* kPasteBegin = "\033[200~";
constexpr std::string_view kPasteEnd = "\033[201~";
constexpr int kPasteBeginKey = KEY_MAX + 1;
constexpr int kPasteWaitMs = 500;  // a paste comes at once; one left open ends after this

WINDOW* cursesOf(const TextWindow& window) {
  return window.curses != nullptr ? window.curses->pad : nullptr;
}

bool terminalFits() { return LINES >= kScreenRows && COLS >= kScreenColumns; }

// ---- characters and attributes ----

cchar_t makeCell(char32_t character, attr_t attributes, short pair) {
  wchar_t text[2] = {static_cast<wchar_t>(character), L'\0'};
  cchar_t cell;
  setcchar(&cell, text, attributes, pair, nullptr);
  return cell;
}

cchar_t cp437Cell(uint8_t code) { return makeCell(cp437ToUnicode(code), A_NORMAL, 0); }

attr_t videoAttributes(const CellStyle& style) {
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.blink) attributes |= A_BLINK;
  if (style.reverse) attributes |= A_REVERSE;
  return attributes;
}

// Makes the colour pair of every attribute the screen can be asked for.
void initialiseColourPairs(ColourMode mode) {
  if (mode == ColourMode::none) return;
  for (int background = 0; background < 8; ++background)
    for (int foreground = 0; foreground < 16; ++foreground) {
      CellStyle style = cellStyle(uint8_t(background * 16 + foreground), mode);
      if (style.pair != 0) init_extended_pair(style.pair, style.foreground, style.background);
    }
}

// The code page 437 glyphs are Unicode characters: a locale whose
// characters are not UTF-8 (plain "C" or "POSIX") would blank them.
void useUnicodeCharacters() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
}

void defineExtraKeys(WINDOW* keyPad) {
  keypad(keyPad, TRUE);
  for (const ExtraKeySequence& extra : extraKeySequences())
    if (key_defined(extra.sequence) == 0) define_key(extra.sequence, extra.cursesKey);
  define_key(kPasteBegin, kPasteBeginKey);
}

// ---- the terminal ----

// A terminal that cannot move its cursor ("dumb") cannot show the screen.
bool canPlaceCursor() {
  char* move = tigetstr("cup");
  return move != nullptr && move != reinterpret_cast<char*>(-1);
}

// Puts the screen image's cursor at "row", "column", shown or hidden as
// "window" wants it.
void placeCursor(TextScreen& screen, const TextWindow& window, int row, int column) {
  wmove(cursesOf(screen.shown), row, column);
  screen.cursorShown = window.showsCursor;
}

// "text" in lines of at most "width" columns, broken between words; a
// word longer than a line is cut where the line ends.
std::vector<std::string> wrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines(1);
  for (size_t at = 0; at < text.size();) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t length = std::min({text.find(' ', at), text.size(), at + width}) - at;
    if (!lines.back().empty() && lines.back().size() + 1 + length > width) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += text.substr(at, length);
    at += length;
  }
  return lines;
}

// ---- the resting colours ----
//
// curses ends every update by setting the terminal to colour pair 0, so
// that each echoed character would cost its colours before it and a reset
// after it, many times the character itself.  So the terminal rests in the
// colours of the window where the user types: the screen image holds the
// terminal's pairs, in which those colours, when plain (no bold, blink or
// reverse), are pair 0, and pair 0's white on black takes their pair's
// number.  Windows and pads keep the pairs of their attributes; staging
// trades the two numbers.

// The terminal's pair for pair "pair" while "resting" rests as pair 0;
// trading the two numbers again gives "pair" back.
int terminalPair(int pair, int resting) { return pair == resting ? 0 : pair == 0 ? resting : pair; }

// Moves the cells of "window" from row "top" to "bottom" and column "left"
// to "right" from the pairs of resting pair "from" to those of "to"; the
// window's cursor stays.
void changeRestingPair(WINDOW* window, int top, int left, int bottom, int right, int from, int to) {
  if (from == to) return;
  int cursorRow = getcury(window), cursorColumn = getcurx(window);
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      cchar_t cell;
      wchar_t text[CCHARW_MAX + 1];
      attr_t attributes = A_NORMAL;
      short shortPair = 0;
      int pair = 0;
      if (mvwin_wch(window, row, column, &cell) == ERR ||
          getcchar(&cell, text, &attributes, &shortPair, &pair) == ERR)
        continue;
      int wanted = terminalPair(terminalPair(pair, from), to);
      if (wanted != pair) mvwchgat(window, row, column, 1, attributes, short(wanted), nullptr);
    }
  wmove(window, cursorRow, cursorColumn);
}

void changeRestingPair(WINDOW* window, int from, int to) {
  changeRestingPair(window, 0, 0, getmaxy(window) - 1, getmaxx(window) - 1, from, to);
}

// The blanks and later output of "window" plain white on black, in the
// terminal's pairs.
void usePlainPair(WINDOW* window, const TextScreen& screen) {
  short pair = short(terminalPair(0, screen.resting.pair));
  wattr_set(window, A_NORMAL, pair, nullptr);
  cchar_t blank = makeCell(U' ', A_NORMAL, pair);
  wbkgrndset(window, &blank);
}

// Makes "style" the resting colours when it is plain, else none.  Every
// cell of the screen image and of stdscr (beyond the 25 x 80 screen) is
// moved to the new pairs; curses sends again the cells whose pair changed
// colours.
void restIn(TextScreen& screen, const CellStyle& style) {
  bool plain = !style.bold && !style.blink && !style.reverse;
  CellStyle resting = plain ? style : CellStyle{};
  int from = screen.resting.pair, to = resting.pair;
  if (from == to) return;
  if (from != 0) init_extended_pair(from, screen.resting.foreground, screen.resting.background);
  if (to != 0) init_extended_pair(to, COLOR_WHITE, COLOR_BLACK);
  int foreground = to != 0 ? resting.foreground : COLOR_WHITE, background = to != 0 ? resting.background : COLOR_BLACK;
  assume_default_colors(foreground, background);  // the colours that curses resets to
  init_extended_pair(0, foreground, background);  // and pair 0's, which it keeps as short numbers
  screen.resting = resting;
  WINDOW* image = cursesOf(screen.shown);
  changeRestingPair(image, from, to);
  usePlainPair(image, screen);
  changeRestingPair(stdscr, from, to);
  usePlainPair(stdscr, screen);
  wnoutrefresh(stdscr);  // over the screen image's place too, until the next update stages the image
}

// Each line of the notice is placed on its own row: a line as wide as the
// terminal would otherwise wrap and leave a blank row behind it.  stdscr
// writes white on black (usePlainPair).
void showTooSmallNotice() {
  char text[256];
  std::snprintf(text, sizeof text,
                "Calcorra needs a terminal of at least %d columns and %d rows; this one has %d "
                "columns and %d rows. Make it %d x %d or larger to go on, or press Ctrl+C to save "
                "the workspace to %s and leave.",
                kScreenColumns, kScreenRows, COLS, LINES, kScreenColumns, kScreenRows,
                kEmergencyWorkspaceFile);
  werase(stdscr);
  std::vector<std::string> lines = wrapWords(text, size_t(std::max(COLS, 1)));
  for (int row = 0; row < int(lines.size()) && row < LINES; ++row)
    mvwaddstr(stdscr, row, 0, lines[row].c_str());
  wnoutrefresh(stdscr);
  doupdate();
}

// Shows everything again from scratch: after a resize or a suspension.
void redrawEverything(TextScreen& screen) {
  if (!terminalFits()) return showTooSmallNotice();
  werase(stdscr);
  wnoutrefresh(stdscr);
  clearok(curscr, TRUE);
  updateScreen(screen);
}

// Tells curses the terminal's size when it changed while curses was away.
void takeTerminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      is_term_resized(size.ws_row, size.ws_col))
    resizeterm(size.ws_row, size.ws_col);
}

// ---- keys ----

// After a blocking read failed with "failure" (its errno), not for a
// signal: whether the terminal is gone, that is its input ended (errno
// untouched), gave EIO, or hung up.  Any other failure (input made
// non-blocking by another program, say) waits for input, or for a signal,
// so that the read is tried again.
bool terminalGone(int failure) {
  if (failure == 0 || failure == EIO) return true;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, kBlocking) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The next byte or curses key code (wgetch), waiting at most "timeoutMs"
// (kBlocking: until one comes).  A caught SIGHUP or SIGTERM ends the
// program from the wait; so does a terminal that is gone, as a hang-up.
std::optional<int> readRawInput(TextScreen& screen, int timeoutMs) {
  WINDOW* keyPad = cursesOf(screen.keyPad);
  wtimeout(keyPad, timeoutMs);
  for (;;) {
    if (timeoutMs == kBlocking) endIfTerminationRequested();
    errno = 0;
    int input = wgetch(keyPad);
    if (input != ERR) return input;
    if (timeoutMs != kBlocking) return std::nullopt;
    if (errno != EINTR && terminalGone(errno)) std::raise(SIGHUP);
  }
}

// The next input, waiting at most "timeoutMs" for its first byte.  The
// bytes of a character are put together here rather than by wget_wch,
// which swallows every byte after one that is not UTF-8 until a key comes.
std::optional<CursesInput> readInput(TextScreen& screen, int timeoutMs) {
  if (screen.unread) return std::exchange(screen.unread, std::nullopt);
  std::optional<int> first = readRawInput(screen, timeoutMs);
  if (!first) return std::nullopt;
  if (*first > 0xFF) return CursesInput{true, *first};
  RawInputSource next = [&screen] { return readRawInput(screen, kSequenceWaitMs); };
  return utf8Input(uint8_t(*first), next, [](int input) { ungetch(input); });
}

// Ctrl+Z: the terminal goes back to the shell and the program stops, as
// the shell's job control expects; when the job goes on, everything is
// shown again.
void stopForShell(TextScreen& screen) {
  suspendTextScreen(screen);
  stopForJobControl();
  resumeTextScreen(screen);
}

bool isResize(const std::optional<CursesInput>& input) {
  return input && input->isKeyCode && input->code == KEY_RESIZE;
}

// ---- pastes ----

// The bytes of a paste after its opening marker, up to the closing one,
// read with the keypad off so that escape sequences in it stay text; at
// most kMaxPastedBytes of them are kept.  An Esc that does not begin the
// closing marker ends the paste there: it and what follows are read again
// as keys, so that a stray opening marker costs no key after it.
std::string readPastedBytes(TextScreen& screen, bool& cut) {
  WINDOW* keyPad = cursesOf(screen.keyPad);
  keypad(keyPad, FALSE);
  std::string bytes, marker;  // the closing marker's bytes so far
  while (std::optional<int> input = readRawInput(screen, kPasteWaitMs)) {
    if (*input > 0xFF) continue;
    if (!marker.empty() || *input == kEscapeKey) {
      marker += char(*input);
      if (marker == kPasteEnd) break;
      if (kPasteEnd.starts_with(marker)) continue;
      for (auto at = marker.rbegin(); at != marker.rend(); ++at) ungetch(uint8_t(*at));
      break;
    }
    if (bytes.size() < kMaxPastedBytes) bytes += char(*input);
    else cut = true;
  }
  keypad(keyPad, TRUE);
  return bytes;
}

// The key codes of pasted UTF-8 text, as typing it gives them: a line end
// (CR, LF or CR LF) is Enter; characters that no key types are dropped.
std::string pastedKeys(std::string_view bytes) {
  std::string keys;
  size_t at = 0;
  RawInputSource next = [&]() -> std::optional<int> {
    if (at == bytes.size()) return std::nullopt;
    return uint8_t(bytes[at++]);
  };
  while (at < bytes.size()) {
    CursesInput input = utf8Input(uint8_t(bytes[at++]), next, [&at](int) { --at; });
    if (input.code == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
    if (std::optional<int16_t> code = translateCharacter(input.code)) keys += char(*code);
  }
  return keys;
}

// A paste has begun: its text joins what is pasted and not yet taken.
void takePastedText(TextScreen& screen) {
  bool cut = false;
  std::string keys = pastedKeys(readPastedBytes(screen, cut));
  size_t room = kMaxPastedBytes - std::min(screen.pasted.size(), kMaxPastedBytes);
  if (keys.size() > room) {
    keys.resize(room);
    cut = true;
  }
  screen.pasted += keys;
  screen.pasteCut = screen.pasteCut || cut;
}

bool isPasteBegin(const CursesInput& input) { return input.isKeyCode && input.code == kPasteBeginKey; }

// Ctrl+C on the notice: the program ends as SIGTERM ends it, through the
// termination save (io/termination.h), so that no work is lost.
void endAsTerminated() {
  std::raise(SIGTERM);
  endIfTerminationRequested();
}

// While the terminal is smaller than the screen: the notice, Ctrl+C to
// leave, and every other input but a resize dropped.
void waitForRoom(TextScreen& screen) {
  if (terminalFits()) return;
  while (!terminalFits()) {
    showTooSmallNotice();
    for (std::optional<CursesInput> input; !isResize(input = readInput(screen, kBlocking));)
      if (input == CursesInput{false, kInterruptKey}) endAsTerminated();
  }
  redrawEverything(screen);
}

}  // namespace

// ---- TextWindow ----

TextWindow::TextWindow(TextWindow&& other) noexcept
    : curses(other.curses), rows(other.rows), columns(other.columns), top(other.top), left(other.left),
      showsCursor(other.showsCursor) {
  other.curses = nullptr;
}

TextWindow& TextWindow::operator=(TextWindow&& other) noexcept {
  if (this != &other) {
    deleteWindow(*this);
    curses = other.curses;
    rows = other.rows;
    columns = other.columns;
    top = other.top;
    left = other.left;
    showsCursor = other.showsCursor;
    other.curses = nullptr;
  }
  return *this;
}

TextWindow::~TextWindow() { deleteWindow(*this); }

TextWindow newPad(int rows, int columns) {
  TextWindow window;
  WINDOW* pad = rows > 0 && columns > 0 ? newpad(rows, columns) : nullptr;
  if (pad == nullptr) return window;
  window.curses = new CursesWindow{pad};
  window.rows = int16_t(rows);
  window.columns = int16_t(columns);
  return window;
}

TextWindow newWindow(int rows, int columns, int top, int left) {
  TextWindow window = newPad(rows, columns);
  window.top = int16_t(top);
  window.left = int16_t(left);
  return window;
}

void deleteWindow(TextWindow& window) {
  if (window.curses == nullptr) return;
  delwin(window.curses->pad);
  delete window.curses;
  window.curses = nullptr;
}

// ---- the window system ----

bool openTextScreen(TextScreen& screen) {
  useUnicodeCharacters();
  saveTerminalModes();
  SCREEN* terminal = newterm(nullptr, stdout, stdin);
  if (terminal == nullptr) return false;
  if (!canPlaceCursor()) {
    endwin();
    delscreen(terminal);
    return false;
  }
  armTerminalGuard();
  raw();  // every control key is a key: Ctrl+C, Ctrl+\, Ctrl+S and Ctrl+Q too
  noecho();
  nonl();
  set_escdelay(kEscapeDelayMs);
  curs_set(1);
  bool colours = has_colors() && !noColourWanted(std::getenv("NO_COLOR"));
  if (colours) start_color();  // once started, curses sends even pair 0 as white on black
  screen.colourMode = chooseColourMode(colours, COLORS, COLOR_PAIRS);
  initialiseColourPairs(screen.colourMode);
  screen.frame = newWindow(kScreenRows, kScreenColumns, 0, 0);
  screen.shown = newPad(kScreenRows, kScreenColumns);
  screen.keyPad = newPad(1, 1);
  defineExtraKeys(cursesOf(screen.keyPad));
  screen.open = true;
  redrawEverything(screen);
  writeAll(STDOUT_FILENO, kPasteModeOn);  // after curses has sent all it had
  return true;
}

void closeTextScreen(TextScreen& screen) {
  if (!screen.open) return;
  werase(cursesOf(screen.shown));
  updateScreen(screen);
  endwin();
  writeAll(STDOUT_FILENO, kPasteModeOff);
  disarmTerminalGuard();
  screen.open = false;
}

void suspendTextScreen(TextScreen& screen) {
  if (!screen.open) return;
  def_prog_mode();
  endwin();
  writeAll(STDOUT_FILENO, kPasteModeOff);
}

void resumeTextScreen(TextScreen& screen) {
  if (!screen.open) return;
  reset_prog_mode();
  takeTerminalSize();
  redrawEverything(screen);
  writeAll(STDOUT_FILENO, kPasteModeOn);
}

// ---- drawing ----

void setAttribute(TextScreen& screen, TextWindow& window, uint8_t attribute) {
  WINDOW* pad = cursesOf(window);
  if (pad == nullptr) return;
  CellStyle style = cellStyle(attribute, screen.colourMode);
  if (window.showsCursor && screen.open) restIn(screen, style);
  attr_t attributes = videoAttributes(style);
  wattr_set(pad, attributes, style.pair, nullptr);
  cchar_t blank = makeCell(U' ', attributes, style.pair);
  wbkgrndset(pad, &blank);
}

void eraseWindow(TextWindow& window) {
  if (WINDOW* pad = cursesOf(window)) werase(pad);
}

void drawBox(TextWindow& window, uint8_t vertical, uint8_t horizontal) {
  WINDOW* pad = cursesOf(window);
  if (pad == nullptr) return;
  BoxCorners corners = boxCorners(vertical, horizontal);
  cchar_t side = cp437Cell(vertical), line = cp437Cell(horizontal);
  cchar_t topLeft = cp437Cell(corners.topLeft), topRight = cp437Cell(corners.topRight);
  cchar_t bottomLeft = cp437Cell(corners.bottomLeft), bottomRight = cp437Cell(corners.bottomRight);
  wborder_set(pad, &side, &side, &line, &line, &topLeft, &topRight, &bottomLeft, &bottomRight);
}

bool moveCursor(TextWindow& window, int row, int column) {
  WINDOW* pad = cursesOf(window);
  return pad != nullptr && wmove(pad, row, column) == OK;
}

void writeText(TextWindow& window, std::string_view text) {
  WINDOW* pad = cursesOf(window);
  if (pad == nullptr) return;
  int lastRow = getmaxy(pad) - 1, lastColumn = getmaxx(pad) - 1;
  for (char byte : text) {
    bool inLastCell = getcury(pad) == lastRow && getcurx(pad) == lastColumn;
    cchar_t cell = cp437Cell(static_cast<uint8_t>(byte));
    if (wadd_wch(pad, &cell) == ERR || inLastCell) return;
  }
}

void writeTextAt(TextWindow& window, int row, int column, std::string_view text) {
  if (moveCursor(window, row, column)) writeText(window, text);
}

void printAt(TextWindow& window, int row, int column, const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  writeTextAt(window, row, column, text);
}

// ---- refreshing ----

void stageWindow(TextScreen& screen, TextWindow& window) {
  WINDOW* pad = cursesOf(window);
  if (pad == nullptr || window.top >= kScreenRows || window.left >= kScreenColumns) return;
  int bottom = std::min(window.top + window.rows, kScreenRows) - 1;
  int right = std::min(window.left + window.columns, kScreenColumns) - 1;
  copywin(pad, cursesOf(screen.shown), 0, 0, window.top, window.left, bottom, right, FALSE);
  changeRestingPair(cursesOf(screen.shown), window.top, window.left, bottom, right, 0, screen.resting.pair);
  placeCursor(screen, window, std::min(window.top + getcury(pad), bottom),
              std::min(window.left + getcurx(pad), right));
}

bool stagePad(TextScreen& screen, TextWindow& pad, int padRow, int padColumn, int top, int left,
              int bottom, int right) {
  WINDOW* source = cursesOf(pad);
  int lastPadRow = padRow + bottom - top, lastPadColumn = padColumn + right - left;
  bool inside = source != nullptr && padRow >= 0 && padColumn >= 0 && top >= 0 && left >= 0 &&
                top <= bottom && left <= right && bottom < kScreenRows && right < kScreenColumns &&
                lastPadRow < pad.rows && lastPadColumn < pad.columns;
  if (!inside) return false;
  copywin(source, cursesOf(screen.shown), padRow, padColumn, top, left, bottom, right, FALSE);
  changeRestingPair(cursesOf(screen.shown), top, left, bottom, right, 0, screen.resting.pair);
  int cursorRow = getcury(source), cursorColumn = getcurx(source);
  if (cursorRow >= padRow && cursorRow <= lastPadRow && cursorColumn >= padColumn &&
      cursorColumn <= lastPadColumn)
    placeCursor(screen, pad, top + cursorRow - padRow, left + cursorColumn - padColumn);
  return true;
}

// Nothing while the terminal is too small.  A cursor to hide goes before
// the picture changes, one to show after, so that it never shows on its way.
void updateScreen(TextScreen& screen) {
  if (!terminalFits()) return;
  pnoutrefresh(cursesOf(screen.shown), 0, 0, 0, 0, kScreenRows - 1, kScreenColumns - 1);
  if (!screen.cursorShown) curs_set(0);
  doupdate();
  if (screen.cursorShown) curs_set(1);
}

void refreshWindow(TextScreen& screen, TextWindow& window) {
  stageWindow(screen, window);
  updateScreen(screen);
}

bool refreshPad(TextScreen& screen, TextWindow& pad, int padRow, int padColumn, int top, int left,
                int bottom, int right) {
  if (!stagePad(screen, pad, padRow, padColumn, top, left, bottom, right)) return false;
  updateScreen(screen);
  return true;
}

// ---- keys ----

// The next key, waiting at most "timeoutMs" for input (kBlocking: until a
// key comes); a resize redraws the screen.
std::optional<int16_t> nextKey(TextScreen& screen, int timeoutMs) {
  int wait = kSequenceWaitMs;
  InputSource next = [&screen, &wait] { return readInput(screen, std::exchange(wait, kSequenceWaitMs)); };
  updateScreen(screen);
  for (;;) {
    if (screen.takesPaste && !screen.pasted.empty()) return kPasteKey;
    if (timeoutMs == kBlocking) waitForRoom(screen);
    std::optional<CursesInput> input = readInput(screen, timeoutMs);
    if (!input) return std::nullopt;
    if (isResize(input)) {
      redrawEverything(screen);
      continue;
    }
    if (isPasteBegin(*input)) {
      takePastedText(screen);
      continue;
    }
    // curses gives an Esc only after its escape delay, with whatever came
    // in that time read ahead: the input after it is not waited for again.
    wait = *input == CursesInput{false, kEscapeKey} ? 0 : kSequenceWaitMs;
    std::optional<int16_t> key = decodeKey(*input, next, screen.unread);
    if (key == kSuspendKey) {
      stopForShell(screen);
    } else if (key && (screen.modernKeys || !isModernOnlyKey(*key))) {
      screen.escapeRead = screen.escapeRead || *key == kEscapeKey;
      return *key;
    }
  }
}

int16_t readKey(TextScreen& screen) { return *nextKey(screen, kBlocking); }

std::optional<int16_t> pollKey(TextScreen& screen) { return nextKey(screen, 0); }

void dropTypeahead(TextScreen& screen) {
  flushinp();
  screen.unread.reset();
}

PastedText takePaste(TextScreen& screen) {
  PastedText taken{std::exchange(screen.pasted, {}), screen.pasteCut};
  screen.pasteCut = false;
  return taken;
}

}  // namespace calcorra
