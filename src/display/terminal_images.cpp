#include "display/terminal_images.h"

#include <chafa.h>
#include <sixel.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "graph/display_colours.h"
#include "graph/glyphs.h"
#include "graph/graphics_modes.h"
#include "graph/png_frames.h"

namespace calcorra {

namespace {

constexpr int kMaxPictureWidth = 4096;  // pixels: a 4K screen's width; beyond it only memory grows
constexpr int kMaxReportedPixels = 10000;  // in a terminal's size replies, for a cell or the text area
constexpr size_t kKittyChunkBytes = 4096;   // of base64 in one kitty escape code, at most

constexpr char32_t kBlankBraille = 0x2800;
// Braille dot bits by dot column and dot row (U+2800 + bits).
constexpr std::array<std::array<uint8_t, 4>, 2> kBrailleBits{{{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};

// Chafa's view of the terminal, from its environment.
ChafaTermInfo* detectTerminal(const TerminalEnvironment& environment) {
  std::vector<gchar*> variables;
  for (const std::string& variable : environment.variables) variables.push_back(const_cast<gchar*>(variable.c_str()));
  variables.push_back(nullptr);
  return chafa_term_db_detect(chafa_term_db_get_default(), variables.data());
}

bool chafaFindsSixel(const TerminalEnvironment& environment) {
  ChafaTermInfo* info = detectTerminal(environment);
  bool sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  chafa_term_info_unref(info);
  return sixel;
}

// The frame as PC colours at the picture's size.
std::vector<uint8_t> fittedColours(const GraphicsState& g, const PictureFit& fit) {
  return shrinkFrame(g, fit.width, fit.height, displayedColour(g, static_cast<uint8_t>(g.clearValue)));
}

// The terminal colour index of a PC colour; on 8 colours the bright forms
// fold onto the normal ones.
int terminalColour(uint8_t pc, bool sixteenColours) {
  return sixteenColours ? ansiColour(pc) : (ansiColour(pc) & 7);
}

// The terminal colours of a cell in PC colours "foreground" on "background":
// two PC colours that fold onto one terminal colour stay apart.
std::pair<int, int> cellColours(uint8_t foreground, uint8_t background, bool sixteenColours) {
  int front = terminalColour(foreground, sixteenColours), back = terminalColour(background, sixteenColours);
  if (front == back && foreground != background) front = back == 7 ? 0 : 7;
  return {front, back};
}

// The characters of the frame's texts on "grid", the latest on top, with
// their PC colours; character 0 where none stands.  A space between drawn
// characters draws nothing over what an earlier text drew.
struct TextCells {
  std::vector<char> characters;
  std::vector<uint8_t> colours;
};

TextCells textCells(const GraphicsState& g, CellGrid grid) {
  size_t cells = size_t(grid.columns) * size_t(grid.rows);
  TextCells on{std::vector<char>(cells, 0), std::vector<uint8_t>(cells, 0)};
  for (const DrawnText& text : g.texts) {
    std::optional<TextPlacement> place = placeText(text, g.width, g.height, grid);
    if (!place) continue;
    for (size_t i = 0; i < place->characters.size(); ++i) {
      size_t cell = size_t(place->row) * grid.columns + size_t(place->column) + i;
      if (place->characters[i] == ' ' && on.characters[cell] != 0) continue;
      on.characters[cell] = place->characters[i];
      on.colours[cell] = displayedColour(g, text.value);
    }
  }
  return on;
}

// The frame without the glyphs of its texts (their pixels set to the clear
// value), which symbolImage prints as characters instead: shrunk, the glyphs
// would only leave specks beside the characters.
GraphicsState withoutGlyphs(const GraphicsState& g) {
  GraphicsState bare = g;
  for (const DrawnText& text : g.texts)
    for (size_t i = 0; i < text.characters.size(); ++i) {
      if (text.characters[i] == ' ') continue;
      for (int row = 0; row < glyphHeight(text.font); ++row) {
        uint8_t bits = glyphRow(text.font, uint8_t(text.characters[i]), row);
        for (int column = 0; column < 8; ++column) {
          int x = text.x + 8 * int(i) + column, y = text.y + row;
          if ((bits & (0x80 >> column)) && x >= 0 && y >= 0 && x < g.width && y < g.height)
            bare.pixels[size_t(y) * g.width + x] = uint8_t(g.clearValue);
        }
      }
    }
  return bare;
}

std::string base64(const std::string& bytes) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string text(encoded);
  g_free(encoded);
  return text;
}

int writeToString(char* data, int size, void* text) {
  static_cast<std::string*>(text)->append(data, size_t(size));
  return 0;
}

// The picture at the top left of a "width" x "height" image, as a PNG of
// its PC colours; the rest of the image is transparent.
std::string pictureOnCells(const GraphicsState& g, const PictureFit& fit, int width, int height) {
  constexpr uint8_t kTransparent = 16;
  std::vector<uint8_t> colours = fittedColours(g, fit);
  std::vector<uint8_t> indices(size_t(width) * size_t(height), kTransparent);
  for (int y = 0; y < fit.height; ++y)
    std::copy_n(&colours[size_t(y) * fit.width], fit.width, &indices[size_t(y) * width]);
  std::vector<PaletteEntry> palette;
  for (uint32_t rgb : kPcColours) palette.push_back({rgb});
  if (width > fit.width || height > fit.height) palette.push_back({0, true});
  return encodeIndexedPng(width, height, indices, palette);
}

// The numbers of the control sequence "ESC [ n ; n ; n t" at the start of "text".
std::optional<std::array<int, 3>> windowReport(std::string_view text) {
  if (!text.starts_with("\x1b[")) return std::nullopt;
  std::array<int, 3> numbers{};
  size_t at = 2;
  for (size_t i = 0; i < numbers.size(); ++i) {
    size_t start = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
      numbers[i] = std::min(numbers[i] * 10 + (text[at] - '0'), kMaxReportedPixels + 1);
    char end = i + 1 < numbers.size() ? ';' : 't';
    if (at == start || at >= text.size() || text[at++] != end) return std::nullopt;
  }
  return numbers;
}

// Writes symbol cells with the terminal's sequences as libchafa prints a
// canvas of symbols: attributes reset at the start and at the end of each
// row, a colour sent only where it changes, and a run of one symbol sent
// once with a repeat count where the terminal has one and that is shorter.
class SymbolPrinter {
 public:
  explicit SymbolPrinter(ChafaTermInfo* terminal)
      : info_(terminal), repeats_(chafa_term_info_have_seq(terminal, CHAFA_TERM_SEQ_REPEAT_CHAR)) {
    reset();
  }

  void cell(char32_t symbol, int foreground, int background) {
    if (foreground != foreground_ || background != background_) {
      writeRun();
      if (foreground != foreground_ && background != background_)
        emit(chafa_term_info_emit_set_color_fgbg_16, foreground, background);
      else if (foreground != foreground_)
        emit(chafa_term_info_emit_set_color_fg_16, foreground);
      else
        emit(chafa_term_info_emit_set_color_bg_16, background);
      foreground_ = foreground;
      background_ = background;
    }
    if (symbol != symbol_) writeRun();
    symbol_ = symbol;
    ++count_;
  }
  void endRow() {
    writeRun();
    reset();
  }
  void newLine() { bytes_.push_back('\n'); }
  std::string take() { return std::move(bytes_); }

 private:
  ChafaTermInfo* info_;
  bool repeats_;
  std::string bytes_;
  int foreground_ = -1;  // -1: as the reset left it
  int background_ = -1;
  char32_t symbol_ = 0;  // the run not yet written
  int count_ = 0;

  template <typename Sequence, typename... Values>
  void emit(Sequence sequence, Values... values) {
    std::array<gchar, CHAFA_TERM_SEQ_LENGTH_MAX> buffer;
    gchar* end = sequence(info_, buffer.data(), guint(values)...);
    bytes_.append(buffer.data(), end);
  }
  void reset() {
    emit(chafa_term_info_emit_reset_attributes);
    foreground_ = background_ = -1;
  }
  void writeRun() {
    if (count_ == 0) return;
    std::array<gchar, 6> utf8;
    size_t length = size_t(g_unichar_to_utf8(symbol_, utf8.data()));
    // A repeat ("ESC [ n b") is at most 4 bytes more than the symbol.
    bool repeat = repeats_ && count_ > 1 && count_ * length > length + 4;
    for (int copy = 0; copy < (repeat ? 1 : count_); ++copy) bytes_.append(utf8.data(), length);
    if (repeat) emit(chafa_term_info_emit_repeat_char, count_ - 1);
    count_ = 0;
  }
};

// The keys line (the frame's own, else kGraphKeysLine) in the frame's
// colours, as wide as a picture of "pictureColumns" or, under a narrower
// one, as the terminal's row has room for.
std::string keysLine(const GraphicsState& g, int pictureColumns, int terminalColumns, bool sixteenColours,
                     const TerminalEnvironment& environment) {
  std::string_view text = g.keyLine.empty() ? kGraphKeysLine : std::string_view(g.keyLine);
  int width = std::max(pictureColumns, std::min(int(text.size()), terminalColumns));
  auto [front, back] = cellColours(displayedColour(g, mapColour(g, g.foreground)),
                                   displayedColour(g, static_cast<uint8_t>(g.clearValue)), sixteenColours);
  ChafaTermInfo* info = detectTerminal(environment);
  SymbolPrinter printer{info};
  for (int column = 0; column < width; ++column)
    printer.cell(column < int(text.size()) ? char32_t(uint8_t(text[size_t(column)])) : U' ', front, back);
  printer.endRow();
  chafa_term_info_unref(info);
  return printer.take();
}

}  // namespace

ImageProtocol chooseImageProtocol(const TerminalEnvironment& terminal, const std::function<bool()>& answersSixel) {
  if (!terminal.value("TMUX").empty()) return ImageProtocol::symbols;
  if (terminal.value("TERM") == "xterm-kitty") return ImageProtocol::kitty;
  if (terminal.value("TERM_PROGRAM") == "iTerm.app" || terminal.value("LC_TERMINAL") == "iTerm2")
    return ImageProtocol::iterm2;
  if (chafaFindsSixel(terminal) || answersSixel()) return ImageProtocol::sixel;
  return ImageProtocol::symbols;
}

bool deviceAttributesListSixel(std::string_view reply) {
  size_t start = reply.find("[?");
  if (start == std::string_view::npos) return false;
  int value = 0;
  bool digits = false;
  for (char c : reply.substr(start + 2)) {
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 100000);
      digits = true;
      continue;
    }
    if (digits && value == 4) return true;
    if (c != ';') return false;
    value = 0;
    digits = false;
  }
  return false;
}

bool terminalHasSixteenColours(const TerminalEnvironment& terminal) {
  if (!terminal.value("COLORTERM").empty()) return true;
  std::string_view term = terminal.value("TERM");
  for (std::string_view marker : {"256color", "16color", "direct", "kitty", "alacritty", "foot", "wezterm"})
    if (term.find(marker) != std::string_view::npos) return true;
  return false;
}

CellSize cellSize(const TerminalGeometry& terminal) {
  if (terminal.pixelWidth <= 0 || terminal.pixelHeight <= 0 || terminal.columns <= 0 || terminal.rows <= 0)
    return {};
  return {std::max(1, terminal.pixelWidth / terminal.columns), std::max(1, terminal.pixelHeight / terminal.rows)};
}

std::optional<CellSize> cellSizeFromReplies(std::string_view replies, const TerminalGeometry& terminal) {
  std::optional<CellSize> cell, fromArea;
  for (size_t at = replies.find('\x1b'); at != std::string_view::npos; at = replies.find('\x1b', at + 1)) {
    std::optional<std::array<int, 3>> report = windowReport(replies.substr(at));
    if (!report) continue;
    auto [kind, height, width] = *report;
    if (height <= 0 || width <= 0 || height > kMaxReportedPixels || width > kMaxReportedPixels) continue;
    if (kind == 6) cell = CellSize{width, height};
    if (kind == 4 && terminal.columns > 0 && terminal.rows > 0 && width >= terminal.columns &&
        height >= terminal.rows)
      fromArea = CellSize{width / terminal.columns, height / terminal.rows};
  }
  return cell ? cell : fromArea;
}

PictureFit fitPicture(const TerminalGeometry& terminal) {
  CellSize cell = cellSize(terminal);
  int64_t areaWidth = int64_t(std::max(terminal.columns, 1)) * cell.width;
  int64_t areaHeight = int64_t(std::max(terminal.rows - 1, 1)) * cell.height;
  PictureFit fit;
  fit.width = int(std::min({areaWidth, areaHeight * 4 / 3, int64_t(kMaxPictureWidth)}));
  fit.height = int(std::min(areaHeight, int64_t(std::lround(fit.width * 0.75))));
  fit.columns = (fit.width + cell.width - 1) / cell.width;
  fit.rows = (fit.height + cell.height - 1) / cell.height;
  return fit;
}

CellGrid symbolGrid(const TerminalGeometry& terminal) {
  bool pixelsKnown = terminal.pixelWidth > 0 && terminal.pixelHeight > 0;
  // Cell height over cell width; a 4:3 picture is 4/3 * that many columns per row.
  double cellShape = pixelsKnown ? (double(terminal.pixelHeight) / terminal.rows) /
                                       (double(terminal.pixelWidth) / terminal.columns)
                                 : 2.0;
  CellGrid grid{int(std::lround(terminal.rows * 4.0 / 3.0 * cellShape)), terminal.rows};
  if (grid.columns > terminal.columns)
    grid = {terminal.columns, int(std::lround(terminal.columns * 3.0 / (4.0 * cellShape)))};
  return {std::max(grid.columns, 1), std::max(grid.rows, 1)};
}

BrailleCell brailleCell(const std::vector<uint8_t>& dots, int dotColumns, int column, int row,
                        uint8_t background) {
  std::array<int, 16> counts{};
  for (int dx = 0; dx < 2; ++dx)
    for (int dy = 0; dy < 4; ++dy) ++counts[dots[size_t(4 * row + dy) * dotColumns + 2 * column + dx] & 15];
  std::array<int, 16> others = counts;
  others[background] = 0;
  BrailleCell cell;
  cell.foreground = mostCommonColour(others, background);
  if (cell.foreground == background) {
    cell.background = background;
    return cell;
  }
  for (int dx = 0; dx < 2; ++dx)
    for (int dy = 0; dy < 4; ++dy)
      if ((dots[size_t(4 * row + dy) * dotColumns + 2 * column + dx] & 15) == cell.foreground)
        cell.symbol += kBrailleBits[dx][dy];
  counts[cell.foreground] = 0;
  cell.background = mostCommonColour(counts, background);
  return cell;
}

std::string kittyImage(const GraphicsState& g, const TerminalGeometry& terminal) {
  CellSize cell = cellSize(terminal);
  PictureFit fit = fitPicture(terminal);
  // The image fills its cells exactly, so that kitty shows it unscaled.
  std::string png = pictureOnCells(g, fit, fit.columns * cell.width, fit.rows * cell.height);
  if (png.empty()) return "";
  std::string encoded = base64(png);
  std::string_view data(encoded);
  // Only the first chunk says what the image is.
  std::string control = "a=T,f=100,i=" + std::to_string(kKittyImageId) + ",p=" + std::to_string(kKittyPlacementId) +
                        ",q=2,C=1,c=" + std::to_string(fit.columns) + ",r=" + std::to_string(fit.rows) + ",";
  std::string bytes;
  do {
    std::string_view chunk = data.substr(0, kKittyChunkBytes);
    data.remove_prefix(chunk.size());
    bytes.append("\x1b_G").append(control).append(data.empty() ? "m=0;" : "m=1;").append(chunk).append("\x1b\\");
    control.clear();
  } while (!data.empty());
  return bytes;
}

std::string iterm2Image(const GraphicsState& g, const TerminalGeometry& terminal) {
  std::string png = encodePngFrame(g);
  if (png.empty()) return "";
  PictureFit fit = fitPicture(terminal);
  return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(fit.width) +
         "px;height=" + std::to_string(fit.height) + "px;preserveAspectRatio=0:" + base64(png) + "\a";
}

std::string sixelImage(const GraphicsState& g, const TerminalGeometry& terminal) {
  PictureFit fit = fitPicture(terminal);
  std::vector<uint8_t> colours = fittedColours(g, fit);
  std::array<unsigned char, 48> rgb{};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) rgb[3 * i + c] = uint8_t(kPcColours[i] >> (16 - 8 * c));
  std::string bytes;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_SUCCEEDED(sixel_output_new(&output, writeToString, &bytes, nullptr)) &&
      SIXEL_SUCCEEDED(sixel_dither_new(&dither, 16, nullptr))) {
    sixel_dither_set_palette(dither, rgb.data());
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    sixel_encode(colours.data(), fit.width, fit.height, 8, dither, output);
  }
  if (dither) sixel_dither_unref(dither);
  if (output) sixel_output_unref(output);
  return bytes;
}

std::optional<TextPlacement> placeText(const DrawnText& text, int frameWidth, int frameHeight, CellGrid grid) {
  size_t first = text.characters.find_first_not_of(' ');
  if (first == std::string::npos || frameWidth <= 0 || frameHeight <= 0) return std::nullopt;
  size_t last = text.characters.find_last_not_of(' ');
  int length = int(last - first + 1);
  double left = text.x + 8.0 * double(first), right = left + 8.0 * length;
  double middle = text.y + glyphHeight(text.font) / 2.0;
  TextPlacement place;
  place.row = std::clamp(int(std::floor(middle * grid.rows / frameHeight)), 0, grid.rows - 1);
  // Characters are wider or narrower than the glyphs: the end nearer the
  // frame's side keeps its place, so that a label that ends at the right
  // edge still does.
  if (left + right > frameWidth) place.column = int(std::lround(right * grid.columns / frameWidth)) - length;
  else place.column = int(std::lround(left * grid.columns / frameWidth));
  place.column = std::max(0, std::min(place.column, grid.columns - length));
  place.characters = text.characters.substr(first, size_t(std::min(length, grid.columns - place.column)));
  return place;
}

std::string symbolImage(const GraphicsState& g, const TerminalGeometry& terminal, bool sixteenColours,
                        const TerminalEnvironment& environment) {
  CellGrid grid = symbolGrid(terminal);
  uint8_t background = displayedColour(g, static_cast<uint8_t>(g.clearValue));
  std::vector<uint8_t> dots = shrinkFrame(withoutGlyphs(g), grid.columns * 2, grid.rows * 4, background);
  TextCells texts = textCells(g, grid);
  ChafaTermInfo* info = detectTerminal(environment);
  SymbolPrinter printer{info};
  for (int row = 0; row < grid.rows; ++row) {
    if (row > 0) printer.newLine();
    for (int column = 0; column < grid.columns; ++column) {
      BrailleCell cell = brailleCell(dots, grid.columns * 2, column, row, background);
      size_t at = size_t(row) * grid.columns + column;
      // A space of a text shows as one where the frame has nothing there.
      char character = texts.characters[at] == ' ' && cell.symbol != kBlankBraille ? 0 : texts.characters[at];
      auto [front, back] = cellColours(character ? texts.colours[at] : cell.foreground, cell.background, sixteenColours);
      printer.cell(character ? char32_t(character) : cell.symbol, front, back);
    }
    printer.endRow();
  }
  chafa_term_info_unref(info);
  return printer.take();
}

std::string symbolScreen(const GraphicsState& g, const TerminalGeometry& terminal, bool sixteenColours,
                         const TerminalEnvironment& environment) {
  if (terminal.rows < 2) return symbolImage(g, terminal, sixteenColours, environment);
  TerminalGeometry picture = terminal;
  picture.rows -= 1;
  // The picture's cells keep their shape on one row fewer.
  if (terminal.pixelHeight > 0) picture.pixelHeight = terminal.pixelHeight * picture.rows / terminal.rows;
  return symbolImage(g, picture, sixteenColours, environment) + "\n" +
         keysLine(g, symbolGrid(picture).columns, terminal.columns, sixteenColours, environment);
}

std::string graphScreen(ImageProtocol protocol, const GraphicsState& g, const TerminalGeometry& terminal,
                        bool sixteenColours, const TerminalEnvironment& environment, ScreenStart start) {
  std::string bytes = "\x1b[H\x1b[2J";
  switch (protocol) {
    case ImageProtocol::kitty:
      // kitty deletes its images when the screen is cleared: a frame over
      // the last one keeps its picture until the new one replaces it.
      bytes = start == ScreenStart::overLastScreen ? "\x1b[H" : std::string(kKittyDeleteImages) + bytes;
      bytes += kittyImage(g, terminal);
      break;
    case ImageProtocol::iterm2: bytes += iterm2Image(g, terminal); break;
    case ImageProtocol::sixel: bytes += sixelImage(g, terminal); break;
    case ImageProtocol::symbols: return bytes + symbolScreen(g, terminal, sixteenColours, environment);
  }
  if (terminal.rows < 2) return bytes;
  bytes += "\x1b[" + std::to_string(terminal.rows) + ";1H";
  if (start == ScreenStart::overLastScreen) bytes += "\x1b[2K";  // the count of a pass may stand there
  return bytes + keysLine(g, fitPicture(terminal).columns, terminal.columns, sixteenColours, environment);
}

}  // namespace calcorra
