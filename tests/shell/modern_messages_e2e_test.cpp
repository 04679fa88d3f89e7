// Modern mode's messages and windows on the real screen, each beside the
// same keys in the default mode, which keeps the PC program's behaviour.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/screen_tmux.h"

namespace calcorra {
namespace {

namespace fs = std::filesystem;
using testing::TmuxScreen;
using testing::writeFile;

// The main screen of a fresh start, in modern mode (no title screen) or not.
void reachMain(const TmuxScreen& screen, bool modern) {
  if (modern) {
    ASSERT_TRUE(screen.waitFor("??:"));
    screen.settle();
  } else {
    screen.reachMainScreen();
  }
}

// A refused call, then the corrected line typed at once: modern mode takes
// the dismissing key as the corrected line's first, over the line kept
// selected; the default mode swallows the key and types after the kept line.
TEST(ModernMessages, TheDismissingKeyStartsTheNextLine) {
  for (bool modern : {true, false}) {
    TmuxScreen screen(modern ? "--modern 0" : "0");
    reachMain(screen, modern);
    screen.enter("heron(a,b,c) = a*b*c");
    screen.type("heron(3,4)");
    screen.keys({"Enter"});
    ASSERT_TRUE(screen.waitFor("[090:01] Error: Function 'heron' requires 3 variable(s). <Press any key>"));
    screen.type("heron(3,4,5)");
    screen.settle();
    if (modern) {
      EXPECT_TRUE(screen.shows(23, 1, "??: heron(3,4,5) "));
      screen.keys({"Enter"});
      EXPECT_TRUE(screen.waitFor("heron(3,4,5) --> 60."));
    } else {
      EXPECT_TRUE(screen.shows(23, 1, "??: heron(3,4)eron(3,4,5) "));
    }
  }
}

// After an error the kept line shows in the input colours swapped; an
// editing key edits it, and the colours come back.
TEST(ModernMessages, TheLineAfterAnErrorIsSelectedAndEditable) {
  for (bool modern : {true, false}) {
    TmuxScreen screen(modern ? "--modern 0" : "0");
    reachMain(screen, modern);
    testing::Cell typed = screen.cells()[23][5];  // blank before any line
    screen.type("2+3#");
    screen.keys({"Enter"});
    ASSERT_TRUE(screen.waitFor("[160:01] Input error: unknown symbol(s)."));
    screen.keys({"Enter"});
    ASSERT_TRUE(screen.waitFor("Memory avail"));
    screen.settle();
    testing::Cell kept = screen.cells()[23][5];
    EXPECT_EQ(kept.character, "2");
    if (modern) {
      EXPECT_EQ(kept.foreground, typed.background);
      EXPECT_EQ(kept.background, typed.foreground);
    } else {
      EXPECT_EQ(kept.background, typed.background);
    }
    screen.keys({"BSpace"});
    screen.settle();
    EXPECT_TRUE(screen.shows(23, 1, "??: 2+3 "));
    EXPECT_EQ(screen.cells()[23][5].background, typed.background);
    screen.keys({"Enter"});
    EXPECT_TRUE(screen.waitFor("2+3 --> 5."));
  }
}

// The ':' of the next line closes the :hist window and starts that line.
TEST(ModernMessages, ACharacterClosesAListAndStartsTheLine) {
  for (bool modern : {true, false}) {
    TmuxScreen screen(modern ? "--modern 0" : "0");
    reachMain(screen, modern);
    screen.enter("1+1");
    screen.enter(":hist");
    ASSERT_TRUE(screen.waitFor("<Press any key>"));
    screen.type(":modern");
    screen.keys({"Enter"});
    // modern: the whole line reached the input line; default: the ':' only
    // closed the list, and "modern" is a formula with an unknown variable.
    EXPECT_TRUE(screen.waitFor(modern ? "[650:" : "modern --> modern"));
  }
}

// F2 and F3 in modern mode: a character closes them and starts the line,
// Esc ends the status lines; by default the key is swallowed and the
// status screen takes seventeen keys.
TEST(ModernMessages, InternalFunctionsAndStatusLines) {
  for (bool modern : {true, false}) {
    TmuxScreen screen(modern ? "--modern 0" : "0");
    reachMain(screen, modern);
    screen.keys({"F2"});
    ASSERT_TRUE(screen.waitFor("Internal Functions"));
    screen.keys({"x"});
    ASSERT_TRUE(screen.waitFor("Memory avail"));
    screen.settle();
    EXPECT_TRUE(screen.shows(23, 1, modern ? "??: x " : "??:   "));
    screen.keys({"F3"});
    ASSERT_TRUE(screen.waitFor("[500:01] STATUS:"));
    screen.keys({"Escape"});
    if (modern) {
      EXPECT_TRUE(screen.waitFor("Memory avail"));
    } else {
      EXPECT_TRUE(screen.waitFor("[500:01]   Numeric Format"));
    }
  }
}

// Esc closes the help in modern mode, PgUp and Backspace go back a page;
// by default Esc and Backspace turn the page as any key does.
TEST(ModernMessages, HelpClosesOnEscAndPagesBack) {
  std::string help;
  for (int i = 1; i <= 30; ++i) help += "help line " + std::to_string(i) + "\n";
  for (bool modern : {true, false}) {
    TmuxScreen screen(modern ? "--modern 0" : "0", 80, 25, {},
                      [&](const fs::path& folder) { writeFile(folder / "calcorra.hlp", help); });
    reachMain(screen, modern);
    screen.type("1+2");
    screen.keys({"F1"});
    ASSERT_TRUE(screen.waitFor("help line 1 "));
    screen.keys({"PageDown"});
    ASSERT_TRUE(screen.waitFor("help line 23"));
    screen.keys({"BSpace"});
    if (modern) {
      ASSERT_TRUE(screen.waitFor("help line 1 "));
      screen.keys({"PageDown"});
      ASSERT_TRUE(screen.waitFor("help line 23"));
      screen.keys({"PageUp"});
      ASSERT_TRUE(screen.waitFor("help line 1 "));
      screen.keys({"Escape"});
    }
    ASSERT_TRUE(screen.waitFor("Memory avail"));  // default: Backspace turned past the last page
    EXPECT_TRUE(screen.shows(23, 1, "??: 1+2 "));
    screen.keys({"F1"});
    ASSERT_TRUE(screen.waitFor("help line 1 "));
    screen.keys({"Escape"});
    if (modern) {
      EXPECT_TRUE(screen.waitFor("Memory avail"));
    } else {
      EXPECT_TRUE(screen.waitFor("help line 23"));
    }
  }
}

// Modern mode starts without the title screen, and quit saves to the
// file the run opened; by default quit saves calcorra.dat.
TEST(ModernMessages, NoTitleAndQuitSavesToTheOpenedFile) {
  for (bool modern : {true, false}) {
    TmuxScreen screen(modern ? "--modern work.dat" : "work.dat");
    ASSERT_TRUE(screen.waitFor("[515:01] Error: file not found"));
    screen.keys({"Enter"});
    if (modern) {
      ASSERT_TRUE(screen.waitFor("??:"));
      EXPECT_EQ(screen.screenText().find("Version 2.10"), std::string::npos);
    } else {
      ASSERT_TRUE(screen.waitFor("Version 2.10"));
      screen.keys({"Space"});
    }
    screen.settle();
    screen.enter("1+1");
    screen.enter("quit");
    ASSERT_TRUE(screen.waitUntil([&](const auto&) { return fs::exists(screen.directory() / "calcorra.dat") ||
                                                            fs::exists(screen.directory() / "work.dat"); }));
    EXPECT_EQ(fs::exists(screen.directory() / "work.dat"), modern);
    EXPECT_EQ(fs::exists(screen.directory() / "calcorra.dat"), !modern);
  }
}

// A long name and two operands side by side are refused in modern mode
// with the line kept; command words are no formulas.  By default both
// lines are taken as the PC program took them.
TEST(ModernMessages, LongNamesAndMissingOperatorsAreRefused) {
  for (bool modern : {true, false}) {
    TmuxScreen screen(modern ? "--modern 0" : "0");
    reachMain(screen, modern);
    screen.enter("fix 2");
    EXPECT_TRUE(screen.shows(24, 1, "Memory avail"));  // a command word, no formula to refuse
    screen.type("monthly_paymentB = 2");
    screen.keys({"Enter"});
    if (modern) {
      ASSERT_TRUE(screen.waitFor("[660:01] Error: name 'monthly_paymentB' is over 10 characters."));
      screen.keys({"Escape"});
      screen.settle();
      EXPECT_TRUE(screen.shows(23, 1, "??: monthly_paymentB = 2"));  // selected: the next line replaces it
    } else {
      EXPECT_TRUE(screen.waitFor("monthly_pa:2.00"));  // the name cut to 10 characters
    }
    screen.type("3 4");
    screen.keys({"Enter"});
    if (modern) {
      EXPECT_TRUE(screen.waitFor("[661:01] Error: no operator between '3' and '4' (column 3)."));
    } else {
      EXPECT_TRUE(screen.waitFor("3 4 --> 3.00"));
    }
  }
}

// While a line is typed, modern mode shows its value or what is wrong
// with it at the right of the input line; the default mode shows nothing.
TEST(ModernMessages, LivePreview) {
  for (bool modern : {true, false}) {
    TmuxScreen screen(modern ? "--modern 0" : "0");
    reachMain(screen, modern);
    screen.enter("x = 4");
    screen.type("2*x");
    screen.settle();
    EXPECT_EQ(screen.row(23).find("--> 8.") != std::string::npos, modern) << screen.screenText();
    screen.type("+(1");
    screen.settle();
    EXPECT_EQ(screen.row(23).find("Input error: unbalanced parentheses.") != std::string::npos, modern);
    screen.type(")");
    screen.keys({"Enter"});
    // The preview added nothing to the workspace: this is formula 1.
    EXPECT_TRUE(screen.waitFor(" 1\u25BA 2*x+(1) --> 9."));
  }
}

}  // namespace
}  // namespace calcorra
