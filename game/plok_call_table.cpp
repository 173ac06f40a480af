// The game's call table for CALLBYNAME.  The game calls every one of its
// subroutines directly and lists none for calling by name, so the table is
// empty and every CALLBYNAME reports its failure.
#include "runtime/call_by_name.h"

const CallTable gProgramCallTable = {nullptr, 0};
