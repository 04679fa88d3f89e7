// The analysis report: the whole workspace as printed text.
#pragma once

#include <ostream>

namespace calcorra {

struct Workspace;
struct Settings;

// Writes the report of every formula, function and variable to "out",
// ending with a form feed.
void printReport(const Workspace& ws, const Settings& settings, std::ostream& out);

}  // namespace calcorra
