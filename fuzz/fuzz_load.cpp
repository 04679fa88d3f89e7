// Loads arbitrary bytes as a workspace file, then exercises what was loaded:
// a save and reload of the same bytes, a recalculation, a report and a save
// to a file that must load again.
//
// Input: the bytes of a workspace file, as they would be on disk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "eval/recalculation.h"
#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "io/format.h"
#include "io/report.h"
#include "io/workspace_file.h"

namespace {

using namespace calcorra;

void removeSaveFolder();

// A folder of its own for the saved files, made once per run and removed at
// exit (the removal is registered after the name exists, so it runs first).
const std::string& saveFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "calcorra-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  static const bool removedAtExit = std::atexit(removeSaveFolder) == 0;
  (void)removedAtExit;
  return folder;
}

void removeSaveFolder() { std::filesystem::remove_all(saveFolder()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Workspace ws(1 << 20);
  Settings settings;
  SilentUserInterface ui;
  if (!loadWorkspaceBytes(ws, settings, ui, bytes, "fuzz.dat")) {
    if (ws.lastFormula != -1 || ws.memory.inUse != 0) __builtin_trap();  // a refusal changes nothing
    return 0;
  }
  // What was taken saves to bytes that load back to the same bytes.
  std::string image = workspaceFileBytes(ws, settings);
  Workspace again(1 << 20);
  Settings againSettings;
  if (!loadWorkspaceBytes(again, againSettings, ui, image, "image.dat")) __builtin_trap();
  if (workspaceFileBytes(again, againSettings) != image) __builtin_trap();

  if (settings.iterations > 20) settings.iterations = 20;  // keeps nested solves quick
  recalculate(ws, settings, ui, formatResult);
  std::ostream nowhere(nullptr);
  printReport(ws, settings, nowhere);
  const std::string saved = saveFolder() + "/saved.dat";
  if (!saveWorkspace(ws, settings, ui, saved)) __builtin_trap();
  if (!loadWorkspace(again, againSettings, ui, saved)) __builtin_trap();  // results fit a file too
  resetWorkspace(ws);
  if (ws.memory.inUse != 0) __builtin_trap();  // every charge was given back
  return 0;
}
