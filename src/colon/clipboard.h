// :yank's ways to a clipboard: tmux's buffer, a clipboard program of the
// desktop, or the terminal's clipboard by the OSC 52 escape sequence.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/program_options.h"

namespace calcorra {

struct Workspace;
class UserInterface;

std::string base64(std::string_view bytes);

// The bytes that put "text" on the clipboard: ESC ] 52 ; c ; base64 BEL.
// Inside tmux the same sequence follows again wrapped for tmux's
// passthrough (ESC P tmux; with every ESC doubled, then ESC \), so that it
// reaches the outer terminal whether tmux takes the plain one (set-clipboard)
// or passes the wrapped one on (allow-passthrough).
std::string clipboardSequence(std::string_view text, bool insideTmux);

// How long a clipboard program may take before it is stopped.
inline constexpr std::chrono::milliseconds kClipboardTimeLimit{2000};

// The way a copy went.
enum class CopyRoute : uint8_t {
  tmuxBuffer,  // tmux made a paste buffer (and passes it on to its terminal where it can)
  program,     // a clipboard program took the text
  terminal,    // the OSC 52 sequence is to be sent: whether the terminal takes it is not known
};

struct CopyResult {
  CopyRoute route = CopyRoute::terminal;
  std::string program;   // the program that copied, or that failed before the terminal route; empty: none
  std::string sequence;  // on the terminal route, the bytes to write to the terminal
};

// Copies "text" by the first program that "environment" offers and its
// PATH holds: inside tmux (TMUX) "tmux load-buffer -w -", under Wayland
// (WAYLAND_DISPLAY) "wl-copy", under X11 (DISPLAY) "xclip -selection
// clipboard" or "xsel --clipboard --input".  The program runs without a
// shell, with the text on its standard input, its output thrown away and
// "environment" as its environment; it has copied when it exits with
// status 0 within "timeLimit", and is killed after it.  When none is found,
// or it fails, the route is the terminal's.
CopyResult copyToClipboard(std::string_view text, const TerminalEnvironment& environment,
                           std::chrono::milliseconds timeLimit = kClipboardTimeLimit);

// The message that tells how the value of "label" went: 607 copied to the
// tmux buffer, 614 with a program, 615 sent by OSC 52, 616 a program
// failed and OSC 52 was sent instead.
void reportCopy(UserInterface& ui, const Workspace& ws, const CopyResult& result, std::string_view label);

}  // namespace calcorra
