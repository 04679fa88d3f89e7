// The help viewer's reading rule: reads of at most 80 characters, 70 of
// them shown, 22 reads a page, and no page after the one that ends the file.
#include "view/help_viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace calcorra {
namespace {

// A help file in memory.
struct HelpFile {
  std::string bytes;
  std::FILE* file;
  explicit HelpFile(std::string content) : bytes(std::move(content)) {
    file = bytes.empty() ? std::fopen("/dev/null", "r") : fmemopen(bytes.data(), bytes.size(), "r");
  }
  ~HelpFile() { std::fclose(file); }

  // Every read until the end, as the rows would show them.
  std::vector<std::string> reads() {
    std::vector<std::string> result;
    std::string piece;
    while (readHelpPiece(file, piece)) result.push_back(piece);
    return result;
  }
  // The pages of the viewer, each the shown texts of its rows; at most
  // 100, so that a viewer that never ends fails a test instead of hanging it.
  std::vector<std::vector<std::string>> pages() {
    std::vector<std::vector<std::string>> result;
    bool ended = false;
    while (!ended && result.size() < 100) result.push_back(readViewerPage(file, ended));
    return result;
  }
};

std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(HelpReading, ReadsStopAtTheLineEndOrAfterEightyCharacters) {
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += char('0' + i % 10);
  HelpFile file(hundred + "\nnext\n");
  std::vector<std::string> reads = file.reads();
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0], hundred.substr(0, 80));
  EXPECT_EQ(reads[1], hundred.substr(80));  // characters 81 to 100
  EXPECT_EQ(reads[2], "next");
  EXPECT_EQ(shownHelpText(reads[0]), hundred.substr(0, 70));
}

TEST(HelpReading, ALineOfEightyLeavesItsLineEndForAnEmptyRow) {
  std::string eighty(80, 'x');
  HelpFile file(eighty + "\n" + std::string(79, 'y') + "\n");
  std::vector<std::string> reads = file.reads();
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0], eighty);
  EXPECT_EQ(reads[1], "");
  EXPECT_EQ(reads[2], std::string(79, 'y'));  // 79 and the line end fill one read
}

TEST(HelpReading, CarriageReturnLineFeedIsOneLineEnd) {
  HelpFile file(std::string(79, 'a') + "\r\nb\rc\r\n");
  std::vector<std::string> reads = file.reads();
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0], std::string(79, 'a'));
  EXPECT_EQ(reads[1], "b\rc");  // a lone carriage return is a character
}

TEST(HelpReading, LastLineWithoutLineEnd) {
  HelpFile file("first\nlast");
  EXPECT_EQ(file.reads(), (std::vector<std::string>{"first", "last"}));
}

TEST(HelpReading, ShownTextIsSafeForAnyBytes) {
  EXPECT_EQ(shownHelpText(std::string("a\0b", 3)), "a b");
  // Tabs stop at window columns of 8; the text starts at column 2, so the
  // first stop is 6 columns on.
  EXPECT_EQ(shownHelpText("\tx"), "      x");
  EXPECT_EQ(shownHelpText("abcdef\tx"), "abcdef        x");  // column 8 reached: on to 16
  EXPECT_EQ(shownHelpText(std::string(60, 't') + "\t\t\tend").size(), 70u);
  std::string binary;
  for (int byte = 1; byte < 256; ++byte) binary += char(byte);
  EXPECT_EQ(shownHelpText(binary).size(), 70u);
}

TEST(HelpPages, PageCountsAtTheEdges) {
  struct Case {
    std::string text;
    std::vector<size_t> rowsPerPage;
  };
  const std::string eighty(80, 'x');
  const Case cases[] = {
      {"", {0}},  // an empty file: one page with the frame only
      {numberedLines(1), {1}},
      {numberedLines(21), {21}},
      {numberedLines(22), {22}},  // the last line fills the page: that page is the last
      {numberedLines(23), {22, 1}},
      {numberedLines(44), {22, 22}},
      {numberedLines(45), {22, 22, 1}},
      {numberedLines(21) + "last", {22}},  // no line end after the last line
      {numberedLines(22) + "\r\n", {22, 1}},  // an empty line is text
      // A line of 80 leaves its line end for a read of its own, an empty row.
      {numberedLines(21) + eighty + "\n", {22, 1}},
  };
  for (const Case& c : cases) {
    HelpFile file(c.text);
    std::vector<size_t> rows;
    for (const auto& page : file.pages()) rows.push_back(page.size());
    EXPECT_EQ(rows, c.rowsPerPage) << c.text.size() << " bytes";
  }
  HelpFile file(numberedLines(23));
  auto pages = file.pages();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_FALSE(pages[0].empty());
  ASSERT_FALSE(pages[1].empty());
  EXPECT_EQ(pages[0][0], "line 1");
  EXPECT_EQ(pages[1][0], "line 23");
}

// The help file shipped fills its last page (16 of 22 lines): the page
// that says it is the last is the last.
TEST(HelpPages, TheShippedFileEndsOnThePageThatSaysSo) {
  std::FILE* shipped = std::fopen(CALCORRA_SOURCE_DATA_DIR "/calcorra.hlp", "r");
  ASSERT_NE(shipped, nullptr);
  std::vector<std::vector<std::string>> pages;
  for (bool ended = false; !ended;) pages.push_back(readViewerPage(shipped, ended));
  std::fclose(shipped);
  ASSERT_FALSE(pages.back().empty());
  EXPECT_NE(pages.back().back().find("This is the last page"), std::string::npos) << pages.size() << " pages";
}

TEST(HelpPages, AReadErrorEndsTheViewer) {
  std::FILE* directory = std::fopen("/", "r");
  ASSERT_NE(directory, nullptr);
  bool ended = false;
  EXPECT_TRUE(readViewerPage(directory, ended).empty());
  EXPECT_TRUE(ended);
  std::fclose(directory);
}

TEST(HelpFile, AFifoInPlaceOfTheHelpFileIsPassedOver) {
  // In a child, so that a wait on the FIFO fails the test instead of hanging it.
  std::string pattern = (std::filesystem::temp_directory_path() / "calcorra-help-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string fifo = pattern + "/calcorra.hlp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);
    struct stat info;
    std::FILE* file = chdir(pattern.c_str()) == 0 ? openHelpFile() : nullptr;
    // The installed or the source tree's copy, a regular file.
    _exit(file != nullptr && fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::filesystem::remove_all(pattern);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace calcorra
