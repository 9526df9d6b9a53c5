#pragma once
// Holding a save's transaction open from a test, through the bill folder's before-commit seam.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bill/BillState.h"

namespace morvel::test {

/// Every save of `editor` waits `ms` inside its open transaction, everything written, after marking
/// the file `mark` (when one is named): a test can kill the process or the server meanwhile.
inline void holdSavesOpen(Editor& editor, int ms, const std::string& mark = {}) {
    bill::billState(editor).beforeCommit = [ms, mark] {
        if (!mark.empty()) std::ofstream(mark) << "saving\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
}

/// The same for a worker process, as its starter asked in MORVEL_SAVE_PAUSE_MS and
/// MORVEL_SAVE_PAUSE_MARK; saves do not wait when the first is unset.
inline void holdSavesOpenAsAsked(Editor& editor) {
    const char* ms = std::getenv("MORVEL_SAVE_PAUSE_MS");
    if (!ms) return;
    const char* mark = std::getenv("MORVEL_SAVE_PAUSE_MARK");
    holdSavesOpen(editor, std::atoi(ms), mark ? mark : "");
}

}  // namespace morvel::test
