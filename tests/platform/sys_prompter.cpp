#include <gtest/gtest.h>

#include "platform/sys/Prompter.h"

using namespace morvel;

TEST(ScriptedPrompterTest, RecordsTextsAndAnswersFromTheQueueInOrder) {
    ScriptedPrompter p;
    std::vector<std::string> printed;
    p.onShow = [&](const PromptRecord& r) { printed.push_back(std::string(promptKindName(r.kind)) + ":" + r.text); };

    p.queue("Yes");
    p.queue("C001");
    p.queue("/tmp/a.cds");
    // A warning takes no answer, so "Yes" is still at the head of the queue for the question after
    // it.
    p.warning("權限不足...!");
    EXPECT_TRUE(p.question("確定刪除該筆資料.  Exit now?"));
    EXPECT_EQ(p.input("客戶", "請輸入客戶編號", ""), "C001");
    EXPECT_EQ(p.saveFile("匯出", "*.cds"), "/tmp/a.cds");
    // Nothing queued: a question is No, dialogs are cancelled.
    EXPECT_FALSE(p.question("再問一次?"));
    // The "x" passed in does not come back as the answer: with the queue empty the result is a
    // cancel.
    EXPECT_EQ(p.input("客戶", "請輸入", "x"), std::nullopt);
    EXPECT_EQ(p.openFile("開啟", "*.txt"), std::nullopt);
    p.error("conversion failed");

    EXPECT_EQ(printed, (std::vector<std::string>{"warning:權限不足...!", "question:確定刪除該筆資料.  Exit now?",
                                                 "input:請輸入客戶編號", "file:匯出", "question:再問一次?",
                                                 "input:請輸入", "file:開啟", "error:conversion failed"}));
    EXPECT_TRUE(p.sawText("權限不足...!"));
    // Only the whole text matches, not a part of it.
    EXPECT_FALSE(p.sawText("權限不足"));
    EXPECT_EQ(p.take().size(), 8u);
    EXPECT_TRUE(p.shown.empty());
}

TEST(ScriptedPrompterTest, OnlyYesAnswersAQuestionYes) {
    ScriptedPrompter p;
    p.queue("No");
    p.queue("OK");
    EXPECT_FALSE(p.question("a"));
    EXPECT_FALSE(p.question("b"));
}
