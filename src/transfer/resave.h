#pragma once
// The batch re-save (Ctrl+Alt+A): every loaded bill put into editing and stored again through the
// whole save path, with a progress window the operator can cancel.
#include <string>
#include <vector>

#include "entry/Window.h"

namespace morvel { class Editor; }

namespace morvel::transfer {

/// The run over the bills, one bill per step.
class BatchResave {
public:
    /// Takes the numbers of every loaded bill, first to last.
    explicit BatchResave(Editor& editor);
    /// Re-saves the next bill; false when none is left. A bill that cannot be put into editing or
    /// stored has its edit cancelled and is counted as refused.
    bool step();
    int total() const { return static_cast<int>(bills_.size()); }
    int done() const { return next_; }
    const std::vector<std::string>& saved() const { return saved_; }
    const std::vector<std::string>& refused() const { return refused_; }
    /// The closing summary: counts, then the refused bills.
    std::string summary(bool cancelled) const;

private:
    Editor& editor_;
    std::vector<std::string> bills_;
    int next_ = 0;
    std::vector<std::string> saved_;
    std::vector<std::string> refused_;
};

/// The progress window "批次重新存檔": a progress line and the cancel button.
class ResaveWindow : public Window {
public:
    explicit ResaveWindow(BatchResave& run);
    bool working() const override { return true; }
    bool step() override;

protected:
    bool accepting() override { return run_.done() >= run_.total(); }

private:
    void showProgress();
    BatchResave& run_;
};

/// Ctrl+Alt+A: the S_EDIT and S_POST gates, the run in its progress window, the summary, and back
/// to the bill that was current.
void batchResave(Editor& editor);

void installResave(Editor& editor);

}  // namespace morvel::transfer
