// A UserInterface for tests: records every message and answers prompts and
// key reads from a script.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "formula/user_interface.h"

namespace calcorra::testing {

struct RecordedMessage {
  int16_t number;
  int16_t formulaNumber;
  std::string text;
};

class RecordingUi : public UserInterface {
 public:
  std::vector<RecordedMessage> messages;
  std::deque<int16_t> keys;  // answers, in order; Enter once they run out
  int stopAfter = -1;        // the next long work is stopped after this many steps (-1: never)
  std::vector<std::pair<int, int>> steps;  // "done" and "total" of every step that went on
  int worksEnded = 0;

  int16_t readKey() override {
    if (keys.empty()) return key::enter;
    int16_t next = keys.front();
    keys.pop_front();
    return next;
  }

  bool workGoesOn(int done, int total) override {
    if (stopAfter == 0) return false;
    if (stopAfter > 0) --stopAfter;
    steps.push_back({done, total});
    return true;
  }
  void workEnded() override {
    stopAfter = -1;
    ++worksEnded;
  }

  // The numbers of the messages shown so far, in order.
  std::vector<int> numbers() const {
    std::vector<int> result;
    for (const RecordedMessage& message : messages) result.push_back(message.number);
    return result;
  }

 private:
  int16_t showMessage(int16_t number, int16_t formulaNumber, std::string_view text, MessageKind kind) override {
    messages.push_back({number, formulaNumber, std::string(text)});
    return kind == MessageKind::prompt ? readKey() : key::enter;
  }
};

}  // namespace calcorra::testing
