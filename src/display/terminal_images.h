// The frame buffer as terminal output: kitty, iTerm2 or sixel images, or
// coloured braille symbols, each as the bytes to write.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/program_options.h"
#include "graph/graphics_state.h"

namespace calcorra {

enum class ImageProtocol : uint8_t { kitty, iterm2, sixel, symbols };

// The terminal's size in cells and, where it reports them, in pixels (0 otherwise).
struct TerminalGeometry {
  int columns = 80;
  int rows = 24;
  int pixelWidth = 0;
  int pixelHeight = 0;

  bool operator==(const TerminalGeometry&) const = default;
};

// Deletes every kitty image on the screen.
inline constexpr std::string_view kKittyDeleteImages = "\x1b_Ga=d\x1b\\";
// The numbers under which kitty keeps a graph's picture and its place on
// the screen: each frame sent under them replaces the one shown.
inline constexpr int kKittyImageId = 1;
inline constexpr int kKittyPlacementId = 1;

// Symbols inside tmux, which drops images; kitty images for
// TERM=xterm-kitty; iTerm2 inline images for TERM_PROGRAM=iTerm.app or
// LC_TERMINAL=iTerm2; sixel when the terminal's device attributes list it
// ("answersSixel", asked only then) or libchafa's detection finds it;
// symbols everywhere else.
ImageProtocol chooseImageProtocol(const TerminalEnvironment& terminal, const std::function<bool()>& answersSixel);
// Whether a primary device attributes reply ("ESC [ ? 62 ; 4 ; 22 c") lists 4, sixel graphics.
bool deviceAttributesListSixel(std::string_view reply);
// Whether the terminal shows 16 colours rather than 8: COLORTERM is set or
// TERM names a terminal of 16 or more colours.
bool terminalHasSixteenColours(const TerminalEnvironment& terminal);

// The size of the terminal's character cells in pixels: its pixel size
// over its cells where it reports one, else 8 x 16.
struct CellSize {
  int width = 8;
  int height = 16;

  bool operator==(const CellSize&) const = default;
};
CellSize cellSize(const TerminalGeometry& terminal);

// The cell size that a terminal's replies to "CSI 16 t" (cell size, "ESC [
// 6 ; height ; width t") or "CSI 14 t" (text area, "ESC [ 4 ; height ;
// width t", over "terminal"'s cells) give, the cell size first.  None when
// neither is there.
std::optional<CellSize> cellSizeFromReplies(std::string_view replies, const TerminalGeometry& terminal);

// Where a pixel picture stands: "width" x "height" pixels from the top left
// cell, over "columns" x "rows" cells.
struct PictureFit {
  int width = 0;
  int height = 0;
  int columns = 0;
  int rows = 0;

  bool operator==(const PictureFit&) const = default;
};
// The largest picture of a PC monitor's 4:3 shape that the terminal's rows
// above its bottom row hold (all rows when it has only one).
PictureFit fitPicture(const TerminalGeometry& terminal);

// The largest cell grid of 4:3 shape that the terminal holds.
struct CellGrid {
  int columns = 1;
  int rows = 1;
};
CellGrid symbolGrid(const TerminalGeometry& terminal);

// One braille cell of a grid of dots (PC colours, "dotColumns" wide, four
// dot rows per cell row): the dots of its most common colour other than
// "background" are raised in that colour; the others show the most common
// of their colours.
struct BrailleCell {
  char32_t symbol = 0x2800;
  uint8_t foreground = 0;
  uint8_t background = 0;
};
BrailleCell brailleCell(const std::vector<uint8_t>& dots, int dotColumns, int column, int row,
                        uint8_t background);

// Where a drawn text of a frame "frameWidth" x "frameHeight" pixels stands on
// "grid": the characters from its first to its last drawn one, on the row
// of its cells' middle; the end of them nearer the frame's side (left or
// right) on the cell boundary nearest to where it is drawn, moved left as
// far as needed to end inside the grid, and cut at the grid's right edge
// when still too long.  None when no character is drawn.
struct TextPlacement {
  int row = 0;
  int column = 0;
  std::string characters;  // a space leaves the symbol there
};
std::optional<TextPlacement> placeText(const DrawnText& text, int frameWidth, int frameHeight, CellGrid grid);

// What the line under a graph's picture says.
inline constexpr std::string_view kGraphKeysLine = "Z: zoom out   z: zoom in   Enter: back";

// The pixel pictures fill fitPicture's size, the frame scaled to it as
// shrinkFrame scales it, so that one-pixel lines stay; the bytes draw the
// picture at the cursor, which stays there.  The symbol output takes its
// sequences from the terminal's environment, as libchafa knows them.
//
// kitty gets the picture as a PNG of its PC colours (transparent in the
// rest of its cells) under kKittyImageId and kKittyPlacementId.
std::string kittyImage(const GraphicsState& g, const TerminalGeometry& terminal);
// iTerm2 scales the frame's PNG to the picture's size itself.
std::string iterm2Image(const GraphicsState& g, const TerminalGeometry& terminal);
std::string sixelImage(const GraphicsState& g, const TerminalGeometry& terminal);
// The symbol picture fills the largest 4:3 grid of the terminal, with the
// frame's texts printed on it as characters in their colours.
std::string symbolImage(const GraphicsState& g, const TerminalGeometry& terminal, bool sixteenColours,
                        const TerminalEnvironment& environment);
// The symbol picture on the terminal's rows but the last, and on the last
// the keys line, as wide as the picture, in the frame's colours.
std::string symbolScreen(const GraphicsState& g, const TerminalGeometry& terminal, bool sixteenColours,
                         const TerminalEnvironment& environment);
// Where a graph screen is drawn: on a cleared screen, or over the screen
// of the same size drawn before, whose kitty picture is then replaced in
// place, with nothing cleared.
enum class ScreenStart : uint8_t { cleared, overLastScreen };

// A whole graph screen in "protocol": the picture at the top left and, for
// every protocol, the keys line on the bottom row.
std::string graphScreen(ImageProtocol protocol, const GraphicsState& g, const TerminalGeometry& terminal,
                        bool sixteenColours, const TerminalEnvironment& environment, ScreenStart start);

}  // namespace calcorra
