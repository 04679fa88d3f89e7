// :hist: the lines of the run, numbered, the last 200 kept.
#include <gtest/gtest.h>

#include "colon/colon_words.h"
#include "colon/history.h"
#include "colon_session.h"

namespace calcorra::testing {
namespace {

TEST(History, NumbersStayWhileOldLinesDropOut) {
  History history;
  for (int k = 1; k <= 205; ++k) rememberLine(history, "line " + std::to_string(k));
  rememberLine(history, "");  // not remembered
  EXPECT_EQ(history.lines.size(), size_t(kHistoryLines));
  EXPECT_EQ(historyLine(history, 5), nullptr);
  for (int k : {6, 205}) {
    const std::string* line = historyLine(history, k);
    ASSERT_NE(line, nullptr) << "line " << k;
    EXPECT_EQ(*line, "line " + std::to_string(k));
  }
  EXPECT_EQ(historyLine(history, 206), nullptr);
  EXPECT_EQ(historyLine(history, -1), nullptr);
  std::vector<std::string> listing = historyListing(history);
  ASSERT_EQ(listing.size(), size_t(kHistoryLines));
  EXPECT_EQ(listing.front(), "   6  line 6");
  EXPECT_EQ(listing.back(), " 205  line 205");
}

TEST(History, RemembersEveryLineAndPutsOneBackOnTheInputLine) {
  auto s = newSession();
  s->enterLines({"x = 3", "#", "fix 2", ":nope", ":hist"});
  EXPECT_EQ(s->host.shown.back(), "History\n   1  x = 3\n   2  #\n   3  fix 2\n   4  :nope\n   5  :hist");
  s->enter(":hist 1");
  EXPECT_EQ(s->shell.loop.inputLine, "x = 3");
  EXPECT_EQ(s->ws.stepStatus, StepStatus::lineFilled);  // as copy leaves it: the cursor at the end
}

// Only digits name a line, and a number too large for any line names none
// (65537 is 1 in 16 bits); the message names what was given.
TEST(History, AnythingButTheNumberOfALineIsRefused) {
  for (const char* argument : {"99", "0", "65537", "4294967297", "99999999999999999999", "x", "-1", "+1", "1x", "#1"}) {
    auto s = newSession();
    s->enter("x = 3");
    s->enter(std::string(":hist ") + argument);
    ASSERT_EQ(s->ui.numbers(), std::vector<int>{603}) << argument;
    EXPECT_EQ(s->ui.messages[0].text, "No line '" + std::string(argument) + "' in the history.");
    EXPECT_EQ(s->ws.stepStatus, StepStatus::failed) << argument;
    EXPECT_EQ(s->shell.loop.inputLine, std::string(":hist ") + argument);  // kept for correcting
  }
}

}  // namespace
}  // namespace calcorra::testing
