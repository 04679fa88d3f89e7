// The workspace file: the whole workspace and all settings in one binary
// file, little-endian on any host.
//
// Layout: a 46-byte header (counts and settings), one 19-byte record per
// formula, then each formula's source text line, result text line and
// 12-byte tokens; then one entry per used function slot (slot number,
// 134-byte record, body tokens, source text line); then one entry per used
// variable slot (slot number, 21-byte record).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"

namespace calcorra {

struct Workspace;
struct Formula;
struct Settings;
class UserInterface;

inline constexpr const char* kDefaultWorkspaceFile = "calcorra.dat";

// The bytes of the workspace file for "ws" and "settings".
std::string workspaceFileBytes(const Workspace& ws, const Settings& settings);

// The same bytes in parts, which :undo keeps from one state to the next
// where they are unchanged: the header; one part per formula, its record
// followed by its contents (its source and result text lines and its
// tokens); and the table entries, in runs of slots: the function entries,
// then the variable entries, each in slot order.  joinFileParts puts them in
// the file's order, all formula records before all contents, so the file's
// size is the sum of theirs.
std::string fileHeaderBytes(const Workspace& ws, const Settings& settings);
// Made from the formula's tokens, dependentVar, varRefs and two texts only.
std::string formulaPartBytes(const Formula& formula);
// Appends the entries of the used function or variable slots from "first"
// up to "end".
void putFunctionEntries(std::string& out, const Workspace& ws, int first, int end);
void putVariableEntries(std::string& out, const Workspace& ws, int first, int end);
std::string joinFileParts(std::string_view header, const std::vector<std::string_view>& formulaParts,
                          const std::vector<std::string_view>& tableParts);

// Which workspace files a save replaces without keeping a copy.
enum class SaveKind {
  named,     // the save command's: any workspace file that loads
  implicit,  // quit's and the save on the way out, to a name the user did not give:
             // only a file whose bytes this run loaded or wrote, unchanged since
};

// Writes the workspace file "fileName" without a word to the user: where
// opening it for writing would allow (never over a device, a FIFO or a
// read-only file), atomically, through a symbolic link to the file it leads
// to (see Links::follow), and keeping the identity of a file with other
// links or another owner (see writeTarget).  A file there that is not a
// workspace file that loads, or that an implicit save may not replace, is
// first copied to "fileName.bak", whose name then goes to "keptAs"; when
// the copy cannot be written, nothing is.  False when nothing was written;
// the previous file is then whole.
bool writeWorkspaceFile(Workspace& ws, const Settings& settings, const std::string& fileName, SaveKind kind,
                        std::string* keptAs = nullptr);

// Message 512 for the copy "keptAs" that writeWorkspaceFile made.
MessageText keptFileMessage(const std::string& keptAs);

// writeWorkspaceFile, telling the user of a kept file (512).  On failure
// shows message 510, sets stepStatus to failed and returns false.
bool saveWorkspace(Workspace& ws, const Settings& settings, UserInterface& ui, const std::string& fileName,
                   SaveKind kind = SaveKind::named);

// Replaces the workspace and the settings with those of the workspace file
// "fileName".  The whole file is read and checked first: a file that cannot
// be read or is not a regular file (515), runs out of memory (520, 521, 530, 540), is damaged (560)
// or ends too soon (561) is refused with its message, stepStatus failed and a
// false result, and leaves "ws" and "settings" exactly as they were.  A file
// that loads counts as this run's (see SaveKind).
bool loadWorkspace(Workspace& ws, Settings& settings, UserInterface& ui, const std::string& fileName);

// The same for a file image already in memory; "fileName" names it in messages.
bool loadWorkspaceBytes(Workspace& ws, Settings& settings, UserInterface& ui, std::string_view bytes,
                        std::string_view fileName);

// The workspace file that start-up loads for the program's first argument
// ("firstArgument", nullptr when there is none): "calcorra.dat" for none,
// nothing (nullptr) for one that begins with the digit 0, the file it names
// for any other.
const char* startWorkspaceFile(const char* firstArgument);

// Start-up by the first argument: loads its workspace file, or starts
// afresh (reset, memory baseline := free memory) when it has none.
void applyStartArgument(Workspace& ws, Settings& settings, UserInterface& ui, const char* firstArgument);

}  // namespace calcorra
