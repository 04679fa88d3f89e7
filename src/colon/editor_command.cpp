/*
 * Chooses and splits the editor command, and ties the life of a temporary folder to a
 * PrivateFolder object.
 */
#include "colon/editor_command.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace calcorra {

std::vector<std::string> editorWords(std::string_view visual, std::string_view editor) {
  std::string_view command = !visual.empty() ? visual : !editor.empty() ? editor : "vi";
  std::vector<std::string> words;
  for (size_t at = command.find_first_not_of(" \t"); at != std::string_view::npos;
       at = command.find_first_not_of(" \t", at)) {
    // The last word has no blank after it; min turns npos into the end of the command, where the
    // next search finds nothing and the loop stops.
    size_t end = std::min(command.find_first_of(" \t", at), command.size());
    words.emplace_back(command.substr(at, end - at));
    at = end;
  }
  if (words.empty()) words.emplace_back("vi");  // a value of blanks alone names no program
  return words;
}

PrivateFolder::PrivateFolder(const std::string& parent) {
  std::string pattern = parent + (parent.ends_with('/') ? "" : "/") + "calcorra-XXXXXX";
  // mkdtemp writes the chosen name over the X's in pattern. On failure path_ stays empty, which
  // made() reports.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
  std::error_code ignored;
  if (made()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace calcorra
