// Holds Calcorra's evaluator against the reference evaluator of the tests:
// the input's bytes choose a session (definitions, assignments, formulas,
// raw token arrays, bodies, settings), which must leave the same workspace
// and show the same messages on both.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "eval/reference_evaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  calcorra::differential::Choices choices(data, size);
  std::string difference = calcorra::differential::compareRandomSession(choices);
  if (!difference.empty()) {
    std::fprintf(stderr, "%s\n", difference.c_str());
    __builtin_trap();
  }
  return 0;
}
