// The operator script: its JSON lines and the commands run on an editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "entry/Editor.h"
#include "entry/Json.h"
#include "assembly/Script.h"
#include "entry/WindowScript.h"
#include "support/EditorFixture.h"

using namespace morvel;
using namespace morvel::test;

// Tests the operator script layer by layer: the JSON reader and writer, the runner on a live
// editor, whole script files with their exit status, and the commands run inside a window.
// ScriptRun sends prompts, launches and results to one stream and empties it before a command, so
// the returned text is what that command printed. ScriptFile goes through runScript instead and
// looks at status, output and error text. Two kinds of failure are kept apart throughout: a
// command that names nothing throws ScriptError and stops the script, while an error from the
// editor or the database is printed as a line and the script goes on.
TEST(ScriptJson, ReadsFlatObjects) {
    auto o = json::parseObject(R"( {"set":"CDS_SaleMaster.NOTE", "value":"a\"b\\c\u00e9\ud83d\ude00\n", "n":-12.5e1,
                                    "t":true, "f":false, "z":null} )");
    ASSERT_EQ(o.size(), 6u);
    EXPECT_EQ(o[0].first, "set");
    EXPECT_EQ(o[1].second.text, "a\"b\\c\xC3\xA9\xF0\x9F\x98\x80\n");
    EXPECT_EQ(o[2].second.kind, json::Scalar::Kind::Number);
    // The exponent counts: -12.5e1 is -125.
    EXPECT_DOUBLE_EQ(o[2].second.number, -125);
    EXPECT_TRUE(o[3].second.boolean);
    EXPECT_EQ(o[4].second.kind, json::Scalar::Kind::Bool);
    EXPECT_EQ(o[5].second.kind, json::Scalar::Kind::Null);
    EXPECT_TRUE(json::parseObject("{}").empty());
    EXPECT_EQ(json::parseObject(R"({"a":"中文"})")[0].second.text, "中文");
}

TEST(ScriptJson, RefusesMalformedLines) {
    // Among these are a trailing comma, text after the closing brace, an unknown escape, half of a
    // surrogate pair and, in the last one, a raw control character inside a string.
    for (const char* bad : {"", "[1]", R"({"a":1,})", R"({"a" 1})", R"({"a":"x)", R"({"a":tru})", R"({"a":1} x)",
                            R"({"a":"\q"})", R"({"a":"\ud800"})", R"({"a":{"b" 1}})", R"({"a":{"b":1})", R"({"a":[1,})",
                            "{\"a\":\"\x01\"}"}) {
        EXPECT_THROW(json::parseObject(bad), json::JsonError) << bad;
    }
}

// Lists and objects nest as deep as a command needs; a line nested deeper is refused like any
// malformed line instead of running the reader out of stack.
TEST(ScriptJson, RefusesLinesNestedTooDeeply) {
    // The depth counts the brackets inside the outer object, so nested(2, '[', ']') gives
    // {"choose":[[]]}.
    const auto nested = [](int depth, char open, char close) {
        return "{\"choose\":" + std::string(depth, open) + std::string(depth, close) + "}";
    };
    // 64 levels are the most the reader takes; 65 are refused below. Both sides of the limit are
    // pinned.
    EXPECT_EQ(json::parseObject(nested(64, '[', ']'))[0].second.kind, json::Scalar::Kind::Array);
    std::string siblings = "{\"choose\":[";
    // The limit is on depth, not on the number of containers: 200 rounds of [] and {} make 400
    // siblings on one level, and all are read.
    for (int i = 0; i < 200; ++i) siblings += i ? ",[],{}" : "[],{}";
    EXPECT_EQ(json::parseObject(siblings + "]}")[0].second.items.size(), 400u);
    EXPECT_THROW(json::parseObject(nested(65, '[', ']')), json::JsonError);
    // A million opening brackets with none closed: the reader has to give up with a JsonError, not
    // recurse until the stack ends.
    EXPECT_THROW(json::parseObject("{\"a\":" + std::string(1000000, '[')), json::JsonError);
    std::string objects = "{\"a\":";
    // The same through objects, so the depth has to be counted on that path as well as for lists.
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_THROW(json::parseObject(objects), json::JsonError);
}

TEST(ScriptJson, ReadsListsAndObjectsForTheWindowCommands) {
    auto o = json::parseObject(R"({"choose":[{"SAL_DATE":"2008/02/27","SAL_NO":"0001"},"P002",null],"x":{}})");
    ASSERT_EQ(o[0].second.kind, json::Scalar::Kind::Array);
    ASSERT_EQ(o[0].second.items.size(), 3u);
    // Members keep the order of the text and are reached by position, so members[1] is SAL_NO.
    EXPECT_EQ(o[0].second.items[0].members[1].second.text, "0001");
    EXPECT_EQ(o[0].second.items[2].kind, json::Scalar::Kind::Null);
    EXPECT_TRUE(o[1].second.members.empty());
}

TEST(ScriptJson, WritesValuesAsTheDumpShowsThem) {
    std::string o = json::ObjectWriter()
                        .value("t", Value("中\"x\"\n"))
                        .value("e", Value(""))
                        .value("n", Value())
                        .value("d", Value(12.5))
                        .value("i", Value(int64_t(3)))
                        .done();
    // An empty text and a missing value both come out as null, so a dump does not tell them apart.
    // Numbers are written without quotes, and chinese text stays as it is.
    EXPECT_EQ(o, R"({"t":"中\"x\"\n","e":null,"n":null,"d":12.5,"i":3})");
    EXPECT_EQ(json::quote(std::string("\x01", 1)), "\"\\u0001\"");
}

namespace {

struct ScriptRun : EditorFixture {
    std::ostringstream out;
    // Made by start(), so run() must not be called before it.
    std::unique_ptr<script::Runner> runner;
    void start() {
        // Connected before the editor opens, so that prompts raised while opening are printed too.
        // The runner comes last because it takes the open editor.
        script::connectOutput(prompter, launcher, out);
        open();
        runner = std::make_unique<script::Runner>(ed(), prompter, clock, out);
    }
    std::string run(const std::string& line) {
        // Drops what earlier commands printed; without it the exact comparisons in the tests would
        // see old lines.
        out.str("");
        runner->run(line);
        return out.str();
    }
};

}  // namespace

TEST(ScriptRunner, DumpsCurrentAndAllRows) {
    ScriptRun s;
    s.sql().execute("insert into SAL_MASTER (MASTERBILLID, NOTE, TOTAL_MONEY) values ('S001', '備註', 105)");
    s.sql().execute("insert into SAL_SUB (MASTERBILLID, KEYINTIME, TEMPPRODID, V_QTY) values ('S001', 'k1', 'P1', 2)");
    s.sql().execute("insert into SAL_SUB (MASTERBILLID, KEYINTIME, TEMPPRODID, V_QTY) values ('S001', 'k2', 'P2', 1.5)");
    s.start();
    std::string head = s.run(R"({"dump":"CDS_SaleMaster"})");
    // rfind with position 0 matches only at the start, so this is a test for a prefix. The same
    // form is used for the error lines further down.
    EXPECT_EQ(head.rfind(R"({"dump":"CDS_SaleMaster","state":"browse","rows":[{"MASTERBILLID":"S001","BILL_DATE":null,)", 0), 0u)
        << head;
    // The comma belongs to the pattern: without it 1050 or 105.5 would match as well.
    EXPECT_NE(head.find(R"("TOTAL_MONEY":105,)"), std::string::npos) << head;
    EXPECT_NE(head.find(R"("NOTE":"備註",)"), std::string::npos) << head;
    std::string lines = s.run(R"({"dump":"CDS_SaleSub","all":true})");
    EXPECT_NE(lines.find(R"({"RECID":1,"MASTERBILLID":"S001","KEYINTIME":"k1")"), std::string::npos) << lines;
    EXPECT_NE(lines.find(R"({"RECID":2,"MASTERBILLID":"S001","KEYINTIME":"k2")"), std::string::npos) << lines;
    EXPECT_NE(lines.find(R"("V_QTY":1.5)"), std::string::npos) << lines;
    // However many rows it holds, a dump is one line of output.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
}

TEST(ScriptRunner, SqlIsReadOnly) {
    ScriptRun s;
    s.start();
    EXPECT_EQ(s.run(R"({"sql":"select STOCK_ID from STOCK_ITEM where STOCK_ID = '01'"})"),
              "{\"rows\":[{\"STOCK_ID\":\"01\"}]}\n");
    // " selector" begins with the letters of select but is another word, so a check of the first
    // six letters would let it through.
    for (const char* bad : {"delete from STOCK_ITEM", "update STOCK_ITEM set STOCK_NAME = 'x'", " selector", ""}) {
        std::string out = s.run(std::string(R"({"sql":")") + bad + "\"}");
        EXPECT_EQ(out.rfind("{\"error\":", 0), 0u) << bad;
    }
    // The row is still there, so the delete was refused before it reached the table and not merely
    // reported as an error.
    EXPECT_EQ(s.sql().query("select count(*) from STOCK_ITEM")->value(0).toInteger(), 1);
    // A select that the server itself rejects is printed as an error line as well; it does not
    // stop the script.
    EXPECT_EQ(s.run(R"({"sql":"select * from NO_SUCH_TABLE"})").rfind("{\"error\":", 0), 0u);
}

TEST(ScriptRunner, CommandsThatNameNothingStopTheScript) {
    ScriptRun s;
    s.start();
    // These cover unknown verbs, record sets, fields, buttons, controls and directions, a set
    // without its value, and a line that is no JSON at all.
    for (const char* bad : {R"({"fly":"away"})", R"({"set":"CDS_SaleMaster.NOPE","value":"x"})",
                            R"({"set":"NOPE.NOTE","value":"x"})", R"({"dump":"CDS_Nope"})", R"({"button":"沒有這個"})",
                            R"({"type":"Ed_Nope","value":"x"})", R"({"line":"jump"})", R"({"move":"sideways"})",
                            R"({"set":"CDS_SaleMaster.NOTE"})", "not json"}) {
        EXPECT_THROW(s.run(bad), script::ScriptError) << bad;
    }
    // Blank lines and lines starting with # are skipped without output, so scripts can be spaced
    // out and annotated.
    EXPECT_EQ(s.run("   "), "");
    EXPECT_EQ(s.run("# a comment"), "");
}

TEST(ScriptRunner, PromptsErrorsAndLaunchesArePrintedAsTheyHappen) {
    ScriptRun s;
    s.start();
    // The button's action is replaced, so one press goes through a warning, a launch, a question
    // and an exception in a known order.
    s.ed().action(ActionId::CopyNote).run = [&] {
        s.ed().prompter.warning("注意");
        s.ed().launcher.startProgram("Ledvora.exe", {"S1", "", "G"});
        // The answer has to be queued before the question is asked. It is not printed; the
        // question is.
        s.prompter.queue("No");
        s.ed().prompter.question("確定?");
        throw std::runtime_error("壞了");
    };
    // The exception does not leave run(): it becomes the last line, after everything that was
    // printed before it. The empty launch argument keeps its place in the list.
    EXPECT_EQ(s.run(R"({"button":"複製"})"),
              "{\"prompt\":\"warning\",\"text\":\"注意\"}\n"
              "{\"launch\":\"Ledvora.exe\",\"args\":[\"S1\",\"\",\"G\"]}\n"
              "{\"prompt\":\"question\",\"text\":\"確定?\"}\n"
              "{\"error\":\"壞了\"}\n");
}

TEST(ScriptRunner, SetTypeAnswerAndClock) {
    ScriptRun s;
    s.sql().execute("insert into SAL_MASTER (MASTERBILLID) values ('S001')");
    s.sql().execute("insert into SAL_MASTER (MASTERBILLID) values ('S002')");
    s.start();
    // Assigning outside edit is the record set's own error, shown to the operator.
    EXPECT_EQ(s.run(R"({"set":"CDS_SaleMaster.NOTE","value":"x"})").rfind("{\"error\":", 0), 0u);
    // With the record in edit the same kind of command succeeds and prints nothing; the value may
    // be a JSON number as well as text.
    s.ed().CDS_SaleMaster.edit();
    EXPECT_EQ(s.run(R"({"set":"CDS_SaleMaster.U_DIS","value":95})"), "");
    EXPECT_EQ(s.ed().CDS_SaleMaster.field("U_DIS").number(), 95);
    s.ed().CDS_SaleMaster.cancel();

    std::string typed;
    s.ed().controls.declare("Ed_Probe");
    // The handler reads the control's text, so typed shows both that the text was set and that it
    // was there before the exit handler ran.
    s.ed().controls.onExit["Ed_Probe"] = [&] { typed = s.ed().controls.at("Ed_Probe").text; };
    s.run(R"({"type":"Ed_Probe","value":"2008/03/01"})");
    EXPECT_EQ(typed, "2008/03/01");
    // A read-only control takes nothing.
    s.ed().controls.at("Ed_Probe").readOnly = true;
    // Neither an error nor a change: typed keeps the first date because the exit handler does not
    // run either.
    s.run(R"({"type":"Ed_Probe","value":"2009/01/01"})");
    EXPECT_EQ(typed, "2008/03/01");
    // A choice is typed by its caption; 生鮮 is the second item, which makes the view mode 1.
    s.run(R"({"type":"Rg_ViewMode","value":"生鮮"})");
    EXPECT_EQ(s.ed().prefs.VIEW_MODE, 1);
    s.run(R"({"button":"存檔後新增"})");
    EXPECT_TRUE(s.ed().prefs.post_insert);

    s.run(R"({"locate":"MASTERBILLID","value":"S002"})");
    EXPECT_EQ(s.ed().CDS_SaleMaster.field("MASTERBILLID").text(), "S002");
    s.run(R"({"move":"first"})");
    EXPECT_EQ(s.ed().CDS_SaleMaster.field("MASTERBILLID").text(), "S001");

    // The answer waits in the prompter until the next question takes it, here one asked directly
    // by the test.
    s.run(R"({"answer":"Yes"})");
    EXPECT_TRUE(s.ed().prompter.question("?"));
    s.run(R"({"today":"2009/01/02"})");
    EXPECT_EQ(s.clock.today(), "2009/01/02");
    EXPECT_EQ(s.clock.now().hour, 10) << "today keeps the time of day";
    // Unlike today, now sets the time as well, down to the millisecond.
    s.run(R"({"now":"2009/01/02 13:14:15.678"})");
    EXPECT_EQ(s.clock.now().millisecond, 678);
    EXPECT_THROW(s.run(R"({"today":"someday"})"), script::ScriptError);
}

namespace {

struct ScriptFile : EditorFixture {
    using EditorFixture::EditorFixture;
    std::ostringstream out, err;
    int run(const std::string& text) {
        std::string path = file("test.jsonl");
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before runScript opens the file.
        std::ofstream(path) << text;
        return script::runScript(dir, path, out, err);
    }
};

}  // namespace

TEST(ScriptProgram, ExitStatusFollowsTheContract) {
    {
        ScriptFile s;
        s.sql().execute("insert into SAL_MASTER (MASTERBILLID) values ('S001')");
        // Status 0 means that the script ran to its end: the blank line is skipped and the refused
        // delete is only printed.
        EXPECT_EQ(s.run("{\"today\":\"2008/02/27\"}\n\n{\"dump\":\"CDS_SaleMaster\"}\n{\"sql\":\"delete from SAL_MASTER\"}\n"), 0);
        EXPECT_NE(s.out.str().find("\"MASTERBILLID\":\"S001\""), std::string::npos) << s.out.str();
        EXPECT_NE(s.out.str().find("{\"error\":"), std::string::npos) << "a refused statement is output, not a failure";

        s.out.str("");
        EXPECT_EQ(s.run("{\"dump\":\"CDS_SaleMaster\"}\n{\"press\":\"F5\"}\n{\"dump\":\"CDS_SaleSub\"}\n"), 2);
        EXPECT_NE(s.err.str().find("test.jsonl:2:"), std::string::npos) << s.err.str();
        const std::string out = s.out.str();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "nothing runs after the bad line";

        // A script file that is not there gives the same status as a bad line.
        EXPECT_EQ(script::runScript(s.dir, s.file("missing.jsonl"), s.out, s.err), 2);
    }
    {
        ScriptFile s;
        // Without this file the editor cannot start, which is status 1: the script itself is in
        // order, and the reason goes to the output as an error line.
        std::filesystem::remove(s.file("Quorvan.dat"));
        EXPECT_EQ(s.run("{\"dump\":\"CDS_SaleMaster\"}\n"), 1);
        EXPECT_EQ(s.out.str().rfind("{\"error\":", 0), 0u);
        EXPECT_NE(s.out.str().find("Quorvan.dat"), std::string::npos);
    }
    {
        InitOptions o;
        // Without the browse right the window closes after its message. The dump is not run, yet
        // the status is 0.
        o.rights["S_BROWSE"] = 0;
        ScriptFile s(o);
        EXPECT_EQ(s.run("{\"dump\":\"CDS_SaleMaster\"}\n"), 0);
        EXPECT_EQ(s.out.str(), "{\"prompt\":\"message\",\"text\":\"權限不足\"}\n") << "the window closes itself";
    }
}

TEST(ScriptProgram, LaunchesOnlyWhatTheFolderHoldsAndEveryNamedControlIsThere) {
    ScriptFile s;
    s.sql().execute("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, UNITNAME, IN_PACK, SAL_PACK, PSALE_PRICE, STOCK_QTY) "
                    "VALUES ('P001', '蘋果', '個', '個', '個', 100, 'N')");
    // Typed right after the editor is shown, before any post touched them.
    std::string typing;
    // If one of these names were not a declared control, its command would stop the script and the
    // run below would not return 0.
    for (const char* name : {"Ed_NextDate", "Lst_NextProce", "Cmb_SourceId", "Ed_ProjName", "Ed_DepName", "Memo_Info",
                             "Lbl_CloseDay", "Chk_PrintDirect"})
        typing += std::string("{\"type\":\"") + name + "\",\"value\":\"1\"}\n";
    // One full bill by keyboard: F5 starts it, the header and one line are filled in, and F8 saves
    // it. The dump at the end shows whether the save went through, since only then is the header
    // back in browse.
    const std::string save =
        "{\"key\":\"F5\"}\n"
        "{\"set\":\"CDS_SaleMaster.SALES_NAME\",\"value\":\"王小明\"}\n"
        "{\"set\":\"CDS_SaleMaster.TAX_KIND\",\"value\":\"0\"}\n"
        "{\"line\":\"append\"}\n"
        "{\"set\":\"CDS_SaleSub.TEMPPRODID\",\"value\":\"P001\"}\n"
        "{\"line\":\"post\"}\n"
        "{\"key\":\"F8\"}\n"
        "{\"dump\":\"CDS_SaleMaster\"}\n";
    ASSERT_EQ(s.run(typing + save), 0) << s.err.str();
    // The folder does not hold the upload program yet, so the save must not report a launch.
    EXPECT_EQ(s.out.str().find("\"launch\""), std::string::npos) << s.out.str();
    EXPECT_NE(s.out.str().find("\"state\":\"browse\""), std::string::npos) << s.out.str();

    // With the upload program in the folder the save starts it, as the window's editor does.
    std::ofstream(s.file("Syncor")) << "";
    s.out.str("");
    // The same steps save a second bill. The file put into the folder is empty and has no
    // extension, so its presence under that name is what allows the launch.
    ASSERT_EQ(s.run(save), 0) << s.err.str();
    EXPECT_NE(s.out.str().find("{\"launch\":\"Syncor.exe\",\"args\":[\""), std::string::npos) << s.out.str();
}

TEST(ScriptRunner, ReadsShowTicksChoicesPagesButtonsAndGridColumns) {
    ScriptRun s;
    s.start();
    EXPECT_EQ(s.run(R"({"read":"Chk_TitleLock"})"),
              "{\"control\":\"Chk_TitleLock\",\"text\":\"\",\"enabled\":true,\"visible\":true,\"readonly\":false,"
              "\"checked\":false}\n");
    // The click goes through the control's handler, so the preference changes along with the tick;
    // the read after it shows the new state.
    s.run(R"({"click":"Chk_TitleLock"})");
    EXPECT_TRUE(s.ed().prefs.title_check) << "a click on a check box ticks it and runs its handler";
    EXPECT_NE(s.run(R"({"read":"Chk_TitleLock"})").find("\"checked\":true"), std::string::npos);

    s.run(R"({"type":"Rg_ViewMode","value":"生鮮"})");
    EXPECT_EQ(s.run(R"({"read":"Rg_ViewMode"})"),
              "{\"control\":\"Rg_ViewMode\",\"text\":\"生鮮\",\"enabled\":true,\"visible\":true,\"readonly\":false,"
              "\"index\":1,\"items\":[\"一般\",\"生鮮\"]}\n");
    // No bill shown: the transfer kind has no button chosen.
    EXPECT_EQ(s.run(R"({"read":"Rg_TrninFlag"})"),
              "{\"control\":\"Rg_TrninFlag\",\"text\":\"\",\"enabled\":true,\"visible\":true,\"readonly\":true,"
              "\"index\":-1}\n");
    EXPECT_EQ(s.run(R"({"read":"Pg_Main"})"),
              "{\"control\":\"Pg_Main\",\"text\":\"基本模式(&X)\",\"enabled\":true,\"visible\":true,\"readonly\":false}\n");
    // A page is chosen by its caption, and the control's index follows.
    s.run(R"({"page":"傳票資料"})");
    EXPECT_EQ(s.ed().controls.at("Pg_Main").index, 1);

    EXPECT_EQ(s.run(R"({"read":"Btn_New"})"),
              "{\"control\":\"Btn_New\",\"text\":\"新增F5\",\"enabled\":true,\"visible\":true,\"readonly\":false}\n");
    // Nothing is being edited yet, so saving is disabled. Pressing Btn_New below puts the header
    // into insert, and the same read then shows it enabled.
    EXPECT_NE(s.run(R"({"read":"Btn_Save"})").find("\"enabled\":false"), std::string::npos);
    s.run(R"({"click":"Btn_New"})");
    EXPECT_EQ(s.ed().CDS_SaleMaster.state(), DataSetState::Insert) << "a named toolbar button presses its caption";
    EXPECT_NE(s.run(R"({"read":"Btn_Save"})").find("\"enabled\":true"), std::string::npos);

    const std::string grid = s.run(R"({"read":"bsSkinDBGrid1"})");
    EXPECT_NE(grid.find(R"("columns":[{"field":"RECID","title":"序","width":24},{"field":"TEMPPRODID",)"), std::string::npos)
        << grid;
    // The mode comes from the 生鮮 choice typed earlier in this test.
    EXPECT_EQ(grid.find(R"("field":"B_PRICE")"), std::string::npos) << "the fresh mode hides the price columns";
}

TEST(ScriptRunner, FocusNamesTheControlOrTheGridCell) {
    ScriptRun s;
    s.start();
    // Nothing has asked for the focus yet, so it is null and not an empty name.
    EXPECT_EQ(s.run(R"({"focus":true})"), "{\"focus\":null}\n");
    s.ed().prompter.focus("Ed_ProjId");
    EXPECT_EQ(s.run(R"({"focus":true})"), "{\"focus\":\"Ed_ProjId\"}\n") << "the editor's requests move it";
    // A focus request may name a field instead of a control; the answer gives the control bound to
    // it.
    s.ed().prompter.focus("CDS_SaleMaster.SALES_ID");
    EXPECT_EQ(s.run(R"({"focus":true})"), "{\"focus\":\"Cmb_Sales\"}\n") << "a bound box by its control name";
    // The header has to be in insert first, as a set outside edit is refused. Setting a line field
    // then moves the focus to that column of the grid.
    s.ed().CDS_SaleMaster.append();
    s.run(R"({"set":"CDS_SaleSub.V_QTY","value":2})");
    EXPECT_EQ(s.run(R"({"focus":true})"), "{\"focus\":\"bsSkinDBGrid1\",\"column\":\"V_QTY\"}\n");
    s.run(R"({"click":"Ed_NextDate"})");
    EXPECT_EQ(s.run(R"({"focus":true})"), "{\"focus\":\"Ed_NextDate\"}\n");
    s.run(R"({"click":"bsSkinDBGrid1"})");
    EXPECT_EQ(s.run(R"({"focus":true})"), "{\"focus\":\"bsSkinDBGrid1\",\"column\":\"V_QTY\"}\n")
        << "a click into the grid keeps its current column";
}

TEST(ScriptRunner, NewCommandsThatNameNothingStopTheScript) {
    ScriptRun s;
    s.start();
    // Rg_TrninFlag does exist, as a read above shows, so there it is the value that is refused: a
    // choice that matches no item is an error, not ignored like typing into a read-only box.
    for (const char* bad : {R"({"page":"沒有這頁"})", R"({"title":"NOPE"})", R"({"type":"Rg_TrninFlag","value":"7"})",
                            R"({"type":"Rg_FrFlag","value":"快遞"})", R"({"read":"Btn_Nope"})"}) {
        EXPECT_THROW(s.run(bad), script::ScriptError) << bad;
    }
}

// Every example of --help is a command the runner knows, and every window command it lists is one the
// window runs: the help is printed from the same tables.
TEST(ScriptProgram, HelpExamplesAreCommandsTheRunnerKnows) {
    ScriptRun s;
    s.start();
    std::istringstream help(script::helpText());
    std::string line;
    int commands = 0;
    bool inWindow = false;
    while (std::getline(help, line)) {
        // Stays true from this heading to the end of the help, so the window commands have to be
        // listed last.
        if (line.rfind("Window commands", 0) == 0) inWindow = true;
        if (line.rfind("  {", 0) != 0) continue;
        // The first example of the line, up to its closing brace at depth zero.
        size_t end = 2;
        // Counts braces until the first one is closed, so nested objects stay whole and any text
        // after the example is left out.
        for (int depth = 0; end < line.size(); ++end) {
            depth += line[end] == '{' ? 1 : line[end] == '}' ? -1 : 0;
            if (depth == 0) break;
        }
        // The example runs from column 2 to end inclusive, which is end - 1 characters: for
        // {"key":"F5"} the closing brace is at 13 and the length is 12.
        const std::string example = line.substr(2, end - 1);
        const std::string verb = json::parseObject(example).front().first;
        ++commands;
        if (inWindow) {
            // Window verbs are looked up and not run, since this test opens no window for them.
            EXPECT_NE(WindowScript::findVerb(verb), nullptr) << example;
            continue;
        }
        try {
            s.run(example);
        } catch (const script::ScriptError& e) {
            // An example may fail here because it names something this editor does not have. Only
            // a message starting with "no command" means that the verb itself is unknown.
            EXPECT_NE(std::string(e.what()).rfind("no command", 0), 0u) << example;
        }
    }
    // Guards the loop itself: if the help were laid out differently and no line matched, the test
    // would otherwise pass without checking anything.
    EXPECT_GT(commands, 30);
}

// Inside a window: a click puts the cursor into a control that takes it, a key goes to the focused
// control's own handler before the window's.
TEST(WindowCommands, ClicksFocusAndKeysGoWhereTheFocusIs) {
    ScriptedPrompter prompter;
    WindowScript windows;
    std::vector<std::string> out;
    windows.out = [&](const std::string& l) { out.push_back(l); };
    // Attached before the window runs, so that execute() on this prompter is driven by the queued
    // commands.
    windows.attach(prompter);
    Window w("視窗");
    w.controls.declare("ListBox1").items = {"A", "B"};
    w.controls.declare("Edit1");
    // Disabled, so the click on it below must leave the focus where it was.
    w.controls.declare("Edit2").enabled = false;
    int listDelete = 0, windowDelete = 0;
    w.controlKeys["ListBox1"]["Delete"] = [&] { ++listDelete; };
    w.keys["Delete"] = [&] { ++windowDelete; };
    // The first Delete finds no focus and goes to the window's handler; the second comes after the
    // click on ListBox1 and goes to the list's own. The click on Edit2 changes nothing, so the
    // focus is still ListBox1, until typing moves it to Edit1.
    windows.queueCommands({{"key", "Delete", ""},
                           {"click", "ListBox1", ""},
                           {"key", "Delete", ""},
                           {"click", "Edit2", ""},
                           {"focus", "", ""},
                           {"type", "Edit1", "x"},
                           {"focus", "", ""},
                           {"key", "F9", ""},
                           {"read", "ListBox1", ""}});
    w.execute(prompter);
    EXPECT_EQ(windowDelete, 1);
    EXPECT_EQ(listDelete, 1);
    // Nine commands give four lines after the one printed when the window opens, as keys with a
    // handler, clicks and typing print nothing. The unknown key F9 is reported as an error, and
    // the read after it still runs.
    EXPECT_EQ(out, (std::vector<std::string>{
                       "{\"dialog\":\"視窗\",\"rows\":0}",
                       "{\"focus\":\"ListBox1\"}",
                       "{\"focus\":\"Edit1\"}",
                       "{\"error\":\"視窗: no key F9\"}",
                       "{\"control\":\"ListBox1\",\"text\":\"\",\"enabled\":true,\"visible\":true,\"readonly\":false,"
                       "\"items\":[\"A\",\"B\"]}",
                   }));
}
