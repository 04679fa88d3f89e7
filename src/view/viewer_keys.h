// The keys of the windows that show things (help, lists, the internal
// functions), as modern mode reads them.
#pragma once

#include <cstdint>

#include "formula/user_interface.h"

namespace calcorra {

// A key that types a character on the input line.
inline bool isCharacterKey(int16_t pressed) { return pressed >= 32 && pressed <= 255; }

enum class PageKey {
  forward,    // the next page; after the last the window closes
  back,       // the page before
  close,      // Esc: closed, nothing more
  handOn,     // closed, and the key is the next line's first
};

// In modern mode: Esc closes; PgUp, Up and Backspace go back a page; a
// character other than a blank closes and starts the next line; Enter,
// the blank and every other key turn the page.
inline PageKey modernPageKey(int16_t pressed) {
  switch (pressed) {
    case key::escape: return PageKey::close;
    case key::pageUp:
    case key::up:
    case key::backspace: return PageKey::back;
    default: return isCharacterKey(pressed) && pressed != ' ' ? PageKey::handOn : PageKey::forward;
  }
}

}  // namespace calcorra
