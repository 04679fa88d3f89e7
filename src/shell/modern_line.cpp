/*
 * Tells modern mode what to say about a line before it is entered. Colon lines and command lines
 * are left alone; a formula line is first checked for a refusal. If there is none, the preview
 * enters the line into a scratch copy of the workspace, so the user's own stays as it was.
 * PreviewUi stands in for the screen there and collects what would have been shown.
 */
#include "shell/modern_line.h"

#include <chrono>
#include <memory>

#include "eval/evaluation.h"
#include "eval/recalculation.h"
#include "formula/definitions.h"
#include "formula/modern_refusals.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "io/format.h"
#include "session/commands.h"

namespace calcorra {

namespace {

// Keeps the first message instead of showing it, answers every question
// with Enter (a refusal), and stops long work after a few milliseconds.
class PreviewUi : public UserInterface {
 public:
  int16_t readKey() override { return key::enter; }
  bool workGoesOn(int, int) override { return std::chrono::steady_clock::now() < deadline_; }

  std::string firstMessage;
  bool asked = false;

 private:
  int16_t showMessage(int16_t, int16_t, std::string_view text, MessageKind kind) override {
    if (kind == MessageKind::prompt) asked = true;
    if (firstMessage.empty()) firstMessage = text;
    return key::enter;
  }

  // Counted from construction; linePreview makes a new object for each preview that gets this far,
  // so each has its own 20 milliseconds.
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
};

std::string_view withoutTrailingBlanks(std::string_view line) {
  size_t end = line.find_last_not_of(" \t");
  return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

}  // namespace

bool isFormulaLine(std::string_view line) { return !line.starts_with(':') && !isCommandLine(line); }

std::optional<MessageText> modernLineRefusal(std::string_view line) {
  return isFormulaLine(line) ? modernRefusal(line) : std::nullopt;
}

std::string linePreview(const Workspace& ws, const Settings& settings, std::string_view typed) {
  std::string_view line = withoutTrailingBlanks(typed);
  if (line.empty() || !isFormulaLine(line) || line.find('{') != std::string_view::npos) return "";
  if (std::optional<MessageText> refusal = modernRefusal(line)) return refusal->text;
  auto scratch = std::make_unique<Workspace>(ws);
  PreviewUi ui;
  scratch->stepStatus = StepStatus::ready;
  int16_t before = scratch->lastFormula;
  defineLine(*scratch, ui, line);
  handleEntry(*scratch, settings, ui, formatResult);
  // When lastFormula has not grown there is no new formula, and its slot must not be read as this
  // line's result.
  bool added = scratch->stepStatus == StepStatus::ready && scratch->lastFormula > before;
  // An entry that was added but still has no result text is evaluated and formatted here, or the
  // arrow would stand alone.
  if (added && scratch->formulas[scratch->lastFormula].resultText.str().empty()) {
    evaluateFormula(*scratch, settings, ui, scratch->lastFormula);
    formatResult(*scratch, settings, ui, scratch->lastFormula);
  }
  // Checked before firstMessage, since a prompt's text is kept there too and would show as the
  // preview.
  if (ui.asked) return "";
  if (!ui.firstMessage.empty()) return ui.firstMessage;
  if (!added) return "";
  return " --> " + scratch->formulas[scratch->lastFormula].resultText.str();
}

}  // namespace calcorra
