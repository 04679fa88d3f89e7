// Values handed on or shown: the full-precision and the readable text, CSV
// fields and rows, and :yank and :export on a workspace.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "colon/csv_export.h"
#include "colon/value_text.h"
#include "colon_session.h"

namespace calcorra::testing {
namespace {

namespace fs = std::filesystem;

// Two things are checked for each value: the exact characters, and that they lose nothing when
// parsed again. Either alone would pass a wrong result: a 17-digit text always reads back but may
// be longer than needed, and a short one may read back as a neighbouring double.
TEST(ValueText, ShortestTextThatReadsBackTheSameDouble) {
  struct Case {
    double value;
    const char* text;
  };
  // Doubles near 1.2e17 lie 16 apart, so 123456789012345678 is stored as 123456789012345680. The
  // expected texts also take the shorter notation: that value needs 18 characters in fixed form
  // and 22 with an exponent, while 1e+20 beats 21 digits.
  const Case cases[] = {
      {0.1 + 0.2, "0.30000000000000004"},  // 17 digits: 0.3 would read back as another double
      {1.0 / 3, "0.3333333333333333"},     // 16 digits are enough
      {-2.5, "-2.5"},
      {3, "3"},
      {1e20, "1e+20"},
      {123456789012345678.0, "123456789012345680"},
      {5e-324, "5e-324"},  // the smallest subnormal
      {DBL_MAX, "1.7976931348623157e+308"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fullPrecisionText(c.value), c.text) << c.text;
    EXPECT_EQ(std::strtod(fullPrecisionText(c.value).c_str(), nullptr), c.value) << c.text;
  }
}

TEST(ValueText, ReadableToFifteenDigitsWithoutTrailingZeros) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {std::nextafter(1e-10, 0.0), "1e-10"},  // the default solvedif: 9.999999999999999e-11 in full
      {200000, "200000"},                     // fixed while the exponent is below 15 ...
      {123456789012345, "123456789012345"},
      {1e15, "1e+15"},  // ... exponent form from there
      {1e21, "1e+21"},
      {0.1 + 0.2, "0.3"},  // 0.30000000000000004 rounds to 15 digits
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345678.0, "1.23456789012346e+17"},
      {0.0001, "0.0001"},  // fixed down to an exponent of -4 ...
      {1e-5, "1e-05"},     // ... exponent form below
      {0, "0"},
      {-0.0, "-0"},
      {-2.5, "-2.5"},
      {-1e-300, "-1e-300"},
      {DBL_MAX, "1.79769313486232e+308"},
  };
  // Comparing text rather than numbers is what tells -0 from 0, since the two doubles compare
  // equal.
  for (const Case& c : cases) EXPECT_EQ(readableText(c.value), c.text) << c.text;
}

TEST(Csv, FieldsQuotedOnlyWhereTheyNeedIt) {
  struct Case {
    const char* field;
    const char* written;
  };
  // A comma, a double quote, a line feed or a carriage return brings the quotes, and a quote
  // inside is doubled. Spaces and an inner equals sign do not.
  const Case cases[] = {
      {"y = 2*x", "y = 2*x"},    {"", ""},
      {"f(a,b)", "\"f(a,b)\""},  {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a\nb", "\"a\nb\""},      {"a\rb", "\"a\rb\""},
  };
  for (const Case& c : cases) EXPECT_EQ(csvField(c.field), c.written) << c.field;
  // The empty last field still leaves its comma, so the row keeps three columns.
  EXPECT_EQ(csvRow({"a", "b,c", ""}), "a,\"b,c\",\r\n");
}

// What a spreadsheet would run as a formula gets a quote before it, as
// OWASP advises for CSV files; numbers stay numbers.
TEST(Csv, TextThatStartsLikeAFormulaIsKeptText) {
  struct Case {
    const char* field;
    const char* written;
  };
  // Only the first character counts, so " =1" and "x=-2" pass unchanged. After a sign, the whole
  // text must read as a number to stay bare: "-.5" does, "-." has no digit, and
  // "-w+1.00000000000000" goes on as an expression. The apostrophe goes inside any quoting, as
  // "\rx" shows.
  const Case cases[] = {
      {"=1+2", "'=1+2"},
      {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
      {"+x", "'+x"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"=HYPERLINK(\"http://h\",\"go\")", "\"'=HYPERLINK(\"\"http://h\"\",\"\"go\"\")\""},
      {"-", "'-"},
      {"-.", "'-."},
      {"-w+1.00000000000000", "'-w+1.00000000000000"},
      {"-2.5", "-2.5"},
      {"-1.50000000000000", "-1.50000000000000"},
      {"+3", "+3"},
      {"-.5", "-.5"},
      {"-1.2E+002", "-1.2E+002"},
      {"-1e+20", "-1e+20"},
      {"x=-2", "x=-2"},
      {" =1", " =1"},
      {"'quoted", "'quoted"},
      {"!Error!", "!Error!"},
  };
  for (const Case& c : cases) EXPECT_EQ(csvField(c.field), c.written) << c.field;
}

TEST(Yank, FormulasAndVariablesAtFullPrecision) {
  auto s = newSession();
  s->enterLines({"x = 0.1+0.2", "y = x*3", "1/3", "q + 1", "z = q", "f(t) = t/0"});
  // The label repeats the argument, so #2 and y give one number under two names.
  s->enterLines({":yank x", ":yank #2", ":yank #3", ":yank y"});
  EXPECT_EQ(s->host.shown, (std::vector<std::string>{"x=0.30000000000000004", "#2=0.9000000000000001",
                                                     "#3=0.3333333333333333", "y=0.9000000000000001"}));
  // 606 answers a formula or variable that exists but lacks a value, here because q has none; 605
  // a name or number that was never entered; 604 a missing argument.
  s->enterLines({":yank #4", ":yank z", ":yank nope", ":yank #9", ":yank"});
  EXPECT_EQ(s->ui.numbers(), (std::vector<int>{606, 606, 605, 605, 604}));
  EXPECT_EQ(s->ui.messages[0].text, "No action: '#4' has no value.");
  EXPECT_EQ(s->ws.lastFormula, 4);  // nothing entered, nothing evaluated in the workspace
}

TEST(Export, TheWorkspaceAsRowsWrittenInPlace) {
  // mkdtemp overwrites the six X's in this string with a unique ending, so it needs a writable
  // buffer.
  std::string pattern = (fs::temp_directory_path() / "calcorra-export-XXXXXX").string();
  fs::path dir = mkdtemp(pattern.data());
  auto s = newSession();
  // The definition of g takes no formula number, so y becomes formula 2.
  s->enterLines({"x = 0.1+0.2", "g(a, b) = a*b", "y = g(x,2)", "w + 1", "-w", "-2.5*2", "v = -2.5"});
  std::string file = (dir / "w.csv").string();
  s->enter(":export " + file);
  std::ifstream in(file, std::ios::binary);
  // Formula rows hold the displayed result and variable rows the full precision, hence
  // 0.30000000000000 and 0.30000000000000004 for x. A variable without a value, like w, has the
  // flag 0 and an empty last field.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "formula,1,assignment,x = 0.1+0.2,x=0.30000000000000\r\n"
            "formula,2,dependent,\"y = g(x,2)\",y=0.60000000000000\r\n"
            "formula,3,open,w + 1,w+1.00000000000000\r\n"
            "formula,4,open,'-w,'-w\r\n"
            "formula,5,constant,'-2.5*2,-5.00000000000000\r\n"
            "formula,6,assignment,v = -2.5,v=-2.50000000000000\r\n"
            "function,1,\"g(a, b) = a*b\"\r\n"
            "variable,x,1,0.30000000000000004\r\n"
            "variable,y,1,0.6000000000000001\r\n"
            "variable,w,0,\r\n"
            "variable,v,1,-2.5\r\n");
  s->enter(":export " + (dir / "missing" / "w.csv").string());
  EXPECT_EQ(s->ui.numbers(), std::vector<int>{510});
  EXPECT_EQ(s->ws.stepStatus, StepStatus::failed);
  // The one entry is w.csv from the first export.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no file left behind
  fs::remove_all(dir);
}

}  // namespace
}  // namespace calcorra::testing
