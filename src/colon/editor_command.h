// :edit's editor and the private folder its file is written in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace calcorra {

// The words of the editor command: "visual" ($VISUAL), else "editor"
// ($EDITOR), else "vi", split at blanks and tabs (several in a row count
// as one), so that "code -w" is a program and its argument.
std::vector<std::string> editorWords(std::string_view visual, std::string_view editor);

// A folder that only the user may enter (mode 0700), made under "parent"
// with a name no one can take first, and removed with all it holds (an
// editor's swap and backup files too) when the record goes.
class PrivateFolder {
 public:
  explicit PrivateFolder(const std::string& parent);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  bool made() const { return !path_.empty(); }
  const std::string& path() const { return path_; }  // empty when it could not be made

 private:
  std::string path_;
};

}  // namespace calcorra
