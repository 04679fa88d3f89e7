#include "io/workspace_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/vocabulary.h"
#include "formula/workspace.h"
#include "io/file_access.h"

namespace calcorra {

// The workspace files whose bytes this run loaded or wrote: the version it
// saw last of each.
struct OwnFiles {
  std::vector<FileIdentity> versions;
};

namespace {

constexpr size_t kHeaderBytes = 46;
constexpr size_t kFunctionRecordBytes = 134;
constexpr size_t kFormulaRecordBytes = 19;
constexpr size_t kVariableRecordBytes = 21;
constexpr size_t kVariableEntryBytes = 2 + kVariableRecordBytes;
constexpr size_t kNameFieldBytes = 11;
constexpr size_t kTokenBytes = sizeof(Token);
constexpr int kInternalCallLowest = -kInternalFunctionCount;  // a call of the last internal function

// The largest file that the tables can describe; what follows it is never read.
constexpr size_t kLargestFileBytes =
    kHeaderBytes +
    kTableSlots * (kFormulaRecordBytes + 2 * (kMaxLineLength + 1) + kMaxTokens * kTokenBytes) +
    kTableSlots * (2 + kFunctionRecordBytes + kMaxTokens * kTokenBytes + kMaxLineLength + 1) +
    kTableSlots * (2 + kVariableRecordBytes);

// The token kinds a formula or a body may hold: the operators and brackets,
// numbers, calls, and "v" (formulas) or "s" (bodies).
constexpr std::string_view kOperatorKinds = "+-*/^(),{}";

// ====== WRITING ======
//
// Each record is written in place: "extend" makes room for it, zeros where
// nothing is stored, and the fields go at their offsets.  :undo writes the
// header and the table entries before every line, so this stays cheap.

char* extend(std::string& out, size_t count) {
  size_t at = out.size();
  out.resize(at + count);
  return out.data() + at;
}

void storeInt16(char* at, int16_t value) {
  at[0] = static_cast<char>(value & 0xFF);
  at[1] = static_cast<char>((value >> 8) & 0xFF);
}

// Least significant byte first; on a little-endian host a single store.
void storeDouble(char* at, double value) {
  auto bytes = std::bit_cast<std::array<char, 8>>(value);
  if constexpr (std::endian::native == std::endian::big) std::reverse(bytes.begin(), bytes.end());
  std::copy(bytes.begin(), bytes.end(), at);
}

// A name field: the name, then zeros up to 11 bytes (the field comes zeroed).
void storeName(char* at, std::string_view name) {
  name = name.substr(0, kMaxNameLength);
  std::copy(name.begin(), name.end(), at);
}

// A token as its kind byte and 11 payload bytes; the bytes that carry no
// meaning for its kind stay zero.
void storeToken(char* at, const Token& token) {
  size_t meaningful = 0;
  if (token.kind == kind::number) meaningful = 8;
  if (token.kind == kind::variable || token.kind == kind::call || token.kind == kind::parameter)
    meaningful = 2;
  at[0] = token.kind;
  std::copy_n(token.payload.begin(), meaningful, at + 1);
}

void putTokens(std::string& out, const std::vector<Token>& tokens) {
  char* at = extend(out, tokens.size() * kTokenBytes);
  for (const Token& token : tokens) {
    storeToken(at, token);
    at += kTokenBytes;
  }
}

void putTextLine(std::string& out, std::string_view text) {
  out.append(text);
  out.push_back('\n');
}

void putHeader(std::string& out, const Workspace& ws, const Settings& settings) {
  char* at = extend(out, kHeaderBytes);
  for (int16_t value : {ws.lastFormula, ws.variableCount, ws.functionCount, settings.numericFormat,
                        settings.graphon, settings.graphoff, settings.iterations}) {
    storeInt16(at, value);
    at += 2;
  }
  storeDouble(at, settings.solvedif);
  at += 8 + 2;
  for (int16_t value : {settings.clrformf, settings.clrformb, settings.clrfuncf, settings.clrfuncb,
                        settings.clrvarif, settings.clrvarib, settings.clrmessf, settings.clrmessb,
                        settings.clrinpuf, settings.clrinpub, settings.clrboard}) {
    storeInt16(at, value);
    at += 2;
  }
}

void putFormulaRecord(std::string& out, const Formula& formula) {
  char* record = extend(out, kFormulaRecordBytes);
  storeInt16(record + 4, static_cast<int16_t>(formula.tokens.size()));
  storeInt16(record + 6, formula.dependentVar);
  storeInt16(record + 8, formula.varRefs);
  record[10] = 1;
}

void putFormulaContents(std::string& out, const Formula& formula) {
  putTextLine(out, formula.sourceText);
  putTextLine(out, formula.resultText);
  putTokens(out, formula.tokens);
}

void putFunctionEntry(std::string& out, int16_t slot, const CustomFunction& function) {
  char* entry = extend(out, 2 + kFunctionRecordBytes);
  storeInt16(entry, slot);
  char* record = entry + 2;
  storeInt16(record + 4, static_cast<int16_t>(function.body.size()));
  storeInt16(record + 6, function.parameterCount);
  record[8] = static_cast<char>(function.active);
  storeName(record + 9, function.name);
  int named = std::clamp<int>(function.parameterCount, 0, kMaxParameters);
  for (int parameter = 0; parameter < named; ++parameter)
    storeName(record + 20 + kNameFieldBytes * parameter, function.parameterNames[parameter]);
  putTokens(out, function.body);
  putTextLine(out, function.sourceText);
}

// A variable entry into the zeroed room at "entry".
void storeVariableEntry(char* entry, int16_t slot, const Variable& variable) {
  storeInt16(entry, slot);
  char* record = entry + 2;
  record[0] = static_cast<char>(variable.known);
  record[1] = static_cast<char>(variable.mark);
  storeName(record + 2, variable.name);
  storeDouble(record + 13, variable.value);
}

// A table's slots from "first" up to "end", within the table.
template <typename Entry>
std::span<const Entry> slotRange(const std::array<Entry, kTableSlots>& table, int first, int end) {
  first = std::clamp(first, 0, kTableSlots);
  end = std::clamp(end, first, kTableSlots);
  return std::span<const Entry>(table.data() + first, table.data() + end);
}

// ====== READING ======

// The message of a load's first failure; none while nothing failed.
using Failure = std::optional<MessageText>;

// A file image being read into a separate workspace and settings.
struct FileReader {
  std::string_view bytes;
  size_t at = 0;
  Workspace& ws;
  Settings& settings;
  std::string fileName;  // as the messages name it
  Failure failure;
};

// Notes the first failure of the load; always false, for the callers' returns.
bool fail(FileReader& reader, MessageText message) {
  if (!reader.failure) reader.failure = std::move(message);
  return false;
}

bool invalid(FileReader& reader) {
  return fail(reader, formatMessage(MessageId::invalidFile, reader.fileName));
}

bool takeBytes(FileReader& reader, size_t count, std::string_view& field) {
  if (reader.bytes.size() - reader.at < count)
    return fail(reader, formatMessage(MessageId::incompleteFile, reader.fileName));
  field = reader.bytes.substr(reader.at, count);
  reader.at += count;
  return true;
}

uint8_t byteAt(std::string_view field, size_t at) { return static_cast<uint8_t>(field[at]); }
int16_t int16At(std::string_view field, size_t at) {
  return static_cast<int16_t>(byteAt(field, at) | (byteAt(field, at + 1) << 8));
}
uint16_t uint16At(std::string_view field, size_t at) { return static_cast<uint16_t>(int16At(field, at)); }
double doubleAt(std::string_view field, size_t at) {
  uint64_t bits = 0;
  for (int byte = 7; byte >= 0; --byte) bits = (bits << 8) | byteAt(field, at + byte);
  return std::bit_cast<double>(bits);
}
// The name in the 11-byte name field at "at": up to its first zero byte, at
// most 10 characters; what follows carries no meaning.
std::string nameAt(std::string_view field, size_t at) {
  std::string_view name = field.substr(at, kMaxNameLength);
  return std::string(name.substr(0, std::min(name.find('\0'), name.size())));
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether "name" is one the tokenizer makes: a letter or "_", then letters,
// digits and "_".
bool isIdentifier(std::string_view name) {
  return !name.empty() && isLetter(name[0]) &&
         std::all_of(name.begin(), name.end(), [](char c) { return isLetter(c) || isDigit(c); });
}

bool readInt16(FileReader& reader, int16_t& value) {
  std::string_view field;
  if (!takeBytes(reader, 2, field)) return false;
  value = int16At(field, 0);
  return true;
}

// Whether "byte" may stand in a stored text.  Typing puts no control
// character into a text (Delete included) but the white space that the
// tokenizer skips; any other would reach the terminal when the text is
// shown or reported.
bool isTextByte(char byte) {
  auto code = static_cast<unsigned char>(byte);
  return (code >= 0x20 && code != 0x7F) || byte == '\t' || byte == '\v' || byte == '\f' || byte == '\r';
}

// A text line of at most 200 characters that may stand in a text, read
// without its line feed.
bool readTextLine(FileReader& reader, std::string& text) {
  size_t end = reader.bytes.find('\n', reader.at);
  if (end == std::string_view::npos)
    return fail(reader, formatMessage(MessageId::incompleteFile, reader.fileName));
  std::string_view line = reader.bytes.substr(reader.at, end - reader.at);
  if (line.size() > size_t(kMaxLineLength) || !std::all_of(line.begin(), line.end(), isTextByte))
    return invalid(reader);
  reader.at = end + 1;
  text.assign(line);
  return true;
}

// "count" stored tokens, each rebuilt from the bytes that carry meaning for
// its kind.
bool readTokens(FileReader& reader, int count, std::vector<Token>& tokens) {
  std::string_view field;
  if (!takeBytes(reader, size_t(count) * kTokenBytes, field)) return false;
  tokens.clear();
  for (int at = 0; at < count; ++at) {
    std::string_view stored = field.substr(size_t(at) * kTokenBytes, kTokenBytes);
    char tokenKind = stored[0];
    if (tokenKind == kind::number)
      tokens.push_back(Token::makeNumber(doubleAt(stored, 1)));
    else if (tokenKind == kind::variable || tokenKind == kind::call || tokenKind == kind::parameter)
      tokens.push_back(Token::makeIndexed(tokenKind, int16At(stored, 1)));
    else
      tokens.push_back(Token::makeOperator(tokenKind));
  }
  return true;
}

// A text line charged against the workspace's budget; "noMemory" when the
// budget cannot hold it.
template <class Text>
bool readOwnedText(FileReader& reader, Text& owned, MessageFor<> noMemory) {
  std::string line;
  if (!readTextLine(reader, line)) return false;
  return takeText(reader.ws, owned, line) || fail(reader, formatMessage(noMemory));
}

bool readOwnedTokens(FileReader& reader, int count, TokenArray& owned, MessageFor<> noMemory) {
  std::vector<Token> tokens;
  if (!readTokens(reader, count, tokens)) return false;
  return takeTokens(reader.ws, owned, tokens.data(), count) || fail(reader, formatMessage(noMemory));
}

// Counts of the header that the entries after it must match.
struct Counts {
  int16_t variables = 0;
  int16_t functions = 0;
};

bool readHeader(FileReader& reader, Counts& counts) {
  std::string_view header;
  if (!takeBytes(reader, kHeaderBytes, header)) return false;
  Settings& s = reader.settings;
  reader.ws.lastFormula = int16At(header, 0);
  counts.variables = int16At(header, 2);
  counts.functions = int16At(header, 4);
  s.numericFormat = int16At(header, 6);
  s.graphon = int16At(header, 8);
  s.graphoff = int16At(header, 10);
  s.iterations = int16At(header, 12);
  s.solvedif = doubleAt(header, 14);
  int16_t* colours[] = {&s.clrformf, &s.clrformb, &s.clrfuncf, &s.clrfuncb, &s.clrvarif, &s.clrvarib,
                        &s.clrmessf, &s.clrmessb, &s.clrinpuf, &s.clrinpub, &s.clrboard};
  for (size_t at = 0; at < std::size(colours); ++at) *colours[at] = int16At(header, 24 + 2 * at);
  bool fits = reader.ws.lastFormula >= -1 && reader.ws.lastFormula < kTableSlots &&
              counts.variables >= 0 && counts.variables <= kTableSlots && counts.functions >= 0 &&
              counts.functions <= kTableSlots;
  return fits || invalid(reader);
}

// The formula records: their fixed fields, and each token count in "tokenCounts".
bool readFormulaRecords(FileReader& reader, std::array<int, kTableSlots>& tokenCounts) {
  for (int slot = 0; slot <= reader.ws.lastFormula; ++slot) {
    std::string_view record;
    if (!takeBytes(reader, kFormulaRecordBytes, record)) return false;
    Formula& formula = reader.ws.formulas[slot];
    tokenCounts[slot] = uint16At(record, 4);
    formula.dependentVar = int16At(record, 6);
    formula.varRefs = int16At(record, 8);
    formula.inUse = 1;
    bool fits = tokenCounts[slot] <= kMaxTokens && formula.dependentVar >= -1 &&
                formula.dependentVar < kTableSlots && formula.varRefs >= kConstantFormula &&
                (formula.varRefs < 0 || formula.dependentVar >= 0) && byteAt(record, 10) != 0;
    if (!fits) return invalid(reader);
  }
  return true;
}

bool readFormulaContents(FileReader& reader, const std::array<int, kTableSlots>& tokenCounts) {
  for (int slot = 0; slot <= reader.ws.lastFormula; ++slot) {
    Formula& formula = reader.ws.formulas[slot];
    if (!readOwnedText(reader, formula.sourceText, MessageId::noMemoryReadingInput) ||
        !readOwnedText(reader, formula.resultText, MessageId::noMemoryReadingOutput) ||
        !readOwnedTokens(reader, tokenCounts[slot], formula.tokens, MessageId::noMemoryReadingFormula))
      return false;
  }
  return true;
}

// A slot number of a function or variable entry: 0..199 and not yet filled.
bool readEntrySlot(FileReader& reader, int16_t& slot, const std::array<bool, kTableSlots>& filled) {
  if (!readInt16(reader, slot)) return false;
  return (slot >= 0 && slot < kTableSlots && !filled[slot]) || invalid(reader);
}

bool readFunctionEntry(FileReader& reader, std::array<bool, kTableSlots>& filled) {
  int16_t slot;
  std::string_view record;
  if (!readEntrySlot(reader, slot, filled) || !takeBytes(reader, kFunctionRecordBytes, record))
    return false;
  filled[slot] = true;
  CustomFunction& function = reader.ws.functions[slot];
  int bodyCount = uint16At(record, 4);
  function.parameterCount = int16At(record, 6);
  function.active = byteAt(record, 8);
  function.name = nameAt(record, 9);
  bool fits = bodyCount <= kMaxTokens && function.parameterCount >= 0 &&
              function.parameterCount <= kMaxParameters && isIdentifier(function.name);
  if (!fits) return invalid(reader);
  for (int parameter = 0; parameter < function.parameterCount; ++parameter) {
    function.parameterNames[parameter] = nameAt(record, 20 + kNameFieldBytes * parameter);
    if (!isIdentifier(function.parameterNames[parameter])) return invalid(reader);
  }
  return readOwnedTokens(reader, bodyCount, function.body, MessageId::noMemoryReadingBody) &&
         readOwnedText(reader, function.sourceText, MessageId::noMemoryReadingFunction);
}

bool readVariableEntry(FileReader& reader, std::array<bool, kTableSlots>& filled) {
  int16_t slot;
  std::string_view record;
  if (!readEntrySlot(reader, slot, filled) || !takeBytes(reader, kVariableRecordBytes, record))
    return false;
  filled[slot] = true;
  Variable& variable = reader.ws.variables[slot];
  variable.known = byteAt(record, 0) != 0 ? 1 : 0;
  variable.mark = byteAt(record, 1);
  variable.name = nameAt(record, 2);
  variable.value = doubleAt(record, 13);
  return isIdentifier(variable.name) || invalid(reader);
}

bool readEntries(FileReader& reader, const Counts& counts) {
  std::array<bool, kTableSlots> functionSlots{};
  std::array<bool, kTableSlots> variableSlots{};
  for (int entry = 0; entry < counts.functions; ++entry)
    if (!readFunctionEntry(reader, functionSlots)) return false;
  for (int entry = 0; entry < counts.variables; ++entry)
    if (!readVariableEntry(reader, variableSlots)) return false;
  reader.ws.functionCount = counts.functions;
  reader.ws.variableCount = counts.variables;
  return true;
}

// Whether "token" may stand at "at" of "tokens": a formula's (parameterCount
// below 0) or a body's of that many parameters.  Indexes must name filled
// slots, and a call must be followed by "(" and at least one more token,
// as the definitions step makes them.
bool tokenFits(const Workspace& ws, const std::vector<Token>& tokens, size_t at, int parameterCount) {
  const Token& token = tokens[at];
  int16_t index = token.index();
  switch (token.kind) {
    case kind::number:
      return true;
    case kind::variable:
      return parameterCount < 0 && index >= 0 && index < kTableSlots && !ws.variables[index].name.empty();
    case kind::parameter:
      return index >= 0 && index < parameterCount;
    case kind::call: {
      bool known = (index >= kInternalCallLowest && index < 0) ||
                   (index >= 0 && index < kTableSlots && !ws.functions[index].name.empty());
      return known && at + 2 < tokens.size() && tokens[at + 1].kind == '(';
    }
    default:
      return token.kind != '\0' && kOperatorKinds.find(token.kind) != std::string_view::npos;
  }
}

bool tokensFit(const Workspace& ws, const std::vector<Token>& tokens, int parameterCount) {
  for (size_t at = 0; at < tokens.size(); ++at)
    if (!tokenFits(ws, tokens, at, parameterCount)) return false;
  return true;
}

// Every stored index names something the file fills.
bool checkReferences(FileReader& reader) {
  const Workspace& ws = reader.ws;
  for (int slot = 0; slot <= ws.lastFormula; ++slot) {
    const Formula& formula = ws.formulas[slot];
    bool dependentFits = formula.dependentVar < 0 || !ws.variables[formula.dependentVar].name.empty();
    if (!dependentFits || !tokensFit(ws, formula.tokens, -1)) return invalid(reader);
  }
  for (const CustomFunction& function : ws.functions)
    if (!function.name.empty() && !tokensFit(ws, function.body, function.parameterCount))
      return invalid(reader);
  return true;
}

bool readWorkspaceFile(FileReader& reader) {
  Counts counts;
  std::array<int, kTableSlots> tokenCounts{};
  return readHeader(reader, counts) && readFormulaRecords(reader, tokenCounts) &&
         readFormulaContents(reader, tokenCounts) && readEntries(reader, counts) &&
         checkReferences(reader);
}

// Takes the tables and counts of "loaded" into "ws", as a reset followed by
// a load would leave them: the memory in use is what "loaded" holds, and the
// baseline is the free memory of the emptied workspace.
void adoptWorkspace(Workspace& ws, Workspace& loaded) {
  std::swap(ws.formulas, loaded.formulas);
  std::swap(ws.functions, loaded.functions);
  std::swap(ws.variables, loaded.variables);
  ws.lastFormula = loaded.lastFormula;
  ws.variableCount = loaded.variableCount;
  ws.functionCount = loaded.functionCount;
  ws.functionTop = 1;
  ws.variableTop = 1;
  ws.functionsChanged = true;
  ws.variablesChanged = true;
  ws.memory.inUse = loaded.memory.inUse;
  ws.memory.baseline = static_cast<int32_t>(std::min<int64_t>(ws.memory.limit, INT32_MAX));
}

// Reads the file image "bytes" of "fileName" into "loaded" and "settings":
// the first failure, none when it is a workspace file that fits.
Failure readImage(std::string_view bytes, std::string_view fileName, Workspace& loaded, Settings& settings) {
  FileReader reader{bytes, 0, loaded, settings, std::string(fileName), {}};
  readWorkspaceFile(reader);
  return reader.failure;
}

// Whether the file at "path" is a workspace file that loads within "budget".
bool loadsAsWorkspace(const std::string& path, int64_t budget) {
  std::string bytes;
  if (!readRegularFile(path, kLargestFileBytes, bytes)) return false;
  auto loaded = std::make_unique<Workspace>(budget);
  Settings settings;
  return !readImage(bytes, path, *loaded, settings);
}

// Copies the file of "target" to "backup", with its permissions, replacing
// an older backup; false when it cannot be read or the copy not written.
bool keepOldFile(const WriteTarget& target, const std::string& backup) {
  std::string old;
  std::optional<WriteTarget> copy = findWriteTarget(backup, Links::replace);
  if (!copy || !readRegularFile(target.path, SIZE_MAX, old)) return false;
  copy->mode = target.mode;
  return writeTarget(*copy, old);
}

bool isOwnFile(const Workspace& ws, const FileIdentity& identity) {
  return ws.ownFiles && std::ranges::find(ws.ownFiles->versions, identity) != ws.ownFiles->versions.end();
}

void rememberOwnFile(Workspace& ws, const FileIdentity& identity) {
  if (!ws.ownFiles) ws.ownFiles = std::make_shared<OwnFiles>();
  std::erase_if(ws.ownFiles->versions, [&identity](const FileIdentity& version) {
    return version.device == identity.device && version.inode == identity.inode;
  });
  ws.ownFiles->versions.push_back(identity);
}

// Whether the file of "target" is to be kept before a save of "kind"
// replaces it.
bool mustKeep(const Workspace& ws, const WriteTarget& target, SaveKind kind) {
  if (!target.exists) return false;
  if (kind == SaveKind::implicit && !isOwnFile(ws, target.identity)) return true;
  return !loadsAsWorkspace(target.path, ws.memory.limit);
}

bool refuseFile(Workspace& ws, UserInterface& ui, MessageFor<> message) {
  ws.stepStatus = StepStatus::failed;
  showMessage(ui, ws, message);
  return false;
}

constexpr std::string_view kBackupExtension = ".bak";

}  // namespace

std::string fileHeaderBytes(const Workspace& ws, const Settings& settings) {
  std::string out;
  putHeader(out, ws, settings);
  return out;
}

std::string formulaPartBytes(const Formula& formula) {
  std::string out;
  out.reserve(kFormulaRecordBytes + formula.sourceText.size() + formula.resultText.size() + 2 +
              formula.tokens.size() * kTokenBytes);
  putFormulaRecord(out, formula);
  putFormulaContents(out, formula);
  return out;
}

void putFunctionEntries(std::string& out, const Workspace& ws, int first, int end) {
  std::span<const CustomFunction> range = slotRange(ws.functions, first, end);
  for (const CustomFunction& function : range)
    if (!function.name.empty()) putFunctionEntry(out, int16_t(&function - ws.functions.data()), function);
}

// Room for an entry per slot is made at once, and what the free slots
// leave over is cut off.
void putVariableEntries(std::string& out, const Workspace& ws, int first, int end) {
  std::span<const Variable> range = slotRange(ws.variables, first, end);
  char* entry = extend(out, range.size() * kVariableEntryBytes);
  for (const Variable& variable : range) {
    if (variable.name.empty()) continue;
    storeVariableEntry(entry, int16_t(&variable - ws.variables.data()), variable);
    entry += kVariableEntryBytes;
  }
  out.resize(size_t(entry - out.data()));
}

std::string joinFileParts(std::string_view header, const std::vector<std::string_view>& formulaParts,
                          const std::vector<std::string_view>& tableParts) {
  size_t size = header.size();
  for (std::string_view part : formulaParts) size += part.size();
  for (std::string_view part : tableParts) size += part.size();
  std::string out;
  out.reserve(size);
  out += header;
  for (std::string_view part : formulaParts) out += part.substr(0, kFormulaRecordBytes);
  for (std::string_view part : formulaParts) out += part.substr(kFormulaRecordBytes);
  for (std::string_view part : tableParts) out += part;
  return out;
}

std::string workspaceFileBytes(const Workspace& ws, const Settings& settings) {
  std::vector<std::string> formulaParts;
  for (int slot = 0; slot <= ws.lastFormula; ++slot) formulaParts.push_back(formulaPartBytes(ws.formulas[slot]));
  std::string functionEntries;
  std::string variableEntries;
  putFunctionEntries(functionEntries, ws, 0, kTableSlots);
  putVariableEntries(variableEntries, ws, 0, kTableSlots);
  return joinFileParts(fileHeaderBytes(ws, settings),
                       std::vector<std::string_view>(formulaParts.begin(), formulaParts.end()),
                       {functionEntries, variableEntries});
}

bool writeWorkspaceFile(Workspace& ws, const Settings& settings, const std::string& fileName, SaveKind kind,
                        std::string* keptAs) {
  std::optional<WriteTarget> target = findWriteTarget(fileName, Links::follow);
  if (!target) return false;
  if (mustKeep(ws, *target, kind)) {
    std::string backup = target->path + std::string(kBackupExtension);
    if (!keepOldFile(*target, backup)) return false;
    if (keptAs != nullptr) *keptAs = backup;
  }
  FileIdentity written;
  if (!writeTarget(*target, workspaceFileBytes(ws, settings), &written)) return false;
  rememberOwnFile(ws, written);
  return true;
}

MessageText keptFileMessage(const std::string& keptAs) {
  std::string old = keptAs.substr(0, keptAs.size() - kBackupExtension.size());
  return formatMessage(MessageId::oldFileKept, old, keptAs);
}

bool saveWorkspace(Workspace& ws, const Settings& settings, UserInterface& ui, const std::string& fileName,
                   SaveKind kind) {
  std::string keptAs;
  bool written = writeWorkspaceFile(ws, settings, fileName, kind, &keptAs);
  if (!keptAs.empty()) showMessage(ui, ws, keptFileMessage(keptAs));
  return written || refuseFile(ws, ui, MessageId::saveFailed);
}

bool loadWorkspaceBytes(Workspace& ws, Settings& settings, UserInterface& ui, std::string_view bytes,
                        std::string_view fileName) {
  auto loaded = std::make_unique<Workspace>(ws.memory.limit);
  Settings loadedSettings = settings;
  Failure failure = readImage(bytes, fileName, *loaded, loadedSettings);
  if (failure) {
    ws.stepStatus = StepStatus::failed;
    showMessage(ui, ws, *failure);
    return false;
  }
  adoptWorkspace(ws, *loaded);
  settings = loadedSettings;
  return true;
}

bool loadWorkspace(Workspace& ws, Settings& settings, UserInterface& ui, const std::string& fileName) {
  std::string bytes;
  FileIdentity identity;
  if (!readRegularFile(fileName, kLargestFileBytes, bytes, &identity))
    return refuseFile(ws, ui, MessageId::loadFailed);
  if (!loadWorkspaceBytes(ws, settings, ui, bytes, fileName)) return false;
  rememberOwnFile(ws, identity);
  return true;
}

const char* startWorkspaceFile(const char* firstArgument) {
  if (firstArgument == nullptr) return kDefaultWorkspaceFile;
  return firstArgument[0] == '0' ? nullptr : firstArgument;
}

void applyStartArgument(Workspace& ws, Settings& settings, UserInterface& ui, const char* firstArgument) {
  if (const char* file = startWorkspaceFile(firstArgument)) {
    loadWorkspace(ws, settings, ui, file);
    return;
  }
  resetWorkspace(ws);
  ws.memory.baseline = static_cast<int32_t>(std::min<int64_t>(ws.memory.available(), INT32_MAX));
}

}  // namespace calcorra
