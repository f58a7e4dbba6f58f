#pragma once

// The program fixture of the windows' tests that close every loaded window at once; the
// fixture itself is ProgramTestBase.

#include "tests/support/ProgramTestBase.h"

namespace mv {

// A test class stands on it (it declares Q_OBJECT itself; this one has no slots of its own).
class ProgramFixture : public ProgramTestBase {
protected:
    using ProgramTestBase::closeProgram;
    // Every window of the program goes, then the data base and the program directory.
    void closeProgram() { ProgramTestBase::closeProgram(nullptr); }
};

} // namespace mv
