// Errors that escape an event handler, and Qt's own Chinese button texts.
#include "platform/DbCause.h"
#include "platform/Application.h"
#include "platform/DbError.h"
#include "support/ScriptedMessages.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace pellory;
using pellory::test::ScriptedMessages;

namespace {

// Each case runs its handler inside guarded(), which must return false and stop the lambda at the
// throw. It must then record exactly one exclamation box, titled appTitle(), that holds the case's
// expected text.
TEST(HandlerErrors, EndTheHandlerWithABoxShowingTheErrorText)
{
    // Each handler throws a different kind of value. The busy case builds its expected text from
    // dbCauseSentence(DbCause::Busy), so it follows that sentence if the wording changes.
    const struct {
        const char* name;
        std::function<void()> handler;
        QString text;
    } cases[] = {
        // The engine's words follow a sentence a user can read.
        {"database", [] { throw DbError(1, QStringLiteral("no such table: Accountinfo2")); },
         QStringLiteral("数据库操作出错，这次操作没有完成。\n详细信息：no such table: Accountinfo2")},
        {"busy database", [] { throw DbError(5, QStringLiteral("database is locked")); },
         dbCauseSentence(DbCause::Busy) + QStringLiteral("\n详细信息：database is locked")},
        {"other", [] { throw std::runtime_error("out of range"); }, QStringLiteral("out of range")},
        {"unknown", [] { throw 42; }, QStringLiteral("未知错误")},
    };
    for (const auto& c : cases) {
        // A fresh ScriptedMessages for each case makes every case's box count start at zero.
        ScriptedMessages boxes;
        bool after = false;
        EXPECT_FALSE(guarded([&] {
            c.handler();
            after = true;
        })) << c.name;
        // The throw leaves the lambda, so the line after the handler never runs.
        EXPECT_FALSE(after) << c.name;
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes.boxes[0].text, c.text) << c.name;
        EXPECT_EQ(boxes.boxes[0].style, mb::Exclamation) << c.name;
        EXPECT_EQ(boxes.boxes[0].title, appTitle()) << c.name;
        // The program goes on: the next handler runs normally.
        EXPECT_TRUE(guarded([] {})) << c.name;
        // Still one box: a handler that returns normally adds none.
        EXPECT_EQ(boxes.boxes.size(), 1u) << c.name;
    }
}

TEST(QtTranslation, StandardButtonsReadInChinese)
{
    QTranslator* translator = installQtChineseTranslation(nullptr);
    // A null translator fails here, and the message names the catalogue the lookup needs.
    ASSERT_NE(translator, nullptr) << "qtbase_zh_CN.qm is not installed";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
    // Removing the translator before deleting it leaves the application no pointer to freed memory
    // and keeps later tests from seeing Chinese Qt texts.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

} // namespace
