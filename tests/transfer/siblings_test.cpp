/*
 * Checks the table that siblings() returns in two ways: against the README's copy of it, and
 * against the rules its rows must keep. For the first, readmeRows() cuts the README's table into
 * cells, cellText() cleans each one, and orNone() turns null pointers into the README's "-" so
 * that both sides compare as text. The second needs no file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "transfer/siblings.h"

using namespace morvel::transfer;

namespace {

constexpr const char* kReadme = MORVEL_SOURCE_DIR "/README.md";
constexpr const char* kSection = "## Sibling programs and libraries";

/// One row of the README's sibling table, each cell as written ("-" for none), backticks removed.
struct ReadmeRow {
    std::string file, entry, handed, startOnce, menuItem;
};

std::string cellText(std::string s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    s = s.substr(first, s.find_last_not_of(' ') - first + 1);
    if (s.size() >= 2 && s.front() == '`' && s.back() == '`') s = s.substr(1, s.size() - 2);
    return s;
}

/// The rows of the table under the section's heading (a row starts "| `"), up to the next heading.
std::vector<ReadmeRow> readmeRows() {
    std::ifstream in(kReadme);
    std::vector<ReadmeRow> rows;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) {
            // The heading must match to the last character, and any other "## " heading ends the
            // section. A "### " heading does neither, as its third character is not a blank.
            inSection = line == kSection;
            continue;
        }
        if (!inSection || line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        size_t from = 1;
        for (size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
            cells.push_back(cellText(line.substr(from, bar - from)));
        // A row with fewer than five bars after the first gets empty cells, so the five reads
        // below stay in range; extra cells are dropped.
        cells.resize(5);
        rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[4]});
    }
    return rows;
}

std::string orNone(const char* s) { return s ? s : "-"; }

bool endsWithIgnoreCase(const std::string& s, const std::string& tail) {
    // The length check comes first because std::equal reads as many characters from s as tail has.
    // The unsigned char casts keep bytes above 127 from reaching std::tolower as negative values.
    return s.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), s.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

TEST(Siblings, TheReadmeListsEachSiblingAsTheTableHasIt) {
    const std::vector<ReadmeRow> readme = readmeRows();
    // A README that can't be opened also yields no rows, and stops the test here.
    ASSERT_FALSE(readme.empty()) << "no sibling table under \"" << kSection << "\" in " << kReadme;
    // Matched by file name, so a row missing on one side is named rather than shifting the rest.
    for (const SiblingRow& row : siblings()) {
        SCOPED_TRACE(row.file);
        const auto it = std::find_if(readme.begin(), readme.end(), [&](const ReadmeRow& r) { return r.file == row.file; });
        if (it == readme.end()) {
            ADD_FAILURE() << "missing from " << kReadme;
            continue;
        }
        EXPECT_EQ(it->entry, orNone(row.entry));
        EXPECT_EQ(it->handed, row.handed);
        EXPECT_EQ(it->startOnce, row.startOnce ? "yes" : "no");
        EXPECT_EQ(it->menuItem, orNone(row.menuItem));
    }
    // The loop above can't see a README row the table lacks, a doubled row or a different order;
    // comparing the whole lists does.
    std::vector<std::string> inTable, inReadme;
    for (const SiblingRow& row : siblings()) inTable.push_back(row.file);
    for (const ReadmeRow& r : readme) inReadme.push_back(r.file);
    EXPECT_EQ(inReadme, inTable) << "the README lists the siblings the table has, in its order";
}

TEST(Siblings, EachRowIsAProgramOrALibraryWithItsEntry) {
    std::set<std::string> files;
    for (const SiblingRow& row : siblings()) {
        SCOPED_TRACE(row.file);
        const std::string file = row.file;
        EXPECT_TRUE(files.insert(file).second) << "listed twice";
        // `launch` calls a row with an entry as a library and starts any other as a program.
        if (endsWithIgnoreCase(file, ".dll")) {
            EXPECT_NE(row.entry, nullptr) << "a library without an entry would be started as a program";
            EXPECT_FALSE(row.startOnce) << "a library call waits for the library: it has no running state";
        } else {
            EXPECT_TRUE(endsWithIgnoreCase(file, ".exe"));
            EXPECT_EQ(row.entry, nullptr) << "a program with an entry would be called as a library";
        }
        if (row.run) {
            EXPECT_NE(row.menuItem, nullptr) << "a menu function without its menu item is never run";
        }
        // Compares addresses: the lookup by id must return this very row, so two rows sharing an
        // id fail for at least one of them.
        EXPECT_EQ(&sibling(row.id), &row);
    }
}
