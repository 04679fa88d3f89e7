// The program's options from its configuration file and its environment,
// read once at start-up.
#pragma once

#include <iosfwd>

#include "base/program_options.h"

namespace calcorra {

struct ConfigFile;

// Reads CALCORRA_HEAP_KB, CALCORRA_ADAPTER, CALCORRA_GRAPH_PNG and
// CALCORRA_PRINTER from "environment" (NAME=value texts ending in a null
// pointer, as environ holds them) over what the configuration file
// "config" sets, and keeps the whole environment for the terminal's
// detection.  What the file does not understand is named on "warnings",
// and so is a value that is not understood, one line each, with the value
// below it used instead (the file's, else the default); a variable or a
// key set to the empty text counts as not set.
ProgramOptions programOptions(const char* const* environment, const ConfigFile& config, std::ostream& warnings);

// programOptions with the configuration file that the environment names
// (configFilePath), when there is one.
ProgramOptions readProgramOptions(const char* const* environment, std::ostream& warnings);

}  // namespace calcorra
