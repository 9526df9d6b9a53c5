#pragma once
// New bills from the bill on screen: the bill copy ("單據覆製", one unsaved new bill repeating the
// current one) and the batch copy ("批次複製", one saved bill per customer marked in the lookup
// dialog, with a progress window that can be cancelled between bills).
#include <functional>
#include <string>
#include <vector>

#include "entry/Window.h"

namespace morvel { class Editor; }

namespace morvel::transfer {

/// The bill copy: a new bill in insert state with the current bill's header and lines.
void copyBill(Editor& editor);

/// One source line of a batch copy.
struct CopiedLine {
    Value TEMPPRODID, V_QTY, V_GIVE_QTY, B_PRICE;
};

/// The progress window of the batch copy: one step per customer; "取消" stops it before the next.
class BatchCopyWindow : public Window {
public:
    BatchCopyWindow(Editor& editor, std::vector<std::string> customers);
    /// Makes and saves the next customer's bill; false when none is left (the window then closes).
    bool idle() override;
    /// Bills saved so far.
    int saved() const { return saved_; }

private:
    void makeBill(const std::string& customer);
    Editor& editor_;
    std::vector<std::string> customers_;
    size_t next_ = 0;
    int saved_ = 0;
    std::string billDate_, chgUser_, note_;
    std::vector<CopiedLine> lines_;
};

/// The batch copy to the customers the operator marks.
void batchCopy(Editor& editor);
/// The batch copy to these customers, without the lookup dialog (the progress window still shows).
/// Returns the number of bills saved.
int batchCopyTo(Editor& editor, const std::vector<std::string>& customers);

void installCopy(Editor& editor);

}  // namespace morvel::transfer
