// Pasting into the full-screen program: tmux sends a buffer in bracketed
// paste mode (paste-buffer -p) when the program has asked for it, with
// each line end as a carriage return.  Pasting is the same in modern mode.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/screen_tmux.h"

namespace calcorra::testing {
namespace {

const std::string kFourLines = "1+1\n2+)\nx=3\ny=x*2\n";

// The arguments of a run in the default mode and one in modern mode.
class Paste : public ::testing::TestWithParam<const char*> {
 protected:
  Paste() : screen_(GetParam()) {
    if (std::string(GetParam()).starts_with("--modern")) {
      EXPECT_TRUE(screen_.waitFor("??:"));  // modern mode shows no title screen
      screen_.settle();
    } else {
      screen_.reachMainScreen();
    }
  }

  void paste(const std::string& text) const {
    writeFile(screen_.directory() / "paste.txt", text);
    screen_.tmux("load-buffer " + shellQuoted((screen_.directory() / "paste.txt").string()));
    screen_.tmux("paste-buffer -p -t main");
  }

  TmuxScreen screen_;
};

TEST_P(Paste, EachLineIsEnteredAndAnErrorWaitsForAKey) {
  paste(kFourLines);
  ASSERT_TRUE(screen_.waitFor("[170:01] Input error: unbalanced parentheses."));
  screen_.settle();
  EXPECT_TRUE(screen_.shows(22, 1, " 1| 1+1 --> 2.00000000000000")) << "the line before it was entered";
  EXPECT_TRUE(screen_.shows(23, 1, "??: 2+)  ")) << "the failing line shows on the input line";
  EXPECT_EQ(screen_.screenText().find("x=3"), std::string::npos) << "the rest waits for the key";

  screen_.keys({"Space"});
  ASSERT_TRUE(screen_.waitFor("y=x*2 --> y=6.00000000000000"));
  screen_.settle();
  EXPECT_TRUE(screen_.shows(22, 1, " 2► y=x*2 --> y=6.00000000000000"));
  EXPECT_TRUE(screen_.shows(1, 45, "│         x:3.00000000000000"));
  EXPECT_TRUE(screen_.shows(23, 1, "??:" + std::string(75, ' '))) << "the kept line did not carry over";
}

TEST_P(Paste, EscapeAtTheMessageDropsTheRest) {
  paste(kFourLines);
  ASSERT_TRUE(screen_.waitFor("[170:01]"));
  screen_.keys({"Escape"});
  ASSERT_TRUE(screen_.waitFor("[680:01] Paste stopped: 2 lines not entered. <Press any key>"));
  screen_.keys({"Space"});
  screen_.settle();
  EXPECT_TRUE(screen_.shows(23, 1, "??: 2+)  ")) << "the failed line is kept, as after any error";
  EXPECT_EQ(screen_.screenText().find("x=3"), std::string::npos);
  EXPECT_EQ(screen_.screenText().find(" 2|"), std::string::npos);
}

TEST_P(Paste, TextWithoutALineEndIsTypedAtTheCursor) {
  screen_.type("1+9");
  screen_.keys({"Left", "Left"});
  paste("23");
  ASSERT_TRUE(screen_.shows(23, 1, "??: 123+9  "));
  EXPECT_EQ(screen_.cursor(), "8,23\n") << "the cursor after the pasted text";
  screen_.keys({"Enter"});
  EXPECT_TRUE(screen_.waitFor("123+9 --> 132.000000000000"));
}

TEST_P(Paste, TheFirstLineGoesOnWhatIsTypedAndTheLastTextStaysTyped) {
  screen_.type("1+9");
  screen_.keys({"Left", "Left"});
  paste("0\n7*7\n5-");
  ASSERT_TRUE(screen_.waitFor("7*7 --> 49.0000000000000"));
  EXPECT_TRUE(screen_.waitFor("10+9 --> 19.0000000000000"));
  EXPECT_TRUE(screen_.shows(23, 1, "??: 5-  "));
  screen_.type("1");
  screen_.keys({"Enter"});
  EXPECT_TRUE(screen_.waitFor("5-1 --> 4.00000000000000"));
}

// The replace question takes no pasted key, neither from the paste that
// asked it nor from one pasted while it waits: "n" would answer it.
TEST_P(Paste, AQuestionWaitsForARealKey) {
  paste("f(a)=a\nf(a)=2*a\nn\n");
  ASSERT_TRUE(screen_.waitFor("Function 'f' exists.  Replace (y or n)?"));
  paste("n\n3+3\n");
  screen_.settle();
  EXPECT_NE(screen_.row(24).find("Replace (y or n)?"), std::string::npos) << screen_.screenText();
  screen_.keys({"y"});
  ASSERT_TRUE(screen_.waitFor("3+3 --> 6.00000000000000"));
  screen_.settle();
  EXPECT_TRUE(screen_.shows(2, 0, "│  1:f(a)=2*a ")) << "replaced by the real key";
  EXPECT_TRUE(screen_.shows(20, 1, " 1► n --> n ")) << "each pasted n was a line of its own";
  EXPECT_TRUE(screen_.shows(21, 1, " 2► n --> n "));
  EXPECT_TRUE(screen_.shows(23, 1, "??:" + std::string(75, ' ')));
}

INSTANTIATE_TEST_SUITE_P(Modes, Paste, ::testing::Values("0", "--modern 0"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Default" : "Modern"); });

// Pasted on the title screen once its wait is over, the lines wait for the
// key that ends it.
TEST(PasteOnTitle, WaitsForTheKeyThatEndsTheTitle) {
  TmuxScreen screen("0");
  ASSERT_TRUE(screen.waitFor("Version 2.10"));
  std::this_thread::sleep_for(std::chrono::milliseconds(4500));
  writeFile(screen.directory() / "paste.txt", "4*4\n");
  screen.tmux("load-buffer " + shellQuoted((screen.directory() / "paste.txt").string()));
  screen.tmux("paste-buffer -p -t main");
  screen.settle();
  EXPECT_TRUE(screen.shows(11, 35, "Version 2.10"));
  screen.keys({"Space"});
  EXPECT_TRUE(screen.waitFor("4*4 --> 16.0000000000000", 8));
}

}  // namespace
}  // namespace calcorra::testing
