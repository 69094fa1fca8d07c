// A message box keeps its whole text inside the box and on the screen, even a
// long name without a blank in it.
#include "platform/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace pellory;

TEST(MessageBoxText, LongWordsWrapInsideTheBox)
{
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"latin name", QStringLiteral("确定要删除 \n") + QString(160, u'W') + QStringLiteral(" 吗?")},
        {"chinese name", QStringLiteral("确定要删除 \n") + QString(120, QChar(0x5B57)) + QStringLiteral(" 吗?")},
        {"marks and lines", QStringLiteral("a<b & c>d\n") + QString(100, u'x') + QStringLiteral("\n  two blanks")},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMessageBox box;
        QtMessageService::SetWrappingText(box, c.text);
        box.show();
        QApplication::processEvents();
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_LE(box.frameGeometry().width(), screen.width());
        // The label needs no more width than it has: nothing is cut off.
        EXPECT_LE(label->minimumSizeHint().width(), label->width());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()) - 1);
        // What the user reads is the text as given, marks and line breaks
        // included; the break opportunities are invisible.
        EXPECT_EQ(label->text().remove(QChar(0x200B)), c.text);
    }
}
