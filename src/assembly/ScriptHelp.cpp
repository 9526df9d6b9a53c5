/*
 * Builds the script's help as one string and prints nothing itself. The command and window-command
 * sections come from the tables behind `commands()` and `WindowScript::verbs()`, and most of the
 * name lists from the control and toolbar tables, so a new row in one of those appears here
 * without an edit. The usage, output and exit status texts, the four extra buttons, the other
 * boxes and the picker's controls are written out by hand and must be kept in step by hand.
 */
#include "assembly/Script.h"
#include "assembly/ScriptCommands.h"

#include "entry/ControlNames.h"
#include "entry/Toolbar.h"
#include "entry/WindowScript.h"
#include "lookup/names.h"

namespace morvel::script {

std::string helpText() {
    // Splits `help` at its newlines so that each piece gets its own indent. For "a\nb" (size 3)
    // the pieces start at 0 and 2, and the next start, 4, ends the loop. Because the test is `<=`,
    // an empty help still yields one indented blank line. Neither pointer may be null, since both
    // become strings.
    auto lines = [](std::string& h, const char* example, const char* help) {
        h += std::string("  ") + example + "\n";
        std::string text = help;
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find('\n', start);
            // The last piece has no newline after it; ending it at the size puts the next start
            // past the size, which stops the loop.
            if (end == std::string::npos) end = text.size();
            h += "        " + text.substr(start, end - start) + "\n";
            start = end + 1;
        }
    };
    std::string h =
        "usage: morvel script DIR FILE   (FILE \"-\" reads standard input)\n"
        "Opens the editor on the working folder DIR and runs one JSON command per line:\n";
    for (const Command& c : commands()) lines(h, c.example, c.help);
    h += "Window commands (in_window), run on the next window's own controls:\n";
    for (const auto& v : WindowScript::verbs()) lines(h, v.example, v.help);
    h +=
        "Lines starting with # are skipped.\n"
        "Output, one JSON object per line: {\"prompt\":kind,\"text\":...}, {\"error\":...},\n"
        "{\"launch\":name,\"args\":[...]}, {\"dump\":set,\"state\":...,\"rows\":[...]}, {\"rows\":[...]},\n"
        "{\"dialog\":caption,\"rows\":n} (a window opened; n rows shown after its queued searches),\n"
        "{\"control\":name,\"text\":...,\"enabled\":...,...} (a read), {\"focus\":name} (a focus),\n"
        "{\"opened\":path} (a file opened for the operator), {\"printed\":path} (a bill printed to PDF).\n"
        "Exit status: 0 ran to the end, 1 the editor could not be created, 2 unreadable script or a command\n"
        "that names nothing.\n"
        "Controls:";
    for (const char* c : ctl::all) h += std::string(" ") + c;
    h += "\nHeader boxes (\"type\" assigns their field):";
    for (const auto& b : ctl::boundBoxes) h += std::string(" ") + b.control;
    h += "\nButtons (\"click\", \"read\"):";
    for (const auto& b : toolbar::namedButtons()) h += std::string(" ") + b.control;
    for (const char* b : {ctl::BillIdButton, ctl::ProjButton, ctl::SubGridButton, ctl::HistoryButton})
        h += std::string(" ") + b;
    h += std::string("\nOther boxes: ") + ctl::ShipTo + " " + ctl::Note + " " + ctl::LineGrid + " " + ctl::HistoryGrid;
    h += "\nPages (\"page\"):";
    for (const auto& p : ctl::pageControls)
        for (const char* caption : *p.captions) h += std::string(" ") + caption;
    h += "\nControls of the lookup dialog and the product picker (in_window):";
    namespace lc = lookup::ctl;
    for (const char* c : {lc::Column, lc::Mode, lc::Text, lc::Memo, lc::Incremental, lc::Grid, lc::Picked, lc::PickedCount})
        h += std::string(" ") + c;
    h += "\nCheck boxes (\"button\"):";
    for (const auto& b : ctl::checkBoxes) h += std::string(" ") + b.caption;
    return h + "\n";
}

}  // namespace morvel::script
