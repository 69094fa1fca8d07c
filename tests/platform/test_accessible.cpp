// Names read by assistive technology: captions without their mnemonics, and
// the buttons of message boxes.
#include "platform/Accessible.h"
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pellory;

namespace {

TEST(Accessible, SpokenCaptionDropsMnemonics)
{
    // Covers mnemonics in ASCII and full-width parentheses, a bare leading ampersand, a doubled
    // ampersand kept as one, trailing spaces trimmed, a caption with no mnemonic, and the empty
    // string.
    const std::pair<const char*, const char*> cases[] = {
        {"是(&Y)", "是"}, {"否（&N）", "否"}, {"&OK", "OK"}, {"确定(&O)", "确定"}, {"Save && Close", "Save & Close"},
        {"确定  ", "确定"}, {"用户帐号", "用户帐号"}, {"", ""},
    };
    for (const auto& [caption, spoken] : cases)
        EXPECT_EQ(SpokenCaption(QString::fromUtf8(caption)), QString::fromUtf8(spoken)) << caption;
}

TEST(Accessible, ALabelNamesItsBoxAndFollowsARetitle)
{
    QWidget window;
    auto* label = new QLabel(QStringLiteral("代号(&D)"), &window);
    auto* box = new QLineEdit(&window);
    auto* unlabelled = new QLineEdit(&window);
    // A box that already has a name and no labelling buddy must keep that name.
    unlabelled->setAccessibleName(QStringLiteral("再次输入密码"));
    label->setBuddy(box);
    NameLabelledBoxes(&window);
    EXPECT_EQ(box->accessibleName(), "代号");
    EXPECT_EQ(unlabelled->accessibleName(), "再次输入密码");
    // Running NameLabelledBoxes again after the label's text changes gives the box the new
    // caption.
    label->setText(QStringLiteral("币种代号"));
    NameLabelledBoxes(&window);
    EXPECT_EQ(box->accessibleName(), "币种代号");
    auto* other = new QLabel(QStringLiteral("内容"), &window);
    // LabelBox both makes the label the box's buddy and names the box, as the next two checks
    // show.
    LabelBox(other, unlabelled);
    EXPECT_EQ(unlabelled->accessibleName(), "内容");
    EXPECT_EQ(other->buddy(), unlabelled);
}

TEST(Accessible, MessageBoxButtonsAreNamed)
{
    for (int style : {mb::OKOnly, mb::YesNo, mb::OKCancel}) {
        QStringList names;
        QTimer poll;
        // show blocks in a modal loop, so a polling timer reads the buttons once the box is
        // active, then rejects it and stops polling so the next style starts afresh.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton* b : box->buttons())
                names << b->accessibleName();
            box->reject();
            poll.stop();
        });
        poll.start(10);
        QtMessageService().show(QStringLiteral("请输入收支发生额!"), style, QStringLiteral("Pellory"));
        SCOPED_TRACE(style);
        // An empty list means no message box was caught, and the checks below would then pass
        // without checking anything.
        ASSERT_FALSE(names.isEmpty());
        for (const QString& name : names) {
            EXPECT_FALSE(name.isEmpty());
            EXPECT_FALSE(name.contains(u'&'));
        }
    }
}

} // namespace
