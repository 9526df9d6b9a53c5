/*
 * Runs operator actions behind one exception boundary and supplies the prompter that works without
 * a screen. Each scripted prompt goes through record(), which stores it before onShow runs;
 * prompts that need a reply then take one from the front of the answers queue. They share that
 * single queue, so answers must be queued in the order the prompts will come up.
 */
#include "platform/sys/Prompter.h"

#include <algorithm>
#include <exception>

#include "platform/recordset/RecordSet.h"

namespace morvel {

bool runOperatorAction(Prompter* prompter, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const Abort&) {
        // Handlers are tried in order, so an Abort ends here and never reaches error(). Something
        // thrown that is neither Abort nor a std::exception passes on to the caller.
        return false;
    } catch (const std::exception& e) {
        if (prompter) prompter->error(e.what());
        return false;
    }
}

const char* promptKindName(PromptKind k) {
    switch (k) {
    case PromptKind::Warning: return "warning";
    case PromptKind::Message: return "message";
    case PromptKind::Skinned: return "skinned";
    case PromptKind::Question: return "question";
    case PromptKind::Input: return "input";
    case PromptKind::File: return "file";
    case PromptKind::Error: return "error";
    }
    return "unknown";
}

void ScriptedPrompter::record(PromptKind k, const std::string& text) {
    shown.push_back({k, text});
    // The callback gets a reference into `shown` and must copy what it wants to keep: a later
    // push_back may move the elements.
    if (onShow) onShow(shown.back());
}

std::optional<std::string> ScriptedPrompter::nextAnswer() {
    if (answers.empty()) return std::nullopt;
    std::string a = std::move(answers.front());
    answers.erase(answers.begin());
    return a;
}

void ScriptedPrompter::warning(const std::string& text) { record(PromptKind::Warning, text); }
void ScriptedPrompter::message(const std::string& text) { record(PromptKind::Message, text); }
void ScriptedPrompter::skinned(const std::string& text) { record(PromptKind::Skinned, text); }
void ScriptedPrompter::error(const std::string& text) { record(PromptKind::Error, text); }

bool ScriptedPrompter::question(const std::string& text) {
    record(PromptKind::Question, text);
    auto a = nextAnswer();
    // Only these four spellings mean Yes. An answer such as "YES" counts as No, yet it is still
    // used up.
    return a && (*a == "Yes" || *a == "yes" || *a == "Y" || *a == "y");
}

std::optional<std::string> ScriptedPrompter::input(const std::string& caption, const std::string& prompt,
                                                   const std::string& initial) {
    // The caption says which box it is; the prompt is what the operator reads.
    record(PromptKind::Input, prompt.empty() ? caption : prompt);
    return nextAnswer();
}

std::optional<std::string> ScriptedPrompter::openFile(const std::string& title, const std::string& filter) {
    record(PromptKind::File, title);
    return nextAnswer();
}

std::optional<std::string> ScriptedPrompter::saveFile(const std::string& title, const std::string& filter) {
    record(PromptKind::File, title);
    return nextAnswer();
}

std::vector<PromptRecord> ScriptedPrompter::take() {
    std::vector<PromptRecord> out;
    // Swapping with an empty vector hands over the records and empties `shown` in one step, so
    // sawText() afterwards finds only prompts shown since.
    out.swap(shown);
    return out;
}

bool ScriptedPrompter::sawText(const std::string& text) const {
    return std::any_of(shown.begin(), shown.end(), [&](const PromptRecord& r) { return r.text == text; });
}

}  // namespace morvel
