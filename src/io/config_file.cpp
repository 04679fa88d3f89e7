/*
 * Finds the paths of the user's files, reads the configuration file and turns its text into a
 * ConfigFile. readConfigFile gives back the raw text or nothing; parseConfig cuts such text into
 * numbered lines, and takeLine stores each value through the kKeys table or adds a message to the
 * errors. A refused line does not stop the parse, so the lines after it still count.
 */
#include "io/config_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <ostream>

#include "io/file_access.h"

namespace calcorra {

namespace {

constexpr size_t kShownLength = 60;  // characters of a key or value that a message shows
constexpr std::string_view kBlanks = " \t";

// The keys in the order of the manual, with where each one's value goes.
constexpr struct {
  std::string_view key;
  ConfigValue ConfigFile::*value;
} kKeys[] = {
    {"modern", &ConfigFile::modern},   {"history", &ConfigFile::history}, {"title", &ConfigFile::title},
    {"adapter", &ConfigFile::adapter}, {"printer", &ConfigFile::printer}, {"heap", &ConfigFile::heap},
};

std::string_view trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // A character other than a blank exists here, so the second search cannot fail: " a b " has
  // first 1 and last 3, which gives the 3 characters "a b".
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

ConfigValue* valueOf(ConfigFile& config, std::string_view key) {
  for (const auto& entry : kKeys)
    if (entry.key == key) return &(config.*entry.value);
  return nullptr;
}

// Takes line "number", "line", into "config", or says why not.
void takeLine(ConfigFile& config, int number, std::string_view line) {
  auto refuse = [&](const std::string& why) {
    config.errors.push_back("calcorra: " + config.name + ":" + std::to_string(number) + ": " + why + "; ignored");
  };
  // Measured before trimming, so blanks at either end count towards the limit.
  if (line.size() > kMaxConfigLineLength)
    return refuse("longer than " + std::to_string(kMaxConfigLineLength) + " characters");
  line = trimmed(line);
  if (line.empty() || line.front() == '#') return;
  size_t equals = line.find('=');
  // Without a '=' this takes the whole line, as substr cuts npos to what is there; the test below
  // then refuses it.
  std::string_view key = trimmed(line.substr(0, equals));
  if (equals == std::string_view::npos || key.empty())
    return refuse("'" + printable(line) + "' is not key = value");
  ConfigValue* value = valueOf(config, key);
  if (value == nullptr) return refuse("unknown key '" + printable(key) + "'");
  *value = {std::string(trimmed(line.substr(equals + 1))), number};
}

}  // namespace

std::string userFilePath(const TerminalEnvironment& environment, std::string_view variable,
                         std::string_view fallback, std::string_view name) {
  std::string_view folder = environment.value(variable);
  if (folder.starts_with('/')) return std::string(folder) + "/" + std::string(name);
  std::string_view home = environment.value("HOME");
  if (!home.starts_with('/')) return {};
  return std::string(home) + "/" + std::string(fallback) + "/" + std::string(name);
}

std::string configFilePath(const TerminalEnvironment& environment) {
  return userFilePath(environment, "XDG_CONFIG_HOME", ".config", "calcorra/config");
}

std::string historyFilePath(const TerminalEnvironment& environment) {
  return userFilePath(environment, "XDG_STATE_HOME", ".local/state", "calcorra/history");
}

ConfigFile parseConfig(std::string_view text, std::string name) {
  ConfigFile config;
  config.name = std::move(name);
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a line feed: npos + 1 would wrap to 0, remove nothing and loop
    // forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Blank and comment lines are counted too, so that messages give the line's true place in the
    // file.
    takeLine(config, ++number, line);
  }
  return config;
}

std::optional<std::string> readConfigFile(const std::string& path, std::ostream& warnings) {
  auto unused = [&](std::string_view why) {
    warnings << "calcorra: " << path << ": " << why << "; ignored\n";
    return std::nullopt;
  };
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    // A folder on the way that the user may not enter hides the file, as
    // another user's home folder does after su.
    if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) return std::nullopt;
    return unused("cannot be read");
  }
  if (!S_ISREG(info.st_mode)) return unused("not a regular file");
  std::string text;
  // Asks for one byte more than allowed: a file of exactly 65536 bytes passes, while a 65537th
  // byte shows that it is too large.
  if (!readRegularFile(path, kMaxConfigBytes + 1, text)) return unused("cannot be read");
  if (text.size() > kMaxConfigBytes) return unused("larger than " + std::to_string(kMaxConfigBytes) + " bytes");
  return text;
}

std::optional<bool> onOrOff(std::string_view text) {
  if (text == "on") return true;
  if (text == "off") return false;
  return std::nullopt;
}

std::string printable(std::string_view text) {
  std::string shown;
  for (char byte : text.substr(0, kShownLength)) shown += byte >= ' ' && byte <= '~' ? byte : '?';
  return text.size() > kShownLength ? shown + "..." : shown;
}

}  // namespace calcorra
