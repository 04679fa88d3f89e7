#include "base/messages.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "colon/colon_state.h"
#include "support/engine.h"

namespace calcorra {
namespace {

using testing::Engine;

// The colon words' output beyond the message line, left out.
class NoOutput : public ColonHost {
 public:
  void showList(std::string_view, const std::vector<std::string>&) override {}
  void yank(std::string_view, std::string_view) override {}
  void showHelp() override {}
  void showFunctions() override {}
  void showSettings() override {}
  void printReport() override {}
  void showLineMessages(std::string_view, const std::vector<LineMessage>&) override {}
};

// The messages shown while "lines" are entered into a fresh engine with the
// colon words, one "[nnn:ff] text" line each.
std::string messagesOf(std::initializer_list<const char*> lines) {
  Engine e;
  NoOutput host;
  e.shell.colon.host = &host;
  for (const char* line : lines) e.enter(line);
  std::string shown;
  for (const auto& message : e.ui.messages)
    shown += messageLine(message.number, message.formulaNumber, message.text) + "\n";
  return shown;
}

// A few messages through the paths that show them, shared numbers and shared
// texts among them; the texts are those the user has always seen.
TEST(Messages, TheProgramShowsTheTableTexts) {
  struct Case {
    std::initializer_list<const char*> lines;
    const char* shown;
  };
  const Case cases[] = {
      {{"f(x,y)=x+y", "graph 1 0 1"}, "[012:01] Error: You may only graph one variable functions.\n"},
      {{"erase q", "clear q"}, "[040:01] No action: 'q' not found.\n[060:01] No action: 'q' not found.\n"},
      {{"sin(1,2)"}, "[100:01] Error: Function 'sin' requires 1 variable(s).\n"},
      {{"sin({0.5,1})"},
       "[120:01] Error: cannot solve internal function directly.\n"
       "[120:01] Suggestion: solve a custom function which calls it.\n"},
      {{"f(x)=x", "f(x)=2*x"}, "[190:01] Function 'f' exists.  Replace (y or n)?\n"},
      {{"2+#"}, "[160:01] Input error: unknown symbol(s).\n"},
      {{":redo"}, "[602:01] Nothing to redo.\n"},
      {{":%s%n"}, "[600:01] Unknown ':%s%n'; known: undo redo hist deps yank why export help functions settings print plot table write read edit modern\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(messagesOf(c.lines), c.shown) << *c.lines.begin();
}

// A message number stands for one message, except where several texts have
// always shared it.
TEST(Messages, OnlyKnownNumbersHaveSeveralTexts) {
  std::map<int, int> texts;
  for (const Message& message : kMessages) ++texts[message.number];
  std::set<int> shared;
  for (auto [number, count] : texts)
    if (count > 1) shared.insert(number);
  EXPECT_EQ(shared, (std::set<int>{120, 520, 571}));
}

TEST(Messages, FormatsTheirArguments) {
  EXPECT_EQ(formatMessage(MessageId::tooManyCalls, 10000000000LL).text,
            "Evaluation halted: more than 10000000000 custom function calls.");
  EXPECT_EQ(formatMessage(MessageId::nestedTooDeep, "f", int16_t(64)).text,
            "Evaluation halted: custom function 'f' nested more than 64 deep.");
  std::string longName(600, 'x');  // longer than any fixed buffer would hold
  EXPECT_EQ(formatMessage(MessageId::colonNotFound, longName).text, "No action: '" + longName + "' not found.");
}

}  // namespace
}  // namespace calcorra
