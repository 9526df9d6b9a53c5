#pragma once
// The bill on screen as it stands, to put back exactly when an import or copy is refused half-way:
// header and lines (rows, edit buffers, change logs), the editor-wide values, the named controls,
// the buttons' enabling and the pricing state of the line being resolved.
#include <functional>
#include <map>
#include <string>

#include "entry/Controls.h"
#include "entry/Editor.h"
#include "lines/LineState.h"
#include "platform/recordset/RecordSet.h"

namespace morvel::transfer {

class BillSnapshot {
public:
    explicit BillSnapshot(Editor& editor);
    /// Puts the bill back as it was when the snapshot was taken; no handler runs.
    void restore();

private:
    Editor& editor_;
    RecordSet::Snapshot master_;
    RecordSet::Snapshot lines_;
    SharedState shared_;
    std::map<std::string, ControlState> controls_;
    std::map<ActionId, bool> enabled_;
    lines::LineState lineState_;
};

/// Runs `work` on the bill: when it ends early (a refusal or any error), the bill is put back as it
/// was and the refusal or error goes on to the caller.
void allOrNothing(Editor& editor, const std::function<void()>& work);

}  // namespace morvel::transfer
