#pragma once
// Who took orders for a job: this process as its computer, process id and start, so that
// another process on the same computer can tell when it is gone (not part of the interface).
#include "history/store.h"

#include <string>

namespace history {

// "host pid start token": a new token at each call, so that two takings of one process differ.
std::string processHolder();

// Whether the process of a holder made by processHolder is known to be gone: it ran on this
// computer and no process of that id and start runs now. Another computer's is never known.
bool holderGone(const std::string& holder);

} // namespace history
