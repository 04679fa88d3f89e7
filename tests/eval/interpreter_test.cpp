#include "eval/interpreter.h"

#include <gtest/gtest.h>

#include "eval/evaluation.h"
#include "formula/settings.h"
#include "support/recording_ui.h"

namespace calcorra {
namespace {

Operation operation(Code code, Operand operand, double number = 0.0) {
  Operation o{code, operand, 0, 0, -1, 0, dispatchFor(code, operand), number, nullptr};
  return o;
}

// A pair of code and operand that the compiler never makes, in a form
// made by hand, makes the interpreter give up, as any doubt does: the
// reduction then decides.  Both loops, the one that carries custom calls
// out in place and the plain one, know the same operations.
TEST(Interpreter, GivesUpAtAnOperationItDoesNotKnow) {
  if (kReductionOnly) GTEST_SKIP() << "the reduction-only build runs no interpreter";
  Workspace ws(1 << 20);
  Settings settings;
  testing::RecordingUi ui;
  Evaluation ev{ws, settings, ui};
  const struct {
    Operation second;
    bool done;
  } cases[] = {
      {operation(Code::add, Operand::number, 1.0), true},  // 2 + 1
      {operation(Code::sign, Operand::number), false},
      {operation(Code::push, Operand::stack), false},
      {operation(Code::add, Operand::none), false},
  };
  for (const auto& c : cases) {
    Operation program[] = {operation(Code::push, Operand::number, 2.0), c.second};
    double value = 0.0;
    EXPECT_EQ(runWhole(ev, program, nullptr, value), c.done) << int(c.second.code) << "/" << int(c.second.operand);
    RunResult plain = runWithoutCalls(ev, program, nullptr);
    EXPECT_EQ(plain.done, c.done) << int(c.second.code) << "/" << int(c.second.operand);
    if (c.done) {
      EXPECT_EQ(value, 3.0);
      EXPECT_EQ(plain.value, 3.0);
    }
  }
  EXPECT_EQ(ev.depth, 0);
}

}  // namespace
}  // namespace calcorra
