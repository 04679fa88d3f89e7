// The terminal's clipboard, set by the OSC 52 escape sequence.
#pragma once

#include <string>
#include <string_view>

namespace calcorra {

std::string base64(std::string_view bytes);

// The bytes that put "text" on the clipboard: ESC ] 52 ; c ; base64 BEL.
// Inside tmux the same sequence follows again wrapped for tmux's
// passthrough (ESC P tmux; with every ESC doubled, then ESC \), so that it
// reaches the outer terminal whether tmux takes the plain one (set-clipboard)
// or passes the wrapped one on (allow-passthrough).
std::string clipboardSequence(std::string_view text, bool insideTmux);

}  // namespace calcorra
