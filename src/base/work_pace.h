// The pace at which a screen looks after long work (UserInterface's
// workGoesOn): it reads the keys typed every 50 ms of the work, so that the
// steps of fast work pay only for a look at the clock, and shows the work's
// progress once it has run for half a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "base/keys.h"

namespace calcorra {

// Esc, and Ctrl-C as a terminal in raw mode sends it, stop long work; other
// keys typed during it are dropped.
inline bool isStopKey(int16_t code) { return code == key::escape || code == key::ctrlC; }

struct WorkPace {
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kLookEvery = std::chrono::milliseconds(50);
  static constexpr Clock::duration kShowAfter = std::chrono::milliseconds(500);
  static constexpr int kKeysPerLook = 64;  // an input that never runs dry cannot hold the work

  bool running = false;  // from the work's first step to its end
  bool looked = false;   // the keys were read at least once
  bool stopped = false;  // a stop key came
  Clock::time_point start{};
  Clock::time_point nextLook{};
};

// At each step of the work: the first starts it; true when it is time to
// read the keys.
inline bool timeToLook(WorkPace& pace) {
  WorkPace::Clock::time_point now = WorkPace::Clock::now();
  if (!pace.running) {
    pace = WorkPace{.running = true, .start = now, .nextLook = now + WorkPace::kLookEvery};
    return false;
  }
  if (pace.stopped || now < pace.nextLook) return false;
  pace.nextLook = now + WorkPace::kLookEvery;
  pace.looked = true;
  return true;
}

// workGoesOn on "pace": at each look, reads the keys typed ("nextKey"
// returns none when there are no more) and stops the work at a stop key;
// once the work has run long, calls "showProgress".  True while the work
// goes on.
template <class NextKey, class ShowProgress>
bool paceWork(WorkPace& pace, NextKey nextKey, ShowProgress showProgress) {
  if (!timeToLook(pace)) return !pace.stopped;
  for (int keys = 0; keys < WorkPace::kKeysPerLook; ++keys) {
    std::optional<int16_t> key = nextKey();
    if (!key) break;
    if (isStopKey(*key)) pace.stopped = true;
  }
  if (!pace.stopped && WorkPace::Clock::now() - pace.start >= WorkPace::kShowAfter) showProgress();
  return !pace.stopped;
}

// workEnded on "pace": true when the keys typed during the work, which was
// long enough to be looked after, are to be dropped.
inline bool endWork(WorkPace& pace) {
  bool looked = pace.looked;
  pace = WorkPace{};
  return looked;
}

}  // namespace calcorra
