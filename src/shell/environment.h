// The program's options from its environment, read once at start-up.
#pragma once

#include <iosfwd>

#include "formula/program_options.h"

namespace calcorra {

// Reads CALCORRA_HEAP_KB, CALCORRA_ADAPTER, CALCORRA_GRAPH_PNG and
// CALCORRA_PRINTER from "environment" (NAME=value texts ending in a null
// pointer, as environ holds them) and keeps the whole environment for the
// terminal's detection.  A variable set to a value that is not understood
// is named on "warnings", one line, with the default used instead; one set
// to the empty text counts as not set.
ProgramOptions readProgramOptions(const char* const* environment, std::ostream& warnings);

}  // namespace calcorra
