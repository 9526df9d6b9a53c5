// The editor's parts: one per type, made once by an install step, a missing one an error that
// names its type; the bill folder refuses to be installed without the steps it hands upwards.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bill/BillState.h"
#include "bill/Install.h"
#include "lines/LineState.h"
#include "parts_other.h"
#include "support/EditorFixture.h"

using namespace morvel;
using namespace morvel::test;

namespace morvel::test {
namespace {

// Named as the part of parts_other.cpp, in the same namespace.
struct Slot {
    int value = 1;
};

struct NeverInstalled {};

std::vector<std::string>& gone() {
    static std::vector<std::string> names;
    return names;
}

struct First {
    ~First() { gone().push_back("first"); }
};

/// Still reaches the part installed before it while it goes.
struct Second {
    Editor* editor = nullptr;
    ~Second() { gone().push_back(editor->hasPart<First>() ? "second, first still there" : "second alone"); }
};

std::string partError(const std::function<void()>& ask) {
    try {
        ask();
    } catch (const PartError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace
}  // namespace morvel::test

TEST(EditorParts, SameNamedTypesOfTwoFilesAreTwoParts) {
    EditorFixture f;
    f.create();
    Editor& e = f.ed();
    // The name strings are the same; the parts must not be.
    ASSERT_STREQ(typeid(Slot).name(), otherSlotType().name());

    e.addPart<Slot>().value = 7;
    EXPECT_THROW(otherSlot(e), PartError) << "the other file's part exists before its install";
    installOtherSlot(e);
    EXPECT_EQ(otherSlot(e), "other file");
    EXPECT_EQ(e.part<Slot>().value, 7);
    otherSlot(e) = "changed";
    EXPECT_EQ(e.part<Slot>().value, 7);
    EXPECT_EQ(otherSlot(e), "changed");
}

TEST(EditorParts, MissingPartIsAnErrorNamingItsType) {
    EditorFixture f;
    f.create();
    Editor& e = f.ed();
    EXPECT_FALSE(e.hasPart<NeverInstalled>());
    const std::string missing = partError([&] { e.part<NeverInstalled>(); });
    EXPECT_NE(missing.find("morvel::test::(anonymous namespace)::NeverInstalled"), std::string::npos) << missing;
    EXPECT_NE(missing.find("not installed"), std::string::npos) << missing;
    // Asking does not make it.
    EXPECT_FALSE(e.hasPart<NeverInstalled>());
    const std::string other = partError([&] { otherSlot(e); });
    EXPECT_NE(other.find("morvel::test::(anonymous namespace)::Slot"), std::string::npos) << other;
}

TEST(EditorParts, PartIsInstalledOnce) {
    EditorFixture f;
    f.create();
    Editor& e = f.ed();
    // The folders' own parts are made by their installs.
    EXPECT_TRUE(e.hasPart<lines::LineState>());
    EXPECT_TRUE(e.hasPart<bill::BillState>());
    const std::string twice = partError([&] { e.addPart<lines::LineState>(); });
    EXPECT_NE(twice.find("morvel::lines::LineState"), std::string::npos) << twice;
    EXPECT_NE(twice.find("installed twice"), std::string::npos) << twice;
    e.addPart<Slot>();
    EXPECT_THROW(e.addPart<Slot>(), PartError);
}

TEST(EditorParts, PartsGoInTheReverseOrderOfInstallation) {
    gone().clear();
    {
        EditorFixture f;
        f.create();
        f.ed().addPart<First>();
        f.ed().addPart<Second>().editor = &f.ed();
        f.editor.reset();
    }
    EXPECT_EQ(gone(), (std::vector<std::string>{"second, first still there", "first"}));
}

TEST(EditorParts, BillFolderNeedsItsSteps) {
    EditorFixture f;
    f.create();
    // An editor of its own, with no folder installed.
    Editor bare(f.dir, f.prompter, f.clock, f.launcher);
    EXPECT_THROW(bill::install(bare, nullptr), std::invalid_argument);
    EXPECT_FALSE(bare.hasPart<bill::BillState>());
}
