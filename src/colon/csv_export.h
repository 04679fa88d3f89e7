// :export: the workspace as comma-separated values (RFC 4180).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace calcorra {

struct Workspace;

// "text" as one field: in double quotes, with its quotes doubled, when it
// holds a comma, a double quote, a carriage return or a line feed; else as
// it is.  A text that begins with =, +, -, @, a tab or a carriage return
// and is not a plain number gets a single quote before it, so that a
// spreadsheet opening the file takes it as text, never as a formula.
std::string csvField(std::string_view text);

// The fields joined by commas, each quoted as it needs, and ended by CRLF.
std::string csvRow(std::initializer_list<std::string_view> fields);
std::string csvRow(const std::vector<std::string>& fields);

// The rows: "formula", number, kind (constant, open, assignment,
// dependent), source, result text; "function", number, source;
// "variable", name, known (1 or 0), value at full precision (empty when
// unknown).  Formulas, then functions, then variables, in table order.
std::string workspaceCsv(const Workspace& ws);

}  // namespace calcorra
