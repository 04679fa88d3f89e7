// The workspace file: its bytes, built here independently from the layout,
// the checks that refuse damaged files, the out-of-memory paths, and safe saving.
#include "io/workspace_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>

#include "eval/recalculation.h"
#include "formula/settings.h"
#include "formula/workspace.h"
#include "io/format.h"
#include "io/report.h"
#include "support/recording_ui.h"

namespace calcorra {
namespace {

namespace fs = std::filesystem;
using testing::RecordingUi;

// ---- an independent builder of file bytes, straight from the layout ----

struct Bytes {
  // Grows only at its end. The methods return the builder itself, so a chain of calls writes the
  // fields in file order.
  std::string data;
  Bytes& raw(std::string_view text) { data.append(text); return *this; }
  // Keeps the low eight bits, so a negative int comes out as two's complement: -1 becomes 0xFF.
  Bytes& byte(int value) { data.push_back(char(value & 0xFF)); return *this; }
  // Low byte first. -2 gives FE FF, and a count pushed below zero wraps the same way, so a stored
  // -1 reads as 65535 when taken as unsigned.
  Bytes& i16(int value) { return byte(value).byte(value >> 8); }
  // The bit pattern is shifted out from its low end, which gives the same eight bytes whatever the
  // byte order of the machine running the test.
  Bytes& f64(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    for (int at = 0; at < 8; ++at) byte(int(bits >> (8 * at)));
    return *this;
  }
  Bytes& fill(size_t count, int value = 0) { data.append(count, char(value)); return *this; }
  // Takes 11 bytes whatever the length: "f" is one character, the zero and 9 fill bytes; a
  // ten-character name has no fill. The text must not exceed 10 characters, or the unsigned
  // subtraction wraps to a huge fill count.
  Bytes& name(std::string_view text, int junk = 0) {  // junk: what follows the terminator
    raw(text).byte(0);
    return fill(10 - text.size(), junk);
  }
  Bytes& line(std::string_view text) { return raw(text).byte('\n'); }
};

// Tokens as 12-byte records; "junk" fills the bytes that carry no meaning.
std::string numberToken(double value, int junk = 0) { return Bytes{}.byte('n').f64(value).fill(3, junk).data; }
// 1 kind byte, 2 index bytes and 9 without meaning make up the 12. The index is an int so that
// refused values such as -20 or 200 can be written too.
std::string indexToken(char kind, int index, int junk = 0) {
  return Bytes{}.byte(kind).i16(index).fill(9, junk).data;
}
std::string operatorToken(char kind, int junk = 0) { return Bytes{}.byte(kind).fill(11, junk).data; }

struct FormulaSpec {
  std::string source, result;
  std::vector<std::string> tokens;
  // -1 stands for a formula without a dependent variable; other values are variable slots.
  int dependentVar = -1;
  int varRefs = -2;
  // Written as one byte. A listed formula with 0 here is refused with message 560.
  int inUse = 1;
  // Changes the number in the record, not the token records that follow, so count and content can
  // be made to disagree.
  int countShift = 0;  // added to the stored token count
};

struct FunctionSpec {
  // The slot is stored in the entry itself, because free slots are left out of the file. An int
  // allows -1, 200 or 999 for the refusal cases.
  int slot;
  std::string name;
  std::vector<std::string> parameters;
  std::vector<std::string> body;
  std::string source;
  int parameterShift = 0;  // added to the stored parameter count
};

struct VariableSpec {
  int slot;
  std::string name;
  int known;
  double value;
};

// Everything a file holds, with defaults of the initial settings.
struct FileSpec {
  std::vector<FormulaSpec> formulas;
  std::vector<FunctionSpec> functions;
  std::vector<VariableSpec> variables;
  // These move the three header counts away from the real number of entries. With all three at 0
  // the header agrees with the lists above.
  int lastFormulaShift = 0, variableCountShift = 0, functionCountShift = 0;
  int reservedJunk = 0;  // fills reserved fields and name tails
  // build() starts reading at index 3 and takes the three counts from the list sizes, so the first
  // three elements have no effect on the bytes.
  std::array<int, 7> words{0, 0, 0, 15, 0, 0, 100};  // counts, then numericFormat .. iterations
  // Given as a bit pattern, so the expected eight bytes do not rest on how a decimal literal is
  // converted.
  double solvedif = std::bit_cast<double>(uint64_t{0x3DDB7CDFD9D7BDBA});
  // Foreground and background of formulas, functions, variables, messages and input, then the
  // board: the order in which the header stores them.
  std::array<int, 11> colours{11, 1, 1, 7, 4, 7, 1, 3, 0, 7, 15};

  // Writes the 46-byte header, then the fixed records of all formulas, then the texts and tokens
  // formula by formula, then whole function entries and last the variable entries. The refusal
  // cases compute their cut positions from this order, so a change here moves them.
  std::string build() const {
    Bytes b;
    // The first word is the index of the last formula, not a count: one formula stores 0, and none
    // stores -1 (FF FF).
    b.i16(int(formulas.size()) - 1 + lastFormulaShift)
        .i16(int(variables.size()) + variableCountShift)
        .i16(int(functions.size()) + functionCountShift);
    for (int at = 3; at < 7; ++at) b.i16(words[at]);
    // 3 counts and 4 settings take 14 bytes, this value 8, the reserved field 2 and the eleven
    // colours 22: 46 in total.
    b.f64(solvedif).fill(2, reservedJunk);
    for (int colour : colours) b.i16(colour);
    // Each record has 4 + 2 + 2 + 2 + 1 + 8 = 19 bytes. All of them precede the first text, hence
    // the second loop over the same formulas.
    for (const FormulaSpec& f : formulas)
      b.fill(4, reservedJunk).i16(int(f.tokens.size()) + f.countShift).i16(f.dependentVar).i16(f.varRefs)
          .byte(f.inUse).fill(8, reservedJunk);
    // Texts have no stored length and end at their line feed; the tokens after them have no
    // separator and rely on the count in the record.
    for (const FormulaSpec& f : formulas) {
      b.line(f.source).line(f.result);
      for (const std::string& token : f.tokens) b.raw(token);
    }
    for (const FunctionSpec& f : functions) {
      // Up to the body an entry has 2 + 4 + 2 + 2 + 1 + 11 + 10 * 11 + 4 = 136 bytes.
      b.i16(f.slot).fill(4, reservedJunk).i16(int(f.body.size()))
          .i16(int(f.parameters.size()) + f.parameterShift).byte(0).name(f.name, reservedJunk);
      // Ten name fields are written however many parameters there are. The unused ones stay zero
      // even when reservedJunk is set.
      for (size_t at = 0; at < 10; ++at)
        b.name(at < f.parameters.size() ? f.parameters[at] : "", at < f.parameters.size() ? reservedJunk : 0);
      b.fill(4, reservedJunk);
      for (const std::string& token : f.body) b.raw(token);
      // Unlike a formula, a function has one text, and it comes after the tokens instead of before
      // them.
      b.line(f.source);
    }
    // 2 + 1 + 1 + 11 + 8 = 23 bytes per variable.
    for (const VariableSpec& v : variables) b.i16(v.slot).byte(v.known).byte(0).name(v.name, reservedJunk).f64(v.value);
    return b.data;
  }
};

// y = 2*x with x known as 3, and f(a) = a+sin(a) in function slot 3.
FileSpec smallFile() {
  // The file has 399 bytes: header 46, formula record 19, texts 8 and 20, three tokens 36,
  // function entry 136, its body 72 and text 16, two variables 46.
  FileSpec contents;
  // The closing 0 and 1 are dependentVar, the slot of y, and varRefs. The token 'v' 1 refers to x
  // in slot 1, so the variables below must keep their slots.
  contents.formulas.push_back({"y = 2*x", "y=6.000000000000000",
                           {numberToken(2), operatorToken('*'), indexToken('v', 1)}, 0, 1});
  // A negative call index names a built-in function, -3 being sin here; zero and above would be a
  // slot of the function table. Parameter tokens count from 0 within their own function.
  contents.functions.push_back({3, "f", {"a"},
                            {indexToken('s', 0), operatorToken('+'), indexToken('f', -3), operatorToken('('),
                             indexToken('s', 0), operatorToken(')')},
                            "f(a) = a+sin(a)"});
  contents.variables.push_back({0, "y", 1, 6.0});
  contents.variables.push_back({1, "x", 1, 3.0});
  return contents;
}

// ---- helpers ----

class TempDir {
 public:
  // mkdtemp replaces the six X in place and creates the directory, so it needs a writable buffer,
  // and every test gets a directory of its own.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "calcorra-file-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  // Removes the directory with all its contents, also when a failed ASSERT leaves the test early.
  ~TempDir() { fs::remove_all(path_); }
  std::string file(std::string_view name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Reads without formatting, so blanks, line feeds and zero bytes are kept. A file that cannot be
// opened gives an empty string, which then fails the comparison in the test.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before the function returns. An existing file is truncated and rewritten in place.
void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

Token variableToken(int16_t slot) { return Token::makeIndexed(kind::variable, slot); }

// Appends after the last formula; an empty workspace has lastFormula -1, so the first call fills
// slot 0. A failing ASSERT in here returns from this helper only, and the calling test goes on.
void addFormula(Workspace& ws, std::string_view source, std::string_view result, std::vector<Token> tokens,
                int16_t dependentVar, int16_t varRefs) {
  Formula& formula = ws.formulas[++ws.lastFormula];
  formula.inUse = 1;
  formula.dependentVar = dependentVar;
  formula.varRefs = varRefs;
  // The take functions charge the workspace's budget: a non-empty text costs its length plus the
  // terminator, a token 12 bytes. Plain assignments would leave memory.inUse wrong for the tests
  // that check it.
  ASSERT_TRUE(takeText(ws, formula.sourceText, source));
  ASSERT_TRUE(takeText(ws, formula.resultText, result));
  ASSERT_TRUE(takeTokens(ws, formula.tokens, tokens.data(), int(tokens.size())));
}

// The caller chooses the slot and it must be free: functionCount goes up by one regardless, so
// filling a slot twice would make the count disagree with the table.
void addFunction(Workspace& ws, int slot, std::string_view name, std::vector<std::string> parameters,
                 std::vector<Token> body, std::string_view source) {
  CustomFunction& function = ws.functions[slot];
  function.name = name;
  function.parameterCount = int16_t(parameters.size());
  std::copy(parameters.begin(), parameters.end(), function.parameterNames.begin());
  ASSERT_TRUE(takeTokens(ws, function.body, body.data(), int(body.size())));
  ASSERT_TRUE(takeText(ws, function.sourceText, source));
  ++ws.functionCount;
}

// As with addFunction, the slot must be free, since the count is raised without a look at what was
// there.
void addVariable(Workspace& ws, int slot, std::string_view name, bool known, double value) {
  ws.variables[slot] = Variable{uint8_t(known), 0, Name(name), value};
  ++ws.variableCount;
}

// The workspace that smallFile() describes, built through the tables.
void fillSmallWorkspace(Workspace& ws) {
  // The tokens and dependentVar hold slot numbers, so the variables they refer to may be added
  // afterwards.
  addFormula(ws, "y = 2*x", "y=6.000000000000000",
             {Token::makeNumber(2), Token::makeOperator('*'), variableToken(1)}, 0, 1);
  addFunction(ws, 3, "f", {"a"},
              {Token::makeIndexed(kind::parameter, 0), Token::makeOperator('+'), Token::makeIndexed(kind::call, -3),
               Token::makeOperator('('), Token::makeIndexed(kind::parameter, 0), Token::makeOperator(')')},
              "f(a) = a+sin(a)");
  addVariable(ws, 0, "y", true, 6.0);
  addVariable(ws, 1, "x", true, 3.0);
}

// ---- bytes written ----

TEST(WorkspaceFileBytes, EmptyWorkspaceIsTheBareHeader) {
  Workspace ws(1 << 20);
  // lastFormula -1, no variables or functions, fix 15, modes 0, 100
  // iterations, solvedif 0x3DDB7CDFD9D7BDBA, reserved, the eleven colours.
  const unsigned char expected[46] = {
      0xFF, 0xFF, 0, 0, 0, 0, 15, 0, 0, 0, 0, 0, 100, 0,
      0xBA, 0xBD, 0xD7, 0xD9, 0xDF, 0x7C, 0xDB, 0x3D, 0, 0,
      11, 0, 1, 0, 1, 0, 7, 0, 4, 0, 7, 0, 1, 0, 3, 0, 0, 0, 7, 0, 15, 0};
  // The length is passed explicitly because the zero bytes in the header would end a C string
  // early.
  EXPECT_EQ(workspaceFileBytes(ws, Settings{}), std::string(reinterpret_cast<const char*>(expected), 46));
}

TEST(WorkspaceFileBytes, HeaderCarriesEverySettingInItsPlace) {
  Settings settings;
  settings.numericFormat = -7;
  settings.graphon = 18;
  settings.graphoff = 3;
  settings.iterations = 250;
  settings.solvedif = 0.5;
  // The pointers stand in file order, so the loop below can give field and expected word the same
  // value by index.
  int16_t* colours[] = {&settings.clrformf, &settings.clrformb, &settings.clrfuncf, &settings.clrfuncb,
                        &settings.clrvarif, &settings.clrvarib, &settings.clrmessf, &settings.clrmessb,
                        &settings.clrinpuf, &settings.clrinpub, &settings.clrboard};
  FileSpec contents;
  contents.words = {0, 0, 0, -7, 18, 3, 250};
  contents.solvedif = 0.5;
  // Gives the colours 101 to 111. With no value used twice, two swapped fields change the bytes.
  for (int at = 0; at < 11; ++at) {
    *colours[at] = int16_t(101 + at);
    contents.colours[at] = 101 + at;
  }
  EXPECT_EQ(workspaceFileBytes(Workspace(1 << 20), settings), contents.build());
}

// Goes to the upper limits: texts of 200 characters, 200 tokens, ten parameters, a ten-character
// name and slot 199 in both tables.
TEST(WorkspaceFileBytes, FullWorkspaceMatchesTheLayout) {
  Workspace ws(1 << 20);
  std::string longText(200, 'q');
  // Four characters replace four, so the text stays at 200.
  longText.replace(0, 4, "z = ");
  std::vector<Token> many(200, Token::makeNumber(1.25));
  // Must come before fillSmallWorkspace, whose formula then lands in slot 1, the order the
  // expected file has.
  addFormula(ws, longText, "", many, 4, 0);
  fillSmallWorkspace(ws);  // formula 2, function slot 3, variable slots 0 and 1
  // Added after slot 3 but expected before it: the entries follow the slot order, not the order of
  // creation. A function with an empty body is still written.
  addFunction(ws, 0, "g", {"p", "q", "r", "s", "t", "u", "v", "w", "x", "y"}, {}, "g(p,q,r,s,t,u,v,w,x,y) =");
  // -0.0 equals 0.0 in a comparison but differs in its sign bit, so this token shows whether the
  // value is copied bit for bit.
  addFunction(ws, 199, "abcdefghij", {}, {Token::makeNumber(-0.0)}, std::string(200, 'h'));
  addVariable(ws, 4, "z", true, 1.25);  // slots 2 and 3 stay free
  addVariable(ws, 199, "last", false, 0.0);

  FileSpec contents;
  contents.formulas.push_back({longText, "", std::vector<std::string>(200, numberToken(1.25)), 4, 0});
  contents.formulas.push_back(smallFile().formulas[0]);
  contents.functions.push_back({0, "g", {"p", "q", "r", "s", "t", "u", "v", "w", "x", "y"}, {}, "g(p,q,r,s,t,u,v,w,x,y) ="});
  contents.functions.push_back(smallFile().functions[0]);
  contents.functions.push_back({199, "abcdefghij", {}, {numberToken(-0.0)}, std::string(200, 'h')});
  contents.variables = smallFile().variables;
  contents.variables.push_back({4, "z", 1, 1.25});
  contents.variables.push_back({199, "last", 0, 0.0});

  TempDir dir;
  RecordingUi ui;
  // Goes through the disk instead of workspaceFileBytes, so a change made on the way to the file
  // would show as well.
  ASSERT_TRUE(saveWorkspace(ws, Settings{}, ui, dir.file("full.dat")));
  EXPECT_EQ(readFile(dir.file("full.dat")), contents.build());
  EXPECT_TRUE(ui.messages.empty());
}

TEST(WorkspaceFileBytes, MeaninglessPayloadBytesAreWrittenAsZeros) {
  Workspace ws(1 << 20);
  Token resolved;  // a variable token that still holds the rest of its name
  resolved.kind = kind::variable;
  resolved.setName("abc");
  resolved.setIndex(0);
  addVariable(ws, 0, "abc", false, 0.0);
  addFormula(ws, "abc", "abc", {resolved}, -1, -1);
  FileSpec contents;
  // The expected token is 'v', index 0 and nine zeros, so whatever setName left behind the index
  // must not reach the file.
  contents.formulas.push_back({"abc", "abc", {indexToken('v', 0)}, -1, -1});
  contents.variables.push_back({0, "abc", 0, 0.0});
  EXPECT_EQ(workspaceFileBytes(ws, Settings{}), contents.build());
}

// ---- loading ----

TEST(WorkspaceFileLoad, IndependentFileLoadsIntoTheSameSlots) {
  Workspace ws(1 << 20);
  Settings settings;
  RecordingUi ui;
  ASSERT_TRUE(loadWorkspaceBytes(ws, settings, ui, smallFile().build(), "small.dat"));
  Workspace expected(1 << 20);
  fillSmallWorkspace(expected);
  // Comparing the written bytes checks tables and settings in one step. The fields below are read
  // directly, so the check does not rest on the writer alone.
  EXPECT_EQ(workspaceFileBytes(ws, settings), workspaceFileBytes(expected, Settings{}));
  EXPECT_EQ(ws.functions[3].parameterNames[0], "a");
  EXPECT_EQ(ws.functionCount, 1);
  EXPECT_EQ(ws.variableCount, 2);
  // Texts "y = 2*x" (8 with terminator), "y=6.000000000000000" (20), 3 tokens
  // (36), body of 6 tokens (72), "f(a) = a+sin(a)" (16): 152 bytes.
  EXPECT_EQ(ws.memory.inUse, 152);
  // The baseline is the whole budget, not what remains after the 152 bytes.
  EXPECT_EQ(ws.memory.baseline, 1 << 20);
  EXPECT_TRUE(ui.messages.empty());
}

TEST(WorkspaceFileLoad, JunkInReservedFieldsAndNameTailsIsIgnored) {
  FileSpec junk = smallFile();
  junk.reservedJunk = 0xA5;
  // Junk in the 3, 11 and 9 bytes that a number, an operator and an index leave unused. The
  // function's body tokens stay as they were.
  junk.formulas[0].tokens = {numberToken(2, 0x77), operatorToken('*', 0x77), indexToken('v', 1, 0x77)};
  Workspace ws(1 << 20);
  Settings settings;
  RecordingUi ui;
  ASSERT_TRUE(loadWorkspaceBytes(ws, settings, ui, junk.build(), "junk.dat"));
  // Writing the loaded workspace gives the junk-free file, so the junk was not merely tolerated
  // but also not carried along.
  EXPECT_EQ(workspaceFileBytes(ws, settings), smallFile().build());
}

TEST(WorkspaceFileLoad, RoundTripKeepsEverything) {
  Workspace ws(1 << 20);
  fillSmallWorkspace(ws);
  addFunction(ws, 7, "h", {"u"}, {}, "h(u) =");
  ws.variables[2] = Variable{};
  // Slots 2 to 4 are free, so a loader that filled the table by position instead of by the stored
  // slot would put "w" in the wrong place.
  addVariable(ws, 5, "w", false, 0.0);
  Settings settings;
  settings.numericFormat = -3;
  settings.clrboard = 99;
  TempDir dir;
  RecordingUi ui;
  ASSERT_TRUE(saveWorkspace(ws, settings, ui, dir.file("round.dat")));
  Workspace loaded(1 << 20);
  Settings loadedSettings;
  ASSERT_TRUE(loadWorkspace(loaded, loadedSettings, ui, dir.file("round.dat")));
  EXPECT_EQ(workspaceFileBytes(loaded, loadedSettings), workspaceFileBytes(ws, settings));
  // The charges are not part of the file; the loader has to arrive at the same total from the
  // texts and tokens it takes.
  EXPECT_EQ(loaded.memory.inUse, ws.memory.inUse);
  EXPECT_EQ(loadedSettings.clrboard, 99);
  EXPECT_TRUE(ui.messages.empty());
}

TEST(WorkspaceFileLoad, TextsKeepTheWhiteSpaceThatTheTokenizerSkips) {
  FileSpec contents = smallFile();
  // Tab, vertical tab, form feed and carriage return are accepted, while the refusal table has
  // escape, bell and delete turned down. A line feed cannot occur inside a text, as it ends it.
  contents.formulas[0].source = "y\t=\v2\f*x\r";
  Workspace ws(1 << 20);
  Settings settings;
  RecordingUi ui;
  ASSERT_TRUE(loadWorkspaceBytes(ws, settings, ui, contents.build(), "w.dat"));
  EXPECT_EQ(ws.formulas[0].sourceText, "y\t=\v2\f*x\r");
}

TEST(WorkspaceFileLoad, TrailingBytesAfterTheLastEntryAreIgnored) {
  Workspace ws(1 << 20);
  Settings settings;
  RecordingUi ui;
  // The counts in the header decide where the content ends, so two extra bytes are no reason for a
  // refusal.
  EXPECT_TRUE(loadWorkspaceBytes(ws, settings, ui, smallFile().build() + "\x1a\x1a", "t.dat"));
}

TEST(WorkspaceFileLoad, LoadedChargesReplaceTheOldOnes) {
  // smallFile needs 152 bytes (see above); the old workspace holds 60 more.
  Workspace ws(152);
  addFormula(ws, std::string(59, 'o'), "", {}, -1, -2);
  Settings settings;
  RecordingUi ui;
  // Old and new together would need 60 + 152 = 212 bytes, more than the budget of 152. The load
  // succeeds only if the old charges do not count against it.
  ASSERT_TRUE(loadWorkspaceBytes(ws, settings, ui, smallFile().build(), "small.dat"));
  EXPECT_EQ(ws.memory.inUse, 152);
  EXPECT_EQ(ws.memory.available(), 0);
  releaseFormula(ws, ws.formulas[0]);  // 8 + 20 + 36
  // The 88 bytes left belong to the function: 72 for its body and 16 for its text.
  EXPECT_EQ(ws.memory.inUse, 152 - 64);
}

// A refused file leaves the workspace, its budget and the settings as they were.
struct Refusal {
  const char* what;
  // A function instead of the bytes, so each file is built when its case runs.
  std::function<std::string()> file;
  // 561 when the data ends before everything the header and records announce, 560 when something
  // that was read is not acceptable.
  int message;
};

// Starts from a file that loads and applies the change to it, so the refusal can be traced to that
// change.
std::string withSpec(const std::function<void(FileSpec&)>& change) {
  FileSpec contents = smallFile();
  change(contents);
  return contents.build();
}

// Takes bytes off the end; drop must not exceed the 399 bytes of the file. cut(1) loses the last
// byte of the value of x.
std::string cut(size_t drop) {
  std::string bytes = smallFile().build();
  return bytes.substr(0, bytes.size() - drop);
}

// The shifts add to real counts: 2 + 199 gives 201 variables, 1 - 2 gives -1 functions, 3 - 4
// gives -1 tokens, stored as 65535. The cut at 46 + 19 + 8 + 20 + 5 = 98 keeps five bytes of the
// first token; the one at 68 ends after "y =". The missing function case clears the variables, so
// the data ends where the second function should begin.
const Refusal kRefusals[] = {
    {"empty file", [] { return std::string(); }, 561},
    {"header of 45 bytes", [] { return smallFile().build().substr(0, 45); }, 561},
    {"last variable byte missing", [] { return cut(1); }, 561},
    {"cut inside a token", [] { return smallFile().build().substr(0, 46 + 19 + 8 + 20 + 5); }, 561},
    {"source line without line feed", [] { return smallFile().build().substr(0, 46 + 19 + 3); }, 561},
    {"variable entry missing", [] { return withSpec([](FileSpec& s) { s.variableCountShift = 1; }); }, 561},
    {"function entry missing",
     [] { return withSpec([](FileSpec& s) { s.functionCountShift = 1; s.variables.clear(); }); }, 561},
    {"lastFormula 200", [] { return withSpec([](FileSpec& s) { s.lastFormulaShift = 200; }); }, 560},
    {"lastFormula -2", [] { return withSpec([](FileSpec& s) { s.formulas.clear(); s.lastFormulaShift = -1;
       // Without formulas build() stores 0 - 1 - 1 = -2, one below the -1 of an empty workspace.
       s.functions[0].body = {indexToken('s', 0)}; }); }, 560},
    {"variableCount 201", [] { return withSpec([](FileSpec& s) { s.variableCountShift = 199; }); }, 560},
    {"functionCount -1", [] { return withSpec([](FileSpec& s) { s.functionCountShift = -2; }); }, 560},
    {"token count 201",
     [] { return withSpec([](FileSpec& s) { s.formulas[0].tokens.assign(201, numberToken(1)); }); }, 560},
    {"token count 65535", [] { return withSpec([](FileSpec& s) { s.formulas[0].countShift = -4; }); }, 560},
    {"dependentVar 200", [] { return withSpec([](FileSpec& s) { s.formulas[0].dependentVar = 200; }); }, 560},
    {"dependentVar of a free slot", [] { return withSpec([](FileSpec& s) { s.formulas[0].dependentVar = 9; }); }, 560},
    {"dependent formula without its variable",
     [] { return withSpec([](FileSpec& s) { s.formulas[0].dependentVar = -1; }); }, 560},
    {"varRefs -3", [] { return withSpec([](FileSpec& s) { s.formulas[0].varRefs = -3; }); }, 560},
    {"formula not in use", [] { return withSpec([](FileSpec& s) { s.formulas[0].inUse = 0; }); }, 560},
    {"source text of 201 characters",
     [] { return withSpec([](FileSpec& s) { s.formulas[0].source = std::string(201, 'a'); }); }, 560},
    {"zero byte in a result text",
     [] { return withSpec([](FileSpec& s) { s.formulas[0].result = std::string("y=\0", 3); }); }, 560},
    // Typing never puts a control character into a text; shown, it would reach the terminal.
    {"terminal title sequence in a source text",
     [] { return withSpec([](FileSpec& s) { s.formulas[0].source = "y = 2*x\x1b]0;owned\x07"; }); }, 560},
    {"escape in a result text", [] { return withSpec([](FileSpec& s) { s.formulas[0].result = "\x1b[2J"; }); }, 560},
    {"delete in a function text",
     [] { return withSpec([](FileSpec& s) { s.functions[0].source = "f(a) = a\x7f"; }); }, 560},
    {"error token stored", [] { return withSpec([](FileSpec& s) { s.formulas[0].tokens[0] = operatorToken('e'); }); }, 560},
    {"equal sign stored", [] { return withSpec([](FileSpec& s) { s.formulas[0].tokens[1] = operatorToken('='); }); }, 560},
    {"unknown kind", [] { return withSpec([](FileSpec& s) { s.formulas[0].tokens[1] = operatorToken('#'); }); }, 560},
    {"zero kind", [] { return withSpec([](FileSpec& s) { s.formulas[0].tokens[1] = operatorToken('\0'); }); }, 560},
    {"parameter token in a formula",
     [] { return withSpec([](FileSpec& s) { s.formulas[0].tokens[2] = indexToken('s', 0); }); }, 560},
    {"variable token in a body",
     [] { return withSpec([](FileSpec& s) { s.functions[0].body[0] = indexToken('v', 1); }); }, 560},
    {"variable of a free slot", [] { return withSpec([](FileSpec& s) { s.formulas[0].tokens[2] = indexToken('v', 7); }); }, 560},
    {"variable index -1", [] { return withSpec([](FileSpec& s) { s.formulas[0].tokens[2] = indexToken('v', -1); }); }, 560},
    {"parameter 1 of a one-parameter body",
     [] { return withSpec([](FileSpec& s) { s.functions[0].body[0] = indexToken('s', 1); }); }, 560},
    {"internal call -20", [] { return withSpec([](FileSpec& s) { s.functions[0].body[2] = indexToken('f', -20); }); }, 560},
    {"call of a free function slot",
     [] { return withSpec([](FileSpec& s) { s.functions[0].body[2] = indexToken('f', 4); }); }, 560},
    {"call at the end of a formula",
     [] { return withSpec([](FileSpec& s) { s.formulas[0].tokens[2] = indexToken('f', -1); }); }, 560},
    {"call not followed by a bracket",
     [] { return withSpec([](FileSpec& s) { s.functions[0].body[3] = operatorToken('{'); }); }, 560},
    {"function slot 200", [] { return withSpec([](FileSpec& s) { s.functions[0].slot = 200; }); }, 560},
    {"function slot -1", [] { return withSpec([](FileSpec& s) { s.functions[0].slot = -1; }); }, 560},
    {"duplicated function slot",
     [] { return withSpec([](FileSpec& s) { s.functions.push_back(s.functions[0]); }); }, 560},
    {"11 parameters", [] { return withSpec([](FileSpec& s) { s.functions[0].parameterShift = 10; }); }, 560},
    {"parameter count -1", [] { return withSpec([](FileSpec& s) { s.functions[0].parameterShift = -2; }); }, 560},
    {"body of 201 tokens",
     [] { return withSpec([](FileSpec& s) { s.functions[0].body.assign(201, numberToken(1)); }); }, 560},
    {"empty function name", [] { return withSpec([](FileSpec& s) { s.functions[0].name = ""; }); }, 560},
    {"function text of 201 characters",
     [] { return withSpec([](FileSpec& s) { s.functions[0].source = std::string(201, 'f'); }); }, 560},
    {"variable slot 200", [] { return withSpec([](FileSpec& s) { s.variables[1].slot = 200; }); }, 560},
    {"duplicated variable slot", [] { return withSpec([](FileSpec& s) { s.variables[1].slot = 0; }); }, 560},
    {"empty variable name", [] { return withSpec([](FileSpec& s) { s.variables[0].name = ""; }); }, 560},
    {"line feed in a variable name", [] { return withSpec([](FileSpec& s) { s.variables[0].name = "y\n"; }); }, 560},
    {"variable name beginning with a digit",
     [] { return withSpec([](FileSpec& s) { s.variables[1].name = "2x"; }); }, 560},
    {"blank in a function name", [] { return withSpec([](FileSpec& s) { s.functions[0].name = "f g"; }); }, 560},
    {"empty parameter name", [] { return withSpec([](FileSpec& s) { s.functions[0].parameters[0] = ""; }); }, 560},
};

TEST(WorkspaceFileLoad, DamagedFilesAreRefusedAndChangeNothing) {
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.what);
    // A new workspace for each case, so a change made by one refused file cannot hide in the next.
    Workspace ws(1 << 20);
    addFormula(ws, "keep = 1+k", "", {Token::makeNumber(1), Token::makeOperator('+'), variableToken(0)}, -1, -1);
    addVariable(ws, 0, "k", true, 4.0);
    // A successful load sets the baseline to the whole budget, so this odd number shows whether a
    // refused one touched it.
    ws.memory.baseline = 1234;
    Settings settings;
    // The damaged files carry 11 for this colour. If the settings were applied before the checks
    // were finished, the 5 would be gone.
    settings.clrformf = 5;
    // The bytes cover tables and settings but not the budget, which is why inUse is kept
    // separately.
    const std::string before = workspaceFileBytes(ws, settings);
    const int64_t inUse = ws.memory.inUse;
    RecordingUi ui;
    EXPECT_FALSE(loadWorkspaceBytes(ws, settings, ui, refusal.file(), "bad.dat"));
    // Exactly one message is expected: a loader that went on after the first problem and reported
    // a second would fail here.
    EXPECT_EQ(ui.numbers(), std::vector<int>{refusal.message});
    EXPECT_EQ(ws.stepStatus, StepStatus::failed);
    EXPECT_EQ(workspaceFileBytes(ws, settings), before);
    EXPECT_EQ(ws.memory.inUse, inUse);
    EXPECT_EQ(ws.memory.baseline, 1234);
  }
}

TEST(WorkspaceFileLoad, RefusalMessagesNameTheFile) {
  Workspace ws(1 << 20);
  Settings settings;
  RecordingUi ui;
  loadWorkspaceBytes(ws, settings, ui, "", "a.dat");
  loadWorkspaceBytes(ws, settings, ui, withSpec([](FileSpec& s) { s.functions[0].slot = 999; }), "b.dat");
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, "Error: workspace file 'a.dat' is incomplete.");
  EXPECT_EQ(ui.messages[1].text, "Error: 'b.dat' is not a valid workspace file.");
}

TEST(WorkspaceFileLoad, EveryOutOfMemoryMessage) {
  // One formula: source "abc" (4 bytes), result "123" (4), two tokens (24);
  // one function: one body token (12), source "g()=1" (6).  Running totals
  // 4, 8, 32, 44, 50: a budget one below each total fails at that item.
  FileSpec contents;
  contents.formulas.push_back({"abc", "123", {numberToken(1), numberToken(2)}});
  contents.functions.push_back({0, "g", {}, {numberToken(1)}, "g()=1"});
  const std::string bytes = contents.build();
  struct Case {
    int64_t budget;
    int message;
    const char* text;
  };
  // Number 520 occurs twice with different texts, for a formula's source and for a function's, so
  // the loop compares the text as well as the number.
  const Case cases[] = {
      {3, 520, "Error: out of memory for reading input."},
      {7, 521, "Error: out of memory for reading output."},
      {31, 530, "Error: out of memory for equation."},
      {43, 540, "Error: out of memory for function."},
      {49, 520, "Error: out of memory for reading function."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    Workspace ws(c.budget);
    addFormula(ws, "x", "", {}, -1, -2);  // 2 bytes of the old workspace
    Settings settings;
    RecordingUi ui;
    EXPECT_FALSE(loadWorkspaceBytes(ws, settings, ui, bytes, "m.dat"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].number, c.message);
    EXPECT_EQ(ui.messages[0].text, c.text);
    // The old "x" and its terminator. What the failed load had charged before it ran out has been
    // given back.
    EXPECT_EQ(ws.memory.inUse, 2);
    EXPECT_EQ(ws.stepStatus, StepStatus::failed);
  }
  // A budget of exactly the last running total is enough; the limit itself may be reached.
  Workspace ws(50);
  Settings settings;
  RecordingUi ui;
  EXPECT_TRUE(loadWorkspaceBytes(ws, settings, ui, bytes, "m.dat"));
  EXPECT_EQ(ws.memory.inUse, 50);
}

TEST(WorkspaceFileLoad, MissingFileIsReportedAndChangesNothing) {
  TempDir dir;
  Workspace ws(1 << 20);
  fillSmallWorkspace(ws);
  Settings settings;
  settings.iterations = 7;
  const std::string before = workspaceFileBytes(ws, settings);
  RecordingUi ui;
  EXPECT_FALSE(loadWorkspace(ws, settings, ui, dir.file("none.dat")));
  EXPECT_FALSE(loadWorkspace(ws, settings, ui, dir.path().string()));  // a directory
  // The length 3 keeps the zero byte in the name. Handed on as a C string, it would be cut to "a"
  // and name another file.
  EXPECT_FALSE(loadWorkspace(ws, settings, ui, std::string("a\0b", 3)));
  EXPECT_EQ(ui.numbers(), (std::vector<int>{515, 515, 515}));
  EXPECT_EQ(ui.messages[0].text, "Error: file not found");
  EXPECT_EQ(ws.stepStatus, StepStatus::failed);
  EXPECT_EQ(workspaceFileBytes(ws, settings), before);
}

// The hand-made files of the load fuzzer's corpus: "ok-*" load and can be
// recalculated, reported and saved; "<number>-*" are refused with that message.
TEST(WorkspaceFileLoad, FuzzCorpusFiles) {
  const fs::path corpus = fs::path(CALCORRA_FUZZ_CORPUS_DIR) / "load";
  // Stops here if the directory is missing, because the iterator below would throw.
  ASSERT_TRUE(fs::is_directory(corpus));
  TempDir dir;
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++files;
    Workspace ws(1 << 20);
    Settings settings;
    RecordingUi ui;
    bool loaded = loadWorkspace(ws, settings, ui, entry.path().string());
    if (name.starts_with("ok-")) {
      ASSERT_TRUE(loaded);
      // The file may ask for up to 32767 iterations; the cap keeps the recalculation short.
      // Smaller values, negative ones included, stay as they are.
      settings.iterations = std::min<int16_t>(settings.iterations, 20);
      recalculate(ws, settings, ui, formatResult);
      std::ostringstream report;
      // The report text is not compared; the step checks that a loaded workspace can be printed at
      // all.
      printReport(ws, settings, report);
      EXPECT_TRUE(saveWorkspace(ws, settings, ui, dir.file("again.dat")));
      // What was saved after recalculating has to pass the loader's own checks, so results and
      // tokens must still be valid for a file.
      Workspace again(1 << 20);
      EXPECT_TRUE(loadWorkspace(again, settings, ui, dir.file("again.dat")));
    } else {
      EXPECT_FALSE(loaded);
      // stoi reads the leading digits and stops at the hyphen, so a name beginning "560-" gives
      // 560. A file without a leading number and without "ok-" makes it throw.
      EXPECT_EQ(ui.numbers(), std::vector<int>{std::stoi(name)});
      EXPECT_EQ(ws.lastFormula, -1);
    }
  }
  // Without this an empty directory would pass, as the loop would check nothing.
  EXPECT_GE(files, 10);
}

// ---- saving ----

TEST(WorkspaceFileSave, FailedSavesReport510) {
  TempDir dir;
  fs::create_directory(dir.path() / "sub");
  writeFile(dir.file("sub/inside"), "x");  // "sub" cannot be replaced by a file
  Workspace ws(1 << 20);
  RecordingUi ui;
  // In turn: a directory that is not empty, a file in a directory that does not exist, an empty
  // name, and a directory name with a slash at its end.
  for (const std::string& name : {dir.file("sub"), dir.file("nowhere/x.dat"), std::string(), dir.file("sub/")}) {
    SCOPED_TRACE(name);
    // Reset each time, otherwise the failed status of the first name would satisfy the check for
    // the others.
    ws.stepStatus = StepStatus::ready;
    EXPECT_FALSE(saveWorkspace(ws, Settings{}, ui, name));
    EXPECT_EQ(ws.stepStatus, StepStatus::failed);
  }
  EXPECT_EQ(ui.numbers(), (std::vector<int>{510, 510, 510, 510}));
  EXPECT_EQ(ui.messages[0].text, "Error: file not found");
  // Counts the directory's entries: just "sub", so no temporary file of a failed save is left. The
  // next line does the same inside "sub".
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "sub"), fs::directory_iterator()), 1);
}

TEST(WorkspaceFileSave, WriteFailureKeepsThePreviousFile) {
  TempDir dir;
  const std::string name = dir.file("keep.dat");
  const std::string previous = workspaceFileBytes(Workspace(1 << 20), Settings{});
  writeFile(name, previous);
  // The size limit applies to a whole process, so it is set in a child and the other tests are not
  // affected.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A file size limit makes the write fail as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // 40 bytes is less than the 46-byte header, so no workspace fits. SIGXFSZ would by default
    // kill the process; with it ignored, the write returns an error that saveWorkspace can report.
    rlimit limit{40, 40};
    setrlimit(RLIMIT_FSIZE, &limit);
    Workspace ws(1 << 20);
    fillSmallWorkspace(ws);
    RecordingUi ui;
    bool saved = saveWorkspace(ws, Settings{}, ui, name);
    // _exit runs no destructors, so the child's copy of dir does not delete the directory the
    // parent still examines. The outcome travels as the exit status, since a failed EXPECT in the
    // child would not be counted by the parent.
    _exit(!saved && ui.numbers() == std::vector<int>{510} && ws.stepStatus == StepStatus::failed ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // WIFEXITED is false for a child ended by a signal, so a crash counts as a failure too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readFile(name), previous);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WorkspaceFileSave, ReplacesKeepingModeAndFollowingLinks) {
  TempDir dir;
  const std::string real = dir.file("real.dat");
  Workspace old(1 << 20);
  // One variable makes the old file 46 + 23 = 69 bytes; the size of 46 checked below therefore
  // proves that the content was replaced.
  addVariable(old, 0, "x", true, 1.0);
  writeFile(real, workspaceFileBytes(old, Settings{}));
  chmod(real.c_str(), 0640);
  // The target is relative and counts from the link's own directory, not from the current one.
  fs::create_symlink("real.dat", dir.path() / "link.dat");
  Workspace ws(1 << 20);
  RecordingUi ui;
  ASSERT_TRUE(saveWorkspace(ws, Settings{}, ui, dir.file("link.dat")));
  // Renaming a new file onto the link's name would turn the link into a regular file and leave
  // real.dat with its old content.
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.dat"));
  EXPECT_EQ(readFile(real).size(), 46u);
  struct stat info;
  ASSERT_EQ(stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // real.dat and link.dat, with no temporary file beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// An implicit save (quit's) replaces a file only as this run saw it last:
// one that another program wrote since is kept first.
TEST(WorkspaceFileSave, AnImplicitSaveKeepsAFileThatChangedSinceThisRunSawIt) {
  TempDir dir;
  const std::string name = dir.file("calcorra.dat");
  writeFile(name, smallFile().build());
  Workspace ws(1 << 20);
  Settings settings;
  RecordingUi ui;
  // Loading counts as having seen the file, so the implicit save that follows needs no backup and
  // gives no message.
  ASSERT_TRUE(loadWorkspace(ws, settings, ui, name));
  ASSERT_TRUE(saveWorkspace(ws, settings, ui, name, SaveKind::implicit));
  ASSERT_TRUE(saveWorkspace(ws, settings, ui, name, SaveKind::implicit));  // as written
  EXPECT_TRUE(ui.messages.empty());
  const std::string theirs = workspaceFileBytes(Workspace(1 << 20), Settings{});
  // Rewritten in place, so a comparison of inode numbers alone would not notice the change.
  writeFile(name, theirs);  // through the same inode
  ASSERT_TRUE(saveWorkspace(ws, settings, ui, name, SaveKind::implicit));
  // The save still succeeds; 512 is the one message, and the other program's bytes are found under
  // the name with ".bak" added.
  EXPECT_EQ(ui.numbers(), std::vector<int>{512});
  EXPECT_EQ(readFile(name + ".bak"), theirs);
  EXPECT_EQ(readFile(name), workspaceFileBytes(ws, settings));
}

// ---- start-up ----

class StartArgument : public ::testing::Test {
 protected:
  void SetUp() override {
    // Remembered before the change of directory, because TearDown has to go back there.
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  // Runs before dir_ is destroyed, so the directory is no longer the current one when it is
  // removed.
  void TearDown() override { fs::current_path(previous_); }
  TempDir dir_;
  fs::path previous_;
};

TEST_F(StartArgument, NoArgumentLoadsCalcorraDat) {
  Workspace ws(1 << 20);
  Settings settings;
  RecordingUi ui;
  // There is no calcorra.dat yet in the fresh directory, so this reports 515 and leaves the
  // baseline at 0.
  applyStartArgument(ws, settings, ui, nullptr);
  EXPECT_EQ(ui.numbers(), std::vector<int>{515});
  EXPECT_EQ(ws.memory.baseline, 0);
  writeFile("calcorra.dat", smallFile().build());
  applyStartArgument(ws, settings, ui, nullptr);
  EXPECT_EQ(ws.lastFormula, 0);
  EXPECT_EQ(ws.memory.baseline, 1 << 20);
}

TEST_F(StartArgument, LeadingZeroStartsAfresh) {
  // A valid file of exactly that name exists. That no formula is loaded and no message appears
  // shows that the argument is not used as a file name.
  writeFile("05.dat", smallFile().build());
  Workspace ws(1 << 20);
  fillSmallWorkspace(ws);  // 152 bytes in use, as the load test counts
  // Differs from the budget given to the constructor, so the baseline of 1000 below must come from
  // the limit in force now.
  ws.memory.limit = 1000;
  Settings settings;
  RecordingUi ui;
  applyStartArgument(ws, settings, ui, "05.dat");
  EXPECT_EQ(ws.lastFormula, -1);
  EXPECT_EQ(ws.functionCount, 0);
  EXPECT_EQ(ws.memory.inUse, 0);
  EXPECT_EQ(ws.memory.baseline, 1000);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(StartArgument, OtherArgumentNamesTheFile) {
  writeFile("--odd.dat", smallFile().build());
  Workspace ws(1 << 20);
  Settings settings;
  RecordingUi ui;
  applyStartArgument(ws, settings, ui, "./--odd.dat");
  EXPECT_EQ(ws.variableCount, 2);
  applyStartArgument(ws, settings, ui, "missing.dat");
  EXPECT_EQ(ui.numbers(), std::vector<int>{515});
  // The missing file leaves the two variables from the previous load in place.
  EXPECT_EQ(ws.variableCount, 2);
}

// ---- every setting through a file ----

// Each of the sixteen settings at a value of its own, none the initial one,
// so that two fields read into each other's places show.
TEST(WorkspaceFileLoad, EverySettingComesBackInItsOwnField) {
  Settings saved;
  saved.numericFormat = -7;
  saved.graphon = 18;
  saved.graphoff = 19;
  saved.solvedif = 2.5e-7;
  saved.iterations = 250;
  // The colours run from 20 to 30, above the 18 and 19 already used, so no two of these fields
  // share a value.
  int16_t colour = 20;
  for (int16_t* field : {&saved.clrformf, &saved.clrformb, &saved.clrfuncf, &saved.clrfuncb, &saved.clrvarif,
                         &saved.clrvarib, &saved.clrmessf, &saved.clrmessb, &saved.clrinpuf, &saved.clrinpub,
                         &saved.clrboard})
    *field = colour++;
  TempDir dir;
  RecordingUi ui;
  Workspace ws(1 << 20);
  ASSERT_TRUE(saveWorkspace(ws, saved, ui, dir.file("settings.dat")));
  Settings loaded;
  ASSERT_TRUE(loadWorkspace(ws, loaded, ui, dir.file("settings.dat")));
  // Compared exactly: the file stores the bits of the double, so nothing may be lost to rounding.
  EXPECT_EQ(loaded.solvedif, saved.solvedif);
  // Pointers to members let one loop read the same field from the saved, the loaded and the
  // initial settings.
  const std::pair<const char*, int16_t Settings::*> fields[] = {
      {"numericFormat", &Settings::numericFormat}, {"graphon", &Settings::graphon},
      {"graphoff", &Settings::graphoff},           {"iterations", &Settings::iterations},
      {"clrformf", &Settings::clrformf},           {"clrformb", &Settings::clrformb},
      {"clrfuncf", &Settings::clrfuncf},           {"clrfuncb", &Settings::clrfuncb},
      {"clrvarif", &Settings::clrvarif},           {"clrvarib", &Settings::clrvarib},
      {"clrmessf", &Settings::clrmessf},           {"clrmessb", &Settings::clrmessb},
      {"clrinpuf", &Settings::clrinpuf},           {"clrinpub", &Settings::clrinpub},
      {"clrboard", &Settings::clrboard},
  };
  for (const auto& [name, field] : fields) {
    // Guards the test itself: a field saved at its initial value would match even if the loader
    // never set it.
    EXPECT_NE(saved.*field, Settings{}.*field) << name << " is at its initial value";
    EXPECT_EQ(loaded.*field, saved.*field) << name;
  }
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace calcorra
