#pragma once

class QPrinter;

namespace mv {

// The program's one printer. The main menu's printer set-up changes it, and every print after
// that (the printouts, the reports of the record windows) prints through it, so what the user
// chose in the set-up (printer, paper, orientation, copies) holds for the rest of the run.
namespace Printer {

QPrinter &instance();

} // namespace Printer

} // namespace mv
