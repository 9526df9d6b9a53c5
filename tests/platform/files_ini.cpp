#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "TempDir.h"
#include "platform/files/Ini.h"
#include "support/RowNames.h"

using namespace morvel;
using morvel::testing::TempDir;

TEST(IniRead, SectionsAndKeysIgnoreCaseAcrossBomAndCrLf) {
    TempDir dir;
    const auto path = dir.write("Quorvan.ini",
                                "\xEF\xBB\xBF[Privite]\r\nUserID = A001 \r\nstoreid=S01\r\n\r\n"
                                "[FormMorvel]\r\nPID_CLASS=2\r\nacc_check=True\r\npost_insert=0\r\n"
                                "VIEW_MODE=abc\r\n[] ; the nameless section\r\nempty=yes\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("privite", "userid"), "A001");
    EXPECT_EQ(ini.readString("PRIVITE", "STOREID"), "S01");
    EXPECT_EQ(ini.readString("privite", "stockid", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("nosuch", "userid", "d"), "d");
    EXPECT_EQ(ini.readInteger("formmorvel", "pid_class", 0), 2);
    EXPECT_EQ(ini.readInteger("FormMorvel", "VIEW_MODE", 7), 7);  // not a number
    EXPECT_EQ(ini.readInteger("FormMorvel", "SUBGRID_INDEX", 20), 20);
    EXPECT_TRUE(ini.readBool("FormMorvel", "acc_check", false));
    EXPECT_FALSE(ini.readBool("FormMorvel", "post_insert", true));
    EXPECT_TRUE(ini.readBool("FormMorvel", "title_check", true));
    EXPECT_EQ(ini.readString("", "EMPTY"), "yes");
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Privite", "FormMorvel", ""}));
    EXPECT_EQ(ini.keys("PRIVITE"), (std::vector<std::string>{"UserID", "storeid"}));
    EXPECT_TRUE(ini.hasKey("formmorvel", "Acc_Check"));
}

TEST(IniRead, MissingFileGivesDefaultsAndSaveCreatesIt) {
    TempDir dir;
    IniFile ini(dir.file("Bill.ini"));
    EXPECT_EQ(ini.readInteger("FormMorvel", "PID_CLASS", 3), 3);
    EXPECT_FALSE(ini.readBool("FormMorvel", "acc_check", false));
    EXPECT_TRUE(ini.sections().empty());

    ini.writeInteger("FormMorvel", "PID_CLASS", 1);
    ini.writeBool("FormMorvel", "acc_check", true);
    ini.save();
    EXPECT_EQ(dir.read("Bill.ini"), "[FormMorvel]\nPID_CLASS=1\nacc_check=1\n");
}

TEST(IniWrite, KeepsUnknownSectionsKeysCommentsAndOrder) {
    TempDir dir;
    const std::string before =
        "; written by the host\r\n[Other]\r\nz=1\r\na=2\r\n\r\n[formmorvel]\r\nPID_CLASS=0\r\nExtra=keep me\r\n\r\n"
        "[Tail]\r\nnote=中文 值\r\n";
    const auto path = dir.write("Bill.ini", before);
    IniFile ini(path);
    ini.writeInteger("FormMorvel", "pid_class", 3);   // existing key keeps its spelling and place
    ini.writeBool("FORMMORVEL", "post_insert", true);  // new key after the section's last key
    ini.writeString("New", "k", "line1\nline2");       // a value stays one line
    ini.save();
    EXPECT_EQ(dir.read("Bill.ini"),
              "; written by the host\r\n[Other]\r\nz=1\r\na=2\r\n\r\n[formmorvel]\r\nPID_CLASS=3\r\nExtra=keep me\r\n"
              "post_insert=1\r\n\r\n[Tail]\r\nnote=中文 值\r\n[New]\r\nk=line1 line2\r\n");

    IniFile again(path);
    EXPECT_EQ(again.readString("tail", "NOTE"), "中文 值");
    again.eraseSection("OTHER");
    EXPECT_EQ(again.sections(), (std::vector<std::string>{"formmorvel", "Tail", "New"}));
}

TEST(IniWrite, RefusesNamesThatWouldBreakTheFile) {
    TempDir dir;
    IniFile ini(dir.file("x.ini"));
    EXPECT_THROW(ini.writeString("a]b", "k", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("s", "k=v", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("s", "k\nother", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("s", "", "v"), std::invalid_argument);
}

TEST(IniWrite, SaveIsAtomicAndKeepsTheFileMode) {
    TempDir dir;
    const auto path = dir.write("Search.ini", "[a]\nk=old\n");
    ::chmod(path.c_str(), 0640);
    IniFile ini(path);
    ini.writeString("a", "k", "new");
    ini.save();
    EXPECT_EQ(dir.read("Search.ini"), "[a]\nk=new\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    // Through a link: the file it points to is replaced and the link stays a link.
    std::filesystem::create_symlink(path, dir.file("link.ini"));
    IniFile linked(dir.file("link.ini"));
    linked.writeString("a", "k", "linked");
    linked.save();
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(dir.read("Search.ini"), "[a]\nk=linked\n");

    // A new file gets the usual mode of created files.
    const mode_t mask = ::umask(022);
    IniFile created(dir.file("new.ini"));
    created.writeString("a", "k", "v");
    created.save();
    ::umask(mask);
    ASSERT_EQ(::stat(dir.file("new.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(IniWrite, FailureNamesTheFile) {
    TempDir dir;
    const std::string path = dir.file("gone/Bill.ini");  // its folder does not exist
    IniFile ini(path);
    ini.writeString("a", "k", "new");
    try {
        ini.save();
        FAIL() << "save into a missing folder succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(IniRead, UnreadableFileNamesIt) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("Quorvan.ini"));  // exists but is no file
    try {
        IniFile ini(dir.file("Quorvan.ini"));
        FAIL() << "read a folder as an INI file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(dir.file("Quorvan.ini")), std::string::npos) << e.what();
    }
}

// A carriage return left at the end of a value (blanks typed after it in a CR LF file) is a line end,
// not text: the value reads without it.
TEST(IniRead, StrayCarriageReturnIsNoPartOfTheValue) {
    TempDir dir;
    const auto path = dir.write("Quorvan.ini", "[privite]\nuserid=A001\r \nstoreid=S01\r\t\nstockid = 01 \r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("privite", "userid"), "A001");
    EXPECT_EQ(ini.readString("privite", "storeid"), "S01");
    EXPECT_EQ(ini.readString("privite", "stockid"), "01");
}

// A file saved without changes reads back with the same sections, keys and values.
struct UnchangedIni {
    const char* name;
    const char* text;
};

void PrintTo(const UnchangedIni& c, std::ostream* os) { *os << c.name; }

class IniRewrite : public ::testing::TestWithParam<UnchangedIni> {};

TEST_P(IniRewrite, UnchangedFileRewrittenReadsTheSame) {
    TempDir dir;
    const auto path = dir.write("x.ini", GetParam().text);
    IniFile before(path);
    before.save();
    IniFile after(path);
    EXPECT_EQ(after.sections(), before.sections());
    for (const auto& section : before.sections()) {
        EXPECT_EQ(after.keys(section), before.keys(section)) << section;
        for (const auto& key : before.keys(section))
            EXPECT_EQ(after.readString(section, key, "(none)"), before.readString(section, key)) << section << "." << key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    IniWrite, IniRewrite,
    ::testing::Values(
        // The rewrite has CR LF line ends (the file has one), so the CR would become a line end.
        UnchangedIni{"value ending in a CR before a tab", "[s]\nk=v\r\t\nx=1\r\n"},
        // Blanks before the key are dropped, so the key's U+FEFF would start the file as its mark.
        UnchangedIni{"first key starting with U+FEFF", " \xEF\xBB\xBF[x]=1\n[y]\nk=2\n"},
        UnchangedIni{"bare CRs inside lines", "a=1\rb=2\n[s\r]\r\n\rk=\r3\n"}),
    test::ByName());
