#pragma once
// Header steps that count what the customer box asks for, put in place of the header's own.
#include <memory>

#include "entry/Editor.h"
#include "header/HeaderState.h"

namespace morvel::test {

class CountingHeaderSteps final : public header::HeaderSteps {
public:
    explicit CountingHeaderSteps(int& refills) : refills_(refills) {}
    void refillSourceList() override { ++refills_; }

private:
    int& refills_;
};

/// From now on `editor`'s source-list refills are counted in `refills` instead of carried out.
inline void countSourceListRefills(Editor& editor, int& refills) {
    header::headerState(editor).replaceSteps(std::make_unique<CountingHeaderSteps>(refills));
}

}  // namespace morvel::test
