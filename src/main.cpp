// Calcorra's entry point: argument handling, then batch mode or the
// full-screen program.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string_view>

#include "display/terminal_display.h"
#include "io/termination.h"
#include "session/batch.h"
#include "session/environment.h"
#include "shell/main_loop.h"

// Turns the command line into one of two kinds of run. A usage error, a help request or a version
// request is answered at once and ends the program before any signal, environment or configuration
// handling. Otherwise the options are read from the environment, overridden by the flags given,
// and handed with the workspace argument to batch mode or the full-screen program, whose result
// becomes the exit status. The order in main matters: signal handling is set up before either mode
// starts.
extern char** environ;

namespace {

// One string, joined from adjacent literals and written as it stands by fputs, so a percent sign
// here would need no doubling. The option names are repeated by hand in readArguments: a change to
// one must be made in the other.
constexpr const char* kHelpText =
    "Usage: calcorra [ARG]\n"
    "       calcorra --batch [ARG]\n"
    "A full-screen, keyboard-driven mathematical workspace: formulas, variables,\n"
    "custom functions, a Newton solver and a function plotter.\n"
    "\n"
    "ARG chooses the workspace to start with:\n"
    "  (none)          load the workspace file calcorra.dat from the current folder\n"
    "  0...            any argument that begins with the digit 0: start afresh\n"
    "  FILE            load the workspace file FILE (write ./--name for a file\n"
    "                  whose name begins with --, and ./-h or ./-V for a file\n"
    "                  of that name)\n"
    "\n"
    "Options:\n"
    "  --batch         run without a screen: each line of standard input is\n"
    "                  handled as if typed on the input line and ended with Enter\n"
    "                  (command words, formulas, definitions).  Its bytes are\n"
    "                  the keys that type it: at most 200 characters are kept,\n"
    "                  Backspace (8 or 127) removes one, NUL bytes are dropped,\n"
    "                  and a carriage return or any other control character\n"
    "                  ends the line as its key would (Esc drops the text before\n"
    "                  it); the rest is typed as a new line.  A carriage return\n"
    "                  and a line feed together end one line.  Lines are whole\n"
    "                  lines: the input line that the full-screen program keeps\n"
    "                  after an error or a copy does not carry over to the next\n"
    "                  line.  Messages go to standard error, one line each; a\n"
    "                  question (and every key a graph waits for) takes the\n"
    "                  first character of the next input line as its key, an\n"
    "                  empty line or the end of the input as Enter.  At the end\n"
    "                  of the input, or at quit (which saves calcorra.dat) or\n"
    "                  nosave, the analysis report is written to standard output.\n"
    "  --no-title      start without the title screen and its wait\n"
    "  --modern        start in modern mode (see below); :modern on|off switches\n"
    "  -h, --help      show this text and exit\n"
    "  -V, --version   show the version and exit\n"
    "\n"
    "Environment:\n"
    "  CALCORRA_HEAP_KB    memory budget of the workspace in kilobytes, 1 to 2097152\n"
    "                      (2 GiB; default 2048)\n"
    "  CALCORRA_PRINTER    file, or |command, that receives the printed report\n"
    "                      (default: the file prn in the current folder)\n"
    "  CALCORRA_GRAPH_PNG  write each shown graph to numbered PNG files at this path\n"
    "  CALCORRA_ADAPTER    display adapter to emulate: vga (default), vga-mono, ega,\n"
    "                      ega-mono, ega-200, cga, hercules, mda, none\n"
    "A value that is not understood is named on standard error, and the\n"
    "configuration file's value, else the default, is used instead.\n"
    "\n"
    "Files:\n"
    "  calcorra.dat    the workspace file that quit writes and a start loads\n"
    "  calcorra.hlp    the help file (F1); the installed copy when it is not here\n"
    "  prn             the printer, when CALCORRA_PRINTER is not set\n"
    "  $XDG_CONFIG_HOME/calcorra/config (else ~/.config/calcorra/config)\n"
    "                  the configuration file: key = value lines and # comments;\n"
    "                  modern, history and title (on or off; --modern and\n"
    "                  --no-title win), adapter, printer and heap (as the\n"
    "                  variables above, which win)\n"
    "  $XDG_STATE_HOME/calcorra/history (else ~/.local/state/calcorra/history)\n"
    "                  the last 1000 lines typed on the screen, for :hist\n"
    "\n"
    "Input lines that begin with a colon are additions of their own (see the\n"
    "help file and the manual page): :undo :redo :hist [N] :deps NAME|#N\n"
    ":yank NAME|#N :why [#N] :export FILE :help :print\n"
    ":plot EXPR[; EXPR ...] XMIN XMAX [YLOW YHIGH] :modern [on|off]; their\n"
    "messages are numbered from 600.\n"
    "\n"
    "Modern mode (--modern, :modern on):\n"
    "  input line     readline keys (Ctrl-A E B F D K U W Y, Alt-B F, Ctrl-Left\n"
    "                 Right); Up and Down recall lines, Ctrl-R searches them;\n"
    "                 Tab completes names; blanks at the end are dropped\n"
    "  scrolling      Ctrl-Up, Ctrl-Down, PgUp and PgDn; the typed line stays\n"
    "  messages       a character that dismisses a message or closes a window\n"
    "                 (help, lists, F2, F3) starts the next line; the line kept\n"
    "                 after an error shows selected, a character replaces it\n"
    "  windows        Esc closes the help and the lists; PgUp, Up and Backspace\n"
    "                 page back\n"
    "  refusals       names over 10 characters (660) and two operands with no\n"
    "                 operator between them (661)\n"
    "  preview        the line's value shows while it is typed\n"
    "  start, quit    no title screen; quit saves to the file the run opened\n"
    "\n"
    "Exit status: 0; 1 when the full-screen program has no usable terminal; 2 for\n"
    "a usage error.  Batch mode says on standard error why it ends with 3, 4 or 5\n"
    "(the lowest, when more than one applies): 3 when standard output or standard\n"
    "error cannot be written (a full device, a pipe whose reader has gone; the run\n"
    "ends there, without the report); 4 when standard input cannot be read (a\n"
    "folder); 5 when quit could not save calcorra.dat and no later quit did.  129\n"
    "and 143 after SIGHUP and SIGTERM, which save the workspace to calcorra.save\n"
    "first and say on standard error whether that worked.\n";

// What readArguments found. The pointers lead into argv and own nothing; argv lasts as long as the
// program, so they may be passed on freely.
struct Arguments {
  bool batch = false;
  bool help = false;
  bool version = false;
  bool noTitle = false;
  bool modern = false;
  // Stays nullptr when no such argument was given, which differs from an empty argument: "" is a
  // non-null pointer and counts as the one allowed.
  const char* workspace = nullptr;  // the first argument that is not an option
  // Empty means that the command line is good. It views string literals only, so it never outlives
  // its text.
  std::string_view error;           // a usage error, with "culprit"
  // Set together with "error" and nullptr otherwise, so it may be printed only after "error" has
  // been checked.
  const char* culprit = nullptr;
};

// Reads the command line: options begin with "--", and -h and -V stand
// for --help and --version; at most one other argument.
Arguments readArguments(int argc, char** argv) {
  Arguments arguments;
  // Starts at 1 to pass over the program name, and stops at the first error: for "--foo a b" only
  // --foo is reported, and the arguments after it are not looked at.
  for (int at = 1; at < argc && arguments.error.empty(); ++at) {
    std::string_view argument = argv[at];
    // Options are matched whole and in any position, before or after the workspace argument;
    // giving one twice just sets its flag again.
    if (argument == "--batch") {
      arguments.batch = true;
    } else if (argument == "--help" || argument == "-h") {
      arguments.help = true;
    } else if (argument == "--version" || argument == "-V") {
      arguments.version = true;
    } else if (argument == "--no-title") {
      arguments.noTitle = true;
    } else if (argument == "--modern") {
      arguments.modern = true;
    } else if (argument.starts_with("--")) {
      // Reached only after the known options have been tried, so "--batch=1" and a bare "--" end
      // here too. A single dash is not caught: "-x" falls through and is taken as the workspace
      // argument.
      arguments.error = "unknown option";
      arguments.culprit = argv[at];
    } else if (arguments.workspace != nullptr) {
      arguments.error = "too many arguments at";
      arguments.culprit = argv[at];
    } else {
      // Keeps the pointer rather than the view, since the modes take nullptr for "none given".
      arguments.workspace = argv[at];
    }
  }
  return arguments;
}

}  // namespace

// The program runs in the C locale, which reads and writes the same bytes
// under every locale; the screen takes the user's locale for its
// characters when it opens (openTextScreen), so batch mode spares itself
// the loading of the locale's files.
int main(int argc, char** argv) {
  Arguments arguments = readArguments(argc, argv);
  // Errors come before help and version: "calcorra --help --foo" prints the usage error and
  // returns 2, not the help.
  if (!arguments.error.empty()) {
    // The message is a string_view, which carries a length and promises no ending NUL, hence the
    // precision argument; printf requires that to be an int.
    std::fprintf(stderr, "calcorra: %.*s '%s'\nTry 'calcorra --help'.\n", int(arguments.error.size()),
                 arguments.error.data(), arguments.culprit);
    return 2;
  }
  // Help wins when both help and version are asked for.
  if (arguments.help) {
    std::fputs(kHelpText, stdout);
    return 0;
  }
  if (arguments.version) {
    // The version is joined to the text by the compiler, so CALCORRA_VERSION must be defined as a
    // string literal.
    std::puts("calcorra " CALCORRA_VERSION);
    return 0;
  }
  // From here on, a reader that went away is a failed write that each mode
  // answers (batch mode with its status), never a silent end that loses the
  // workspace.  The printer command gets SIGPIPE back.
  std::signal(SIGPIPE, SIG_IGN);
  calcorra::ProgramOptions options = calcorra::readProgramOptions(environ, std::cerr);
  // Flags are applied after the options have been read, so they win, but each works one way only:
  // a title already turned off stays off without --no-title, and no flag turns modern mode off.
  if (arguments.noTitle) options.title = false;
  if (arguments.modern) options.modern = true;
  // Comes before the branch so that both modes run with it in place.
  calcorra::catchTerminationSignals();
  if (arguments.batch) {
    // Reads the descriptor itself rather than std::cin; the object lives in this block until
    // runBatch has returned.
    calcorra::DescriptorInput input(STDIN_FILENO);
    return calcorra::runBatch(arguments.workspace, options, input, std::cout, std::cerr,
                              calcorra::batchTerminalFrames());
  }
  return calcorra::runFullScreen(arguments.workspace, options, options.title);
}
