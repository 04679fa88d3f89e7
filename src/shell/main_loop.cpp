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
#include "shell/colon_screen_host.h"
#include "shell/full_screen_effects.h"
#include "shell/line_editor.h"
#include "shell/line_handling.h"
#include "shell/pane_layout.h"
#include "shell/panes.h"
#include "shell/paste.h"
#include "shell/printer.h"
#include "shell/screen_ui.h"
#include "shell/shell_screen.h"
#include "shell/shell_state.h"
#include "shell/title_screen.h"
#include "view/functions_screen.h"
#include "view/help_viewer.h"
#include "view/status_screen.h"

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
  PasteRun paste;  // text pasted and not yet entered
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

void dispatchKey(Session& s, int16_t pressed) {
  switch (pressed) {
    case key::escape:
      s.shell.loop.paneMode = nextPaneMode(s.shell.loop.paneMode);
      s.ws.functionsChanged = s.ws.variablesChanged = true;
      break;
    case key::f1:
      s.ws.stepStatus = StepStatus::failed;
      showHelpViewer(s.screen.text, s.settings, s.ui, s.ws);
      break;
    case key::f2:
      s.ws.stepStatus = StepStatus::failed;
      showInternalFunctionsScreen(s.screen.text, s.settings);
      break;
    case key::f3:
      s.ws.stepStatus = StepStatus::failed;
      showStatusScreen(s.settings, s.ui, s.ws);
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
    default: submitLine(s.ws, s.settings, s.ui, s.shell);
  }
}

// Reads one line with the editor on the input line; while text is pasted,
// the line is the next pasted one (shell/paste.h).
int16_t readInputLine(Session& s) {
  uint8_t attribute = colourAttribute(s.settings.clrinpuf, s.settings.clrinpub);
  auto show = [&s, attribute](const std::string& line, int16_t cursor) {
    showInputLine(s.screen.text, s.screen.inputPad, attribute, line, cursor);
  };
  std::string& line = s.shell.loop.inputLine;
  bool cursorAtEnd = s.ws.stepStatus == StepStatus::lineFilled;
  for (;;) {
    if (!s.paste.pending()) {
      s.screen.text.takesPaste = true;
      int16_t pressed = editLine(line, s.shell.editCursor, std::exchange(cursorAtEnd, false),
                                 [&s] { return s.ui.readKey(); }, show);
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
  dispatchKey(s, pressed);
  endPass(s.ws, s.settings, s.ui, s.shell);
}

// Start-up after the screen is open: the workspace by the first argument,
// the title screen (unless "showTitle" is false), the frame, the note of a
// newer calcorra.save.  A failed load has shown its message; the first pass
// still draws the panes of the empty workspace.
void startUp(Session& s, const char* firstArgument, bool showTitle) {
  applyStartArgument(s.ws, s.settings, s.ui, firstArgument);
  s.ws.stepStatus = StepStatus::ready;
  if (showTitle) showTitleScreen(s.screen.text, s.settings);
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
  ScreenUi ui(screen, *ws, settings);
  FullScreenEffects effects(screen, settings, ui, options);
  shell.screen = &effects;
  ScreenHost colonHost(screen, *ws, settings, ui, options);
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
