#include "shell/main_loop.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <utility>

#include "colon/history.h"
#include "formula/settings.h"
#include "formula/workspace.h"
#include "io/termination.h"
#include "io/workspace_file.h"
#include "screen/terminal_guard.h"
#include "session/line_handling.h"
#include "session/shell_state.h"
#include "shell/colon_screen_host.h"
#include "shell/full_screen_effects.h"
#include "shell/line_editor.h"
#include "shell/modern_line.h"
#include "shell/pane_layout.h"
#include "shell/panes.h"
#include "shell/paste.h"
#include "shell/printer.h"
#include "shell/screen_ui.h"
#include "shell/shell_screen.h"
#include "shell/title_screen.h"
#include "view/functions_screen.h"
#include "view/help_viewer.h"
#include "view/status_screen.h"
#include "view/viewer_keys.h"

namespace calcorra {

namespace {

// Everything one run of the program works on.
struct Session {
  Workspace& ws;
  Settings& settings;
  ShellState& shell;
  ShellScreen& screen;
  ScreenUi& ui;
  const ProgramOptions& options;
  bool lineSelected = false;  // modern mode: the line came back after an error
  PasteRun paste;             // text pasted and not yet entered
};

// Scroll keys move the pane that has the focus (see PaneMode).
void scrollFocusedPane(Session& s, int step) {
  switch (s.shell.loop.paneMode) {
    case PaneMode::withFunctions:
      s.ws.functionTop = int16_t(s.ws.functionTop + step);
      s.ws.functionsChanged = true;
      break;
    case PaneMode::withVariables:
      s.ws.variableTop = int16_t(s.ws.variableTop + step);
      s.ws.variablesChanged = true;
      break;
    default:
      s.shell.loop.formulaBottom = int16_t(s.shell.loop.formulaBottom + step);
  }
}

// Modern mode scrolls with Ctrl-Up, Ctrl-Down, PgUp and PgDn (Up and Down
// recall lines) and keeps the typed line while it does.
bool scrollModern(Session& s, int16_t pressed) {
  int step = pressed == key::ctrlUp ? -1 : pressed == key::ctrlDown ? 1 : pressed == key::pageUp ? -10
           : pressed == key::pageDown ? 10 : 0;
  if (step == 0) return false;
  scrollFocusedPane(s, step);
  s.ws.stepStatus = StepStatus::lineFilled;
  return true;
}

// Modern mode drops the blanks that end a line before it is handled.
void dropTrailingBlanks(std::string& line) { line.erase(line.find_last_not_of(' ') + 1); }

// Modern mode refuses a formula line that the PC program would read as
// something else; true when it did.
bool refusedInModernMode(Session& s) {
  std::optional<MessageText> refusal = modernLineRefusal(s.shell.loop.inputLine);
  if (!refusal) return false;
  showMessage(s.ui, s.ws, *refusal);
  s.ws.stepStatus = StepStatus::failed;
  return true;
}

// Acts on the key that ended the line; true when it handed the line on to
// be handled.
bool dispatchKey(Session& s, int16_t pressed) {
  bool modern = s.shell.colon.modern;
  if (modern) {
    if (scrollModern(s, pressed)) return false;
    dropTrailingBlanks(s.shell.loop.inputLine);
  }
  switch (pressed) {
    case key::escape:
      s.shell.loop.paneMode = nextPaneMode(s.shell.loop.paneMode);
      s.ws.functionsChanged = s.ws.variablesChanged = true;
      break;
    case key::f1:
      s.ws.stepStatus = StepStatus::failed;
      s.ui.passOn(showHelpViewer(s.screen.text, s.settings, s.ui, s.ws, s.shell.colon.modern));
      break;
    case key::f2:
      s.ws.stepStatus = StepStatus::failed;
      s.ui.passOn(showInternalFunctionsScreen(s.screen.text, s.settings, s.shell.colon.modern));
      break;
    case key::f3:
      s.ws.stepStatus = StepStatus::failed;
      showStatusScreen(s.settings, s.ui, s.ws, s.shell.colon.modern);
      break;
    case key::f10:
      s.ws.stepStatus = StepStatus::failed;
      printToPrinter(s.ws, s.settings, s.ui, s.options.printer);
      break;
    case key::up: scrollFocusedPane(s, -1); break;
    case key::down: scrollFocusedPane(s, 1); break;
    case key::pageUp: scrollFocusedPane(s, -10); break;
    case key::pageDown: scrollFocusedPane(s, 10); break;
    case key::f5: scrollSideways(s.screen, s.ui, s.ws, s.shell.loop); break;
    default:
      if (!(modern && refusedInModernMode(s))) submitLine(s.ws, s.settings, s.ui, s.shell);
      return true;
  }
  return false;
}

// "line" with modern mode's preview at the right of the 74 columns that
// show from "cursor" on, where it fits after the line.
std::string withPreview(const std::string& line, int16_t cursor, const std::string& preview) {
  size_t right = size_t(inputViewOffset(cursor)) + kVisibleInputColumns;
  if (preview.empty() || line.size() + 2 + preview.size() > right) return line;
  return line + std::string(right - preview.size() - line.size(), ' ') + preview;
}

// Reads one line with the editor on the input line; while text is pasted,
// the line is the next pasted one (shell/paste.h).  In modern mode the
// character that dismissed the last message or closed a window is its
// first key, a line brought back after an error shows selected (in the
// input colours swapped) until a key either replaces it (a character) or
// edits it, and the line's preview shows at its right.
int16_t readInputLine(Session& s) {
  bool modern = s.shell.colon.modern;
  std::optional<int16_t> handedOn = s.ui.takeDismissingCharacter();
  if (!modern) handedOn.reset();
  bool selected = modern && s.lineSelected && !s.shell.loop.inputLine.empty();
  std::string previewOf, preview;
  auto show = [&](const std::string& line, int16_t cursor) {
    uint8_t attribute = selected ? colourAttribute(s.settings.clrinpub, s.settings.clrinpuf)
                                 : colourAttribute(s.settings.clrinpuf, s.settings.clrinpub);
    if (modern && line != previewOf) {
      previewOf = line;
      preview = selected ? "" : linePreview(s.ws, s.settings, line);
    }
    showInputLine(s.screen.text, s.screen.inputPad, attribute, modern ? withPreview(line, cursor, preview) : line,
                  cursor);
  };
  auto read = [&]() -> int16_t {
    int16_t pressed = handedOn ? *std::exchange(handedOn, std::nullopt) : s.ui.readKey();
    if (selected && isCharacterKey(pressed)) {
      s.shell.loop.inputLine.clear();
      s.shell.editCursor = 0;
    }
    selected = false;
    return pressed;
  };
  std::string& line = s.shell.loop.inputLine;
  bool cursorAtEnd = s.ws.stepStatus == StepStatus::lineFilled;
  s.screen.text.modernKeys = modern;
  ModernEditing editing{s.shell.colon.history, s.ws, s.shell.killedText};
  auto hint = [&s](const std::string& text) { showEditorHint(s.screen, s.settings, text); };
  for (;;) {
    if (!s.paste.pending()) {
      s.screen.text.takesPaste = true;
      bool atEnd = std::exchange(cursorAtEnd, false);
      int16_t pressed = modern ? editModernLine(line, s.shell.editCursor, atEnd, editing, read, show, hint)
                               : editLine(line, s.shell.editCursor, atEnd, read, show);
      s.screen.text.takesPaste = false;
      if (pressed != kPasteKey) return pressed;
      beginPaste(s.paste, s.screen.text, s.ui, s.ws);
    }
    if (std::optional<int16_t> ended = nextPastedLine(s.paste, s.screen.text, s.ui, s.ws, line, s.shell.editCursor)) {
      show(line, s.shell.editCursor);
      return *ended;
    }
  }
}

// One pass: show what changed, read a line, act on the key that ended it,
// and recalculate when nothing failed.
void runPass(Session& s) {
  clampPaneTops(s.ws);
  writeMemoryLine(s.screen, s.ws, s.settings);
  if (s.ws.stepStatus != StepStatus::failed) drawPanes(s.screen, s.ws, s.settings, s.shell.loop);
  showPanes(s.screen, s.ws, s.shell.loop);
  bool lineKept = s.ws.stepStatus == StepStatus::failed || s.ws.stepStatus == StepStatus::lineFilled;
  if (!lineKept) s.shell.loop.inputLine.clear();
  int16_t pressed = readInputLine(s);
  s.ws.stepStatus = StepStatus::ready;
  bool submitted = dispatchKey(s, pressed);
  s.lineSelected = submitted && s.ws.stepStatus == StepStatus::failed;
  endPass(s.ws, s.settings, s.ui, s.shell);
}

// Start-up after the screen is open: the workspace by the first argument,
// the title screen (unless "showTitle" is false or modern mode is on), the
// frame, the note of a newer calcorra.save.  A failed load has shown its message; the first pass
// still draws the panes of the empty workspace.
void startUp(Session& s, const char* firstArgument, bool showTitle) {
  applyStartArgument(s.ws, s.settings, s.ui, firstArgument);
  if (const char* file = startWorkspaceFile(firstArgument)) s.shell.openedFile = file;
  s.ws.stepStatus = StepStatus::ready;
  if (showTitle && !s.shell.colon.modern) showTitleScreen(s.screen.text, s.settings);
  drawFrame(s.screen, s.settings);
  noteNewerEmergencySave(s.ws, s.ui, firstArgument);
}

// Runs the program with "history", the lines of earlier runs, and leaves
// in it those of the run as well.
int runSession(ShellScreen& screen, History& history, const char* firstArgument, const ProgramOptions& options,
               bool showTitle) {
  auto ws = std::make_unique<Workspace>(options.heapBytes);
  Settings settings;
  ShellState shell;
  shell.colon.history = std::move(history);
  shell.colon.modern = options.modern;
  shell.fullScreen = true;
  ScreenUi ui(screen, *ws, settings);
  FullScreenEffects effects(screen, settings, ui, options);
  shell.screen = &effects;
  ScreenHost colonHost(screen, *ws, settings, ui, options, shell.colon.modern);
  shell.colon.host = &colonHost;
  Session session{*ws, settings, shell, screen, ui, options, {}};
  setTerminationWork([&](int signal) {
    giveTerminalBack();
    saveForTermination(*ws, settings, signal, std::cerr);
    saveHistory(shell.colon.history, options.historyFile, std::cerr);
  });
  startUp(session, firstArgument, showTitle);
  while (!shell.exitRequested) runPass(session);
  setTerminationWork({});
  history = std::move(shell.colon.history);
  return 0;
}

}  // namespace

int runFullScreen(const char* firstArgument, const ProgramOptions& options, bool showTitle) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("calcorra: the full-screen program needs a terminal; use --batch for input "
               "from a file or a pipe\n", stderr);
    return 1;
  }
  ShellScreen screen;
  if (!openShellScreen(screen)) {
    std::string_view terminal = options.terminal.value("TERM");
    std::fprintf(stderr, "calcorra: cannot use the terminal '%.*s'\n", int(terminal.size()), terminal.data());
    return 1;
  }
  History history;
  loadHistory(history, options.historyFile);
  int status = 1;
  try {
    status = runSession(screen, history, firstArgument, options, showTitle);
  } catch (const std::exception& error) {
    closeShellScreen(screen);
    std::fprintf(stderr, "calcorra: %s\n", error.what());
    return 1;
  }
  closeShellScreen(screen);
  saveHistory(history, options.historyFile, std::cerr);
  return status;
}

}  // namespace calcorra
