// The sandbox's parts that the rest of the harness uses: a fresh temporary
// directory for each run, what stands in it before, and what is left after.
#pragma once

#include <string>

#include "e2e/harness.h"

namespace e2e::detail {

// Throws, naming what failed and errno's text.
[[noreturn]] void fail(const std::string& what);

std::string makeTempDir();
void removeTree(const std::string& root);
// Puts what the scenario says under `path` before the run.
void prepareExisting(const std::string& path, const ExistingReport& existing);
// What stands under `path`, with its bytes when it is a regular file.
ReportAfter inspectFile(const std::string& path);

}  // namespace e2e::detail
