/*
 * Hands out the one ProgramState of the run, made on first use.
 */
#include "core/ProgramState.h"

namespace mv {

ProgramState &ProgramState::instance()
{
    static ProgramState state;
    return state;
}

} // namespace mv
