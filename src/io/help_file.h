// The help file "calcorra.hlp": where it is and how it is read page by page.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace calcorra {

inline constexpr int kHelpPageRows = 22;
inline constexpr int kHelpReadLength = 80;  // characters of one read, the line end included
inline constexpr int kHelpShownLength = 70;
inline constexpr int kHelpTextColumn = 2;  // the viewer's window column of the text; tabs count from it

// The help file "calcorra.hlp" from the current directory, else the copy
// installed with the program, else the one of the source tree; one that
// is not a regular file (a FIFO would block the program) is passed over.
// nullptr when none can be opened.
std::FILE* openHelpFile();

// One read: the next characters up to the end of the line or 80 in all,
// whichever comes first.  The line end ("\n", or "\r\n" as one character)
// counts among the 80 but is not kept.  False when nothing could be read
// (the end of the file, or a read error).
bool readHelpPiece(std::FILE* file, std::string& piece);

// What a read shows on its row: its first 70 bytes, a NUL byte as a blank
// and tabs to the window's next column of 8, never beyond 70 columns.
std::string shownHelpText(std::string_view piece);

// The shown texts of the next page: up to 22 reads; "ended" is set when a
// read found nothing.
std::vector<std::string> readHelpPage(std::FILE* file, bool& ended);

}  // namespace calcorra
