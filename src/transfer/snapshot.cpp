/*
 * Copies the state of the bill on screen before work starts and puts those copies back if the work
 * throws.
 */
#include "transfer/snapshot.h"

namespace morvel::transfer {

BillSnapshot::BillSnapshot(Editor& editor)
    : editor_(editor),
      master_(editor.CDS_SaleMaster.snapshot()),
      lines_(editor.CDS_SaleSub.snapshot()),
      shared_(editor.shared),
      controls_(editor.controls.all()),
      lineState_(lines::lineState(editor)) {
    // Only the enabled flag is kept, so restore leaves an action's handler, shortcut and
    // visibility alone.
    for (const auto& [id, action] : editor.actions()) enabled_[id] = action.enabled;
}

void BillSnapshot::restore() {
    editor_.CDS_SaleSub.restore(lines_);
    editor_.CDS_SaleMaster.restore(master_);
    editor_.shared = shared_;
    for (const auto& [name, state] : controls_) {
        editor_.controls.at(name) = state;
        editor_.controls.notify(name);
    }
    for (const auto& [id, enabled] : enabled_) editor_.action(id).enabled = enabled;
    lines::lineState(editor_) = lineState_;
}

void allOrNothing(Editor& editor, const std::function<void()>& work) {
    BillSnapshot before(editor);
    try {
        work();
    } catch (...) {
        before.restore();
        // The bare throw passes on the original exception, so the caller can still tell an Abort
        // from another error.
        throw;
    }
}

}  // namespace morvel::transfer
