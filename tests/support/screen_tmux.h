// Drives the real full-screen program in a tmux session of its own and
// reads its screen back, text and colours.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace calcorra::testing {

// The text of a shell word in single quotes.
inline std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs "command" and returns what it wrote on standard output.
inline std::string runCommand(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    pclose(pipe);
  }
  return output;
}

// One screen cell as the terminal shows it: the character (UTF-8) and its
// colours as indexes of the 256-colour palette (SGR 30-37 and 40-47 are
// 0-7, 90-97 and 100-107 are 8-15), -1 for the terminal's default.
struct Cell {
  std::string character = " ";
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// Applies the SGR parameters "codes" to "style".
inline void applySgr(const std::vector<int>& codes, Cell& style) {
  for (size_t i = 0; i < codes.size(); ++i) {
    int code = codes[i];
    if (code == 0) style = Cell{};
    else if (code == 1) style.bold = true;
    else if (code == 5) style.blink = true;
    else if (code == 7) style.reverse = true;
    else if (code == 22) style.bold = false;
    else if (code == 25) style.blink = false;
    else if (code == 27) style.reverse = false;
    else if (code >= 30 && code <= 37) style.foreground = code - 30;
    else if (code >= 90 && code <= 97) style.foreground = code - 90 + 8;
    else if (code == 39) style.foreground = -1;
    else if (code >= 40 && code <= 47) style.background = code - 40;
    else if (code >= 100 && code <= 107) style.background = code - 100 + 8;
    else if (code == 49) style.background = -1;
    else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      (code == 38 ? style.foreground : style.background) = codes[i + 2];
      i += 2;
    }
  }
}

// The cells of a "capture-pane -e" text: one vector of cells per row.
inline std::vector<std::vector<Cell>> parseColouredScreen(const std::string& text) {
  std::vector<std::vector<Cell>> rows(1);
  Cell style;
  for (size_t at = 0; at < text.size();) {
    unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte == '\n') {
      rows.emplace_back();
      ++at;
    } else if (byte == 0x1B && at + 1 < text.size() && text[at + 1] == '[') {
      size_t end = text.find_first_of("ABCDEFGHJKSTfmnsu", at + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') {
        std::vector<int> codes;
        std::string parameters = text.substr(at + 2, end - at - 2);
        size_t from = 0;
        do {
          size_t to = parameters.find(';', from);
          std::string part = parameters.substr(from, to == std::string::npos ? std::string::npos : to - from);
          codes.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
          from = to == std::string::npos ? std::string::npos : to + 1;
        } while (from != std::string::npos);
        applySgr(codes, style);
      }
      at = end + 1;
    } else {
      size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      Cell cell = style;
      cell.character = text.substr(at, length);
      rows.back().push_back(cell);
      at += length;
    }
  }
  return rows;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A tmux server with one session that runs the program in a temporary
// directory; both go away with the record.
class TmuxScreen {
 public:
  // "arguments" follow the program name; "environment" holds NAME=value
  // settings beyond TERM and the locale.
  explicit TmuxScreen(const std::string& arguments = "", int columns = 80, int rows = 25,
                      const std::vector<std::string>& environment = {},
                      const std::function<void(const std::filesystem::path&)>& prepare = {}) {
    char folder[] = "/tmp/calcorra-e2e-XXXXXX";
    directory_ = mkdtemp(folder);
    socket_ = (directory_ / "tmux.socket").string();  // goes with the directory
    if (prepare) prepare(directory_);
    std::string settings = "PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8";
    for (const std::string& setting : environment) settings += " " + shellQuoted(setting);
    // After the program: its exit status and the terminal's modes, on the
    // normal screen that it must have gone back to.  The shell outlives a
    // Ctrl+C sent to the program.
    // The program's process id is left in "program.pid".
    std::string program = "echo $$ > program.pid; exec env -i " + settings + " " +
                          shellQuoted(CALCORRA_BINARY) + " " + arguments;
    std::string script = "trap : INT; cd " + shellQuoted(directory_.string()) + " && sh -c " +
                         shellQuoted(program) +
                         "; echo \"[exit $?]\"; stty -a | tr '\\n' ' '; echo; exec sleep 100000";
    tmux("-f /dev/null new-session -d -s main -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " " + shellQuoted(script));
  }

  ~TmuxScreen() {
    tmux("kill-server");
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  const std::filesystem::path& directory() const { return directory_; }

  std::string tmux(const std::string& arguments) const {
    return runCommand("tmux -S " + shellQuoted(socket_) + " " + arguments + " 2>/dev/null");
  }

  // send-keys with tmux key names ("Enter", "F1", "Escape", "C-c").
  void keys(std::initializer_list<const char*> names) const {
    std::string list;
    for (const char* name : names) list += std::string(" ") + name;
    tmux("send-keys -t main" + list);
  }
  // Characters typed as they are.
  void type(const std::string& text) const { tmux("send-keys -t main -l " + shellQuoted(text)); }
  // Raw bytes, as a terminal might send them.
  void bytes(const std::string& hex) const { tmux("send-keys -t main -H " + hex); }

  // The screen's rows as text.
  std::vector<std::string> lines() const {
    std::string text = tmux("capture-pane -p -t main");
    std::vector<std::string> rows;
    size_t from = 0;
    for (size_t to; (to = text.find('\n', from)) != std::string::npos; from = to + 1)
      rows.push_back(text.substr(from, to - from));
    return rows;
  }
  std::vector<std::vector<Cell>> cells() const { return parseColouredScreen(tmux("capture-pane -p -e -t main")); }

  // The row "row" as text, "" beyond the screen.
  std::string row(int row) const {
    std::vector<std::string> all = lines();
    return row < int(all.size()) ? all[row] : "";
  }

  // "count" characters of row "row" from column "column" (characters, not bytes).
  std::string at(int row, int column, int count) const { return columnsOf(this->row(row), column, count); }

  // The text at "row", "column" as long as "expected", to compare with it.
  std::string at(int row, int column, const std::string& expected) const {
    return at(row, column, int(characterCount(expected)));
  }

  static size_t characterCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
    return count;
  }

  static std::string columnsOf(const std::string& line, int column, int count) {
    std::string result;
    int index = 0;
    for (size_t at = 0; at < line.size();) {
      unsigned char byte = static_cast<unsigned char>(line[at]);
      size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      if (index >= column && index < column + count) result += line.substr(at, length);
      at += length;
      ++index;
    }
    while (index < column + count) {  // tmux leaves trailing blanks out
      if (index >= column) result += ' ';
      ++index;
    }
    return result;
  }

  // Sends signal "name" (TERM, HUP, ...) to the program.
  void signal(const std::string& name) const {
    std::string pid = readFile(directory_ / "program.pid");
    runCommand("kill -" + name + " " + pid.substr(0, pid.find('\n')));
  }

  std::string cursor() const { return tmux("display -p -t main '#{cursor_x},#{cursor_y}'"); }
  bool alternateScreen() const { return tmux("display -p -t main '#{alternate_on}'") == "1\n"; }

  // Waits until "condition" holds for the screen, at most "seconds".
  bool waitUntil(const std::function<bool(const std::vector<std::string>&)>& condition,
                 double seconds = 15) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition(lines())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
  }

  // Waits until "text" appears on the screen; on failure the screen is shown.
  ::testing::AssertionResult waitFor(const std::string& text, double seconds = 15) const {
    bool found = waitUntil(
        [&](const std::vector<std::string>& rows) {
          for (const std::string& row : rows)
            if (row.find(text) != std::string::npos) return true;
          return false;
        },
        seconds);
    if (found) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" did not appear on\n" << screenText();
  }

  // Waits until "expected" stands at "row", "column"; on failure the
  // screen is shown.
  ::testing::AssertionResult shows(int row, int column, const std::string& expected,
                                   double seconds = 10) const {
    if (waitUntil([&](const std::vector<std::string>& rows) {
          return row < int(rows.size()) && columnsOf(rows[row], column, int(characterCount(expected))) == expected;
        }, seconds))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << ", column " << column << " shows \""
                                         << at(row, column, expected) << "\", not \"" << expected << "\" on\n"
                                         << screenText();
  }

  // Waits until the screen stops changing for a moment.
  void settle() const {
    std::vector<std::string> last = lines();
    auto stableSince = std::chrono::steady_clock::now();
    auto deadline = stableSince + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline &&
           std::chrono::steady_clock::now() - stableSince < std::chrono::milliseconds(250)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      std::vector<std::string> now = lines();
      if (now != last) {
        last = now;
        stableSince = std::chrono::steady_clock::now();
      }
    }
  }

  std::string screenText() const {
    std::string text;
    for (const std::string& row : lines()) text += "|" + row + "\n";
    return text;
  }

  // Past the missing-workspace message and the title screen, to the main
  // screen with its prompt.
  void reachMainScreen() const {
    EXPECT_TRUE(waitFor("Press any key"));
    if (row(24).find("[515:") != std::string::npos) {
      keys({"Enter"});
      EXPECT_TRUE(waitFor("Version 2.10"));
    }
    keys({"Space"});
    EXPECT_TRUE(waitFor("??:"));
    settle();
  }

  // Types "line" and Enter, and waits for the screen to settle.
  void enter(const std::string& line) const {
    type(line);
    keys({"Enter"});
    settle();
  }

 private:
  std::string socket_;
  std::filesystem::path directory_;
};

// The terminal after the program: its exit line on the normal screen, the
// line discipline back in canonical mode with echo.
inline void expectTerminalGivenBack(const TmuxScreen& screen, const std::string& exitLine) {
  ASSERT_TRUE(screen.waitFor(exitLine)) << exitLine;
  EXPECT_FALSE(screen.alternateScreen());
  std::string text = screen.screenText();
  EXPECT_NE(text.find(" icanon "), std::string::npos) << text;
  EXPECT_NE(text.find(" echo "), std::string::npos) << text;
}

// Writes "text" to "path".
inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Whether a row holds braille cells (U+2800 to U+28FF), as a graph is
// drawn on a terminal without images.
inline bool showsBraille(const std::vector<std::string>& rows) {
  for (const std::string& row : rows)
    for (const char* lead : {"\xE2\xA0", "\xE2\xA1", "\xE2\xA2", "\xE2\xA3"})
      if (row.find(lead) != std::string::npos) return true;
  return false;
}

// A prepare step that makes workspace file "name" in the test's directory
// from "lines" run through batch mode, the last of them a save.
inline std::function<void(const std::filesystem::path&)> workspaceFrom(const std::string& name,
                                                                       const std::vector<std::string>& lines) {
  return [=](const std::filesystem::path& folder) {
    std::string input;
    for (const std::string& line : lines) input += line + "\n";
    input += "save " + name + "\n";
    writeFile(folder / "input.txt", input);
    runCommand("cd " + shellQuoted(folder.string()) + " && " + shellQuoted(CALCORRA_BINARY) +
               " --batch 0 < input.txt > /dev/null 2>&1");
  };
}

}  // namespace calcorra::testing
