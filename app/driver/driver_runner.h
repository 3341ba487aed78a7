#pragma once
// Runs a driver script against the headless app, line by line, flushing each
// command's output before the next line is read. Exit codes: 0 after `quit` or at the
// end of input; 1 when an expectation fails (expect-scene, settle still busy, press
// with no alert open, a shot that cannot be written); 2 for a malformed line.

#include <iosfwd>

#include "app/headless_app.h"

namespace pondrix::driver {

int run_script(std::istream& in, std::ostream& out, std::ostream& err, HeadlessApp& app);

}  // namespace pondrix::driver
