// A message box keeps its whole text inside the box and on the screen, even a
// long name without a blank in it.
#include "platform/MessageBox.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QLayout>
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
        {"a cause in a sentence", QStringLiteral("此记录已有归还记录，不能修改币种！请访问 Internet 上的 https://pellory.example/"
                                                 "a/very/long/address/without/any/blank/in/it/at/all")},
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
        // What the user reads, a screen reader speaks and a copy carries is
        // the text as given, marks and line breaks included: nothing is
        // inserted to make it wrap.
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(box.text(), c.text);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->text(QAccessible::Name), c.text);
        QAction* copy = nullptr;
        for (QAction* a : label->actions())
            if (a->shortcut() == QKeySequence(QKeySequence::Copy))
                copy = a;
        ASSERT_NE(copy, nullptr);
        QGuiApplication::clipboard()->clear();
        copy->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.text);
        // Every visible text of the box is the one label: the box's own is
        // out of sight.
        int visibleLabels = 0;
        for (QLabel* l : box.findChildren<QLabel*>())
            visibleLabels += l->isVisible() && !l->text().isEmpty();
        EXPECT_EQ(visibleLabels, 1);
    }
}

// The box as the service shows it, with its icon and buttons: the label that
// wraps is the one the box lays out and sizes itself by, so a cause of two
// lines is read whole and not cut off at the box's edge.
TEST(MessageBoxText, TheServiceBoxShowsItsWholeTextBesideTheIcon)
{
    const QString text = QStringLiteral("备份失败!\n数据文件正被另一个程序使用，请稍后再试。（database is locked）");
    const int styles[] = {mb::Critical, mb::Information, mb::Question | mb::YesNo, mb::Exclamation};
    for (int style : styles) {
        SCOPED_TRACE(style);
        bool inspected = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QApplication::processEvents();
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label) {
                inspected = true;
                EXPECT_TRUE(label->isVisible());
                EXPECT_GE(box->layout()->indexOf(label), 0);
                EXPECT_LE(label->minimumSizeHint().width(), label->width());
                EXPECT_GE(label->height(), label->heightForWidth(label->width()) - 1);
                EXPECT_TRUE(box->rect().contains(label->geometry()));
            }
            box->done(QMessageBox::Ok);
        });
        QtMessageService service;
        service.show(text, style, QStringLiteral("错误"));
        EXPECT_TRUE(inspected);
    }
}
