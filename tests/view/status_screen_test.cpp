// The status screen's seventeen lines, each shown as message 500.
#include "view/status_screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "formula/settings.h"
#include "formula/workspace.h"
#include "support/recording_ui.h"

namespace calcorra {
namespace {

// The whole array is compared at once, so a changed default, a reworded label or two swapped lines
// each fail here.
TEST(StatusScreen, InitialSettings) {
  // The outer braces open the std::array and the inner ones its elements. Too many strings would
  // not compile, while too few would leave empty strings at the end and fail the comparison.
  const std::array<std::string, kStatusLines> expected{{
      "STATUS: Calcorra options & their (commands):",
      "  Numeric Format (fix or sci): FIXED, 15 decimals",
      "  Graphics video mode (graphon) = 0",
      "  Graphics text mode (graphoff) = 0",
      "  Solve derivative difference (solvedif) = 1e-10",
      "  Solve max number of iterations (iterations) = 100",
      "  Formula foreground color (clrformf) = 11",
      "  Formula background color (clrformb) = 1",
      "  Input foreground color (clrinpuf) = 0",
      "  Input background color (clrinpub) = 7",
      "  Function foreground color (clrfuncf) = 1",
      "  Function background color (clrfuncb) = 7",
      "  Variable foreground color (clrvarif) = 4",
      "  Variable background color (clrvarib) = 7",
      "  Message foreground color (clrmessf) = 1",
      "  Message background color (clrmessb) = 3",
      "  Boarder color (clrboard) = 15",
  }};
  EXPECT_EQ(statusLines(Settings{}), expected);
}

TEST(StatusScreen, NumericFormatAndSignedValues) {
  Settings settings;
  setScientificFormat(settings, 4);
  // Index 1 is the format line, as the heading takes index 0.
  EXPECT_EQ(statusLines(settings)[1], "  Numeric Format (fix or sci): SCIENTIFIC, 4 decimals");
  setFixedFormat(settings, 2);
  EXPECT_EQ(statusLines(settings)[1], "  Numeric Format (fix or sci): FIXED, 2 decimals");
  setScientificFormat(settings, 0);  // sci 0 is fixed with no decimals
  EXPECT_EQ(statusLines(settings)[1], "  Numeric Format (fix or sci): FIXED, 0 decimals");
  // A negative mode and the color 99 below must appear as stored, neither clamped nor replaced.
  settings.graphon = -3;
  // Leading zeros do not count as digits: 1.23456789e-4 rounds to 1.2346e-4, shown without an
  // exponent, unlike the default 1e-10.
  settings.solvedif = 0.000123456789;  // five significant digits: 0.00012346
  settings.clrboard = 99;
  auto lines = statusLines(settings);
  EXPECT_EQ(lines[2], "  Graphics video mode (graphon) = -3");
  EXPECT_EQ(lines[4], "  Solve derivative difference (solvedif) = 0.00012346");
  EXPECT_EQ(lines[16], "  Boarder color (clrboard) = 99");
}

TEST(StatusScreen, SeventeenMessagesNumbered500) {
  auto ws = std::make_unique<Workspace>(int64_t{1} << 20);
  // The index counts from 0 but messages carry the number counted from 1, so 2 is reported as 3.
  ws->currentFormula = 2;
  testing::RecordingUi ui;
  showStatusScreen(Settings{}, ui, *ws);
  // ASSERT stops the test on a wrong count, which keeps the access to messages[16] below in range.
  ASSERT_EQ(ui.messages.size(), 17u);
  for (const auto& message : ui.messages) {
    EXPECT_EQ(message.number, 500);
    EXPECT_EQ(message.formulaNumber, 3);
  }
  EXPECT_EQ(ui.messages[16].text, "  Boarder color (clrboard) = 15");
}

}  // namespace
}  // namespace calcorra
