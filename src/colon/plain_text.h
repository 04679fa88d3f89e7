// Plain-text workspaces: the lines that rebuild a workspace, as they are
// typed, with "#" comments.  :write writes them, :read and :edit type them
// in, and batch mode takes the same text from its input.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;

// The comments read above lines, kept for this run (no workspace file
// holds them): by the text of the line below them, so that a formula's
// comment follows it through del, fix and undo, which keep its text.
// Lines of the same text share their comment; those after the last line
// are kept under "".
struct CommentStore {
  std::map<std::string, std::vector<std::string>, std::less<>> above;
};

// Whether a command word takes "line" (and so a line of the formula
// language must not be written that way).
using CommandTest = bool (*)(std::string_view line);

// The lines that rebuild "ws" and "settings" when typed into an empty
// workspace, each ended by a line feed and with its comments above it:
//  - the setting commands whose values differ from the initial ones;
//  - the custom functions in slot order; one that calls itself or a later
//    slot first as "name(parameters) =", defined after the others and
//    followed by "y", which answers the replace question; a free slot
//    before the last used one held by "_N() =", which "fdel N" frees
//    after them, so that each function keeps its number;
//  - the formulas in their order, as typed;
//  - "name = value" for every known variable whose value no formula
//    gives it (dependent variables are derived, assignment formulas
//    assign), at full precision; placed, among the formulas, where the
//    variable takes its slot, so that the variables come back in their
//    order (before the formulas for a workspace typed that way).  A
//    negative value leaves a formula, which "del N" takes away; a
//    variable that no line would create is made by "name = 0" and
//    "clear name"; one whose assignment formula would give it another
//    value, or a value it no longer has, gets "name = value" or
//    "clear name" after the formulas.
// A line that a command word would take begins with a blank, which the
// formula language skips.  Not-a-number values, which no line can give,
// are left out.
std::string plainTextWorkspace(const Workspace& ws, const Settings& settings, const CommentStore& comments,
                               CommandTest isCommand);

// Types "line" as the input line takes it, through the command words and
// the formula language but never the colon words; true when it ended the
// typing (quit, nosave).
using LineTyper = std::function<bool(Workspace& ws, Settings& settings, UserInterface& ui, std::string_view line)>;

// A message shown while a line of a file was typed.
struct LineMessage {
  int line = 0;  // counted from 1
  int16_t number = 0;
  int16_t formulaNumber = 0;
  std::string text;
};

struct PlainTextRead {
  std::vector<LineMessage> messages;
  bool stopped = false;  // long work was stopped, and the lines after it not read
};

// Types the lines of "text" with "type" as batch mode types its input
// (colon/typed_lines.h): a prompt takes the next line as its key, the
// messages are gathered, and long work is looked after by "ui", whose
// stop ends the reading.  Comment lines (those that begin with "#") are
// not typed: they go into "comments", above the next line that is typed.
// The typing ends at a line that ends it, or at the end of the text.
PlainTextRead typePlainText(Workspace& ws, Settings& settings, UserInterface& ui, CommentStore& comments,
                            std::string_view text, const LineTyper& type);

}  // namespace calcorra
