// The text screen: windows and pads of the 25 x 80 PC screen over ncursesw.
//
// Everything is drawn with PC attribute bytes (background * 16 +
// foreground) and code page 437 characters.  Windows and pads are curses
// pads underneath, so a terminal resize never cuts them: the screen keeps
// its own image of the 25 x 80 screen ("shown"), every refresh copies into
// it, and it is copied to the top left of the terminal.  Below 80 x 25 the
// terminal shows a notice to enlarge it instead, until it is large enough
// or Ctrl+C ends the program with the termination save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen/colour_map.h"
#include "screen/key_translation.h"

namespace calcorra {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct CursesWindow;  // the curses pad behind a TextWindow

// A window at a position of the screen, or an off-screen pad (its position
// is then given at each refresh).  The curses pad goes with the record.
struct TextWindow {
  CursesWindow* curses = nullptr;
  int16_t rows = 0;
  int16_t columns = 0;
  int16_t top = 0;
  int16_t left = 0;
  bool showsCursor = false;  // the terminal cursor shows where this window puts it

  TextWindow() = default;
  TextWindow(TextWindow&& other) noexcept;
  TextWindow& operator=(TextWindow&& other) noexcept;
  ~TextWindow();
  bool exists() const { return curses != nullptr; }
};

// What readKey gives, when the reader takes pastes, for text pasted in the
// terminal's bracketed paste mode; no key of the PC keyboard has this code.
inline constexpr int16_t kPasteKey = -1000;
// Pasted text kept, in bytes; the rest of a longer paste is dropped.
inline constexpr size_t kMaxPastedBytes = 1 << 20;

// The terminal while Calcorra owns it.
struct TextScreen {
  TextWindow frame;   // the whole screen, under every other window (stdscr)
  TextWindow shown;   // what the 25 x 80 screen shows
  TextWindow keyPad;  // keys are read through it; never drawn
  ColourMode colourMode = ColourMode::none;
  std::optional<CursesInput> unread;  // an input read ahead of its key
  bool modernKeys = false;  // readKey gives the keys of isModernOnlyKey too, else drops them
  bool cursorShown = false;  // the window that placed the cursor last wants it shown
  CellStyle resting;  // the plain colours that the terminal rests in between updates (pair 0: none)
  bool open = false;
  // Pasted text not yet taken: the codes of its characters as their keys
  // give them (Enter 13 for a line end).  A paste never reaches a reader
  // that does not take pastes: it waits here while readKey waits for a key.
  std::string pasted;
  bool pasteCut = false;      // a paste was longer than kMaxPastedBytes
  bool takesPaste = false;    // readKey gives kPasteKey while text is pasted
  bool escapeRead = false;    // readKey or pollKey gave Esc; whoever asks clears it
};

// ---- the window system (initscr, endwin) ----

// Takes the terminal over: locale (LC_NUMERIC stays "C"), curses, colours,
// keys, bracketed paste mode, the frame; arms the terminal guard.  False
// when the terminal cannot be used.
bool openTextScreen(TextScreen& screen);
// Erases the screen, gives the terminal back and disarms the guard.
void closeTextScreen(TextScreen& screen);
// Gives the terminal back for a while (def_prog_mode, endwin), out of
// bracketed paste mode ...
void suspendTextScreen(TextScreen& screen);
// ... and takes it again, showing the screen as it was, in paste mode.
void resumeTextScreen(TextScreen& screen);

// ---- windows and pads (newwin, newpad, delwin) ----

TextWindow newWindow(int rows, int columns, int top, int left);
TextWindow newPad(int rows, int columns);
void deleteWindow(TextWindow& window);

// ---- drawing ----

// wattrset: later output uses "attribute"; so do the blanks of eraseWindow.
// The plain colours of a window that shows the cursor become the terminal's
// resting colours (see text_screen.cpp).
void setAttribute(TextScreen& screen, TextWindow& window, uint8_t attribute);
// werase: every cell blank, the cursor to 0, 0.
void eraseWindow(TextWindow& window);
// box: "vertical" and "horizontal" on the outermost rows and columns with
// the corners that match them (see boxCorners).
void drawBox(TextWindow& window, uint8_t vertical, uint8_t horizontal);
// wmove: false, and the cursor unchanged, outside the window.
bool moveCursor(TextWindow& window, int row, int column);
// waddstr: code page 437 bytes at the cursor, wrapping at the row's end;
// output stops at the end of the last row.
void writeText(TextWindow& window, std::string_view text);
// mvwaddstr: writeText after the move, nothing when the move fails.
void writeTextAt(TextWindow& window, int row, int column, std::string_view text);
// mvwprintw: the printf-style text at "row", "column".
void printAt(TextWindow& window, int row, int column, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// ---- refreshing ----
//
// A refresh first stages a window into the screen image and then updates
// the terminal from it.  Staging several windows and updating once sends
// only the final picture, and of that only what differs from what the
// terminal shows.  The terminal cursor shows only while the window that
// placed it last is one that shows it (TextWindow::showsCursor).

// wnoutrefresh: the whole window at its position into the screen image; the
// cursor goes to the window's cursor.
void stageWindow(TextScreen& screen, TextWindow& window);
// pnoutrefresh: pad rows and columns from "padRow", "padColumn" at screen
// rows "top" to "bottom" and columns "left" to "right".  Nothing is staged,
// and false returned, unless the rectangle lies wholly inside pad and
// screen.  The cursor follows the pad's cursor when that is inside.
bool stagePad(TextScreen& screen, TextWindow& pad, int padRow, int padColumn, int top, int left,
              int bottom, int right);
// doupdate: sends the changes of the screen image to the terminal.
void updateScreen(TextScreen& screen);

// wrefresh: stageWindow, then updateScreen.
void refreshWindow(TextScreen& screen, TextWindow& window);
// prefresh: stagePad, then updateScreen; false when nothing was staged.
bool refreshPad(TextScreen& screen, TextWindow& pad, int padRow, int padColumn, int top, int left,
                int bottom, int right);

// ---- keys ----

// Sends what is staged, waits for one key and returns its PC code (see
// key_translation.h).  Text pasted meanwhile goes to "pasted"; a reader
// that takes pastes (takesPaste) gets kPasteKey for it, before any key.  A resize redraws the screen; while the terminal is
// too small the notice is shown and keys are dropped, but Ctrl+C ends the
// program as SIGTERM does.  Ctrl+Z is no key: the program stops for the
// shell and shows the screen again when it goes on.  A caught SIGHUP or
// SIGTERM ends the program from here (io/termination.h), and so does a
// terminal that is gone, as SIGHUP; bytes that are not UTF-8 are dropped.
int16_t readKey(TextScreen& screen);
// The key typed, when there is one, without waiting for one.
std::optional<int16_t> pollKey(TextScreen& screen);
// flushinp: drops the keys typed and not yet read.
void dropTypeahead(TextScreen& screen);
// The pasted text not yet taken, which goes from the screen, and whether
// a paste of it was cut at kMaxPastedBytes.
struct PastedText {
  std::string keys;  // as TextScreen::pasted
  bool cut = false;
};
PastedText takePaste(TextScreen& screen);

}  // namespace calcorra
