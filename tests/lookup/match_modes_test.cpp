// The match modes a search window offers, in the order their index is stored in Search.ini.
#include "LookupFixture.h"
#include "lookup/names.h"

using namespace morvel;
using namespace morvel::test;

TEST_F(LookupTest, MatchModesAreExactPrefixAndContainsInThatOrder) {
    lookup::LookupDialog dlg(ed(), customers());
    EXPECT_EQ(dlg.controls.at(lookup::ctl::Mode).items, (std::vector<std::string>{"完全", "字首", "其中有"}));
}
