// The ledger's text boxes at their limits: an item name of a box's full
// length with an emoji at its end saves whole, and the record list's remark
// filter takes no more than the engine can match, saying when a paste is cut.
#include "core/ClsMain.h"
#include "ledger/FrmInfo.h"
#include "ledger/FrmSUM.h"
#include "ledger/ModFunction.h"
#include "platform/FlexGrid.h"
#include "platform/TextBoxGuard.h"
#include "test_detail_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace pellory::test {
namespace {

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");

void pressPaste(QWidget* box)
{
    const QKeyCombination key = QKeySequence(QKeySequence::Paste)[0];
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    QCoreApplication::sendEvent(box, &press);
}

using LedgerBoxLimitTest = LedgerWindowTest;

TEST_F(LedgerBoxLimitTest, AnItemNameOfTheWholeBoxWithAnEmojiAtItsEndSavesWhole)
{
    ScriptedMessages boxes;
    MainCls().PubLoginGroupID(Value(QStringLiteral("0001")));
    auto w = ModFunction::NewInfoWindow(QStringLiteral("90"));
    w->Form_Load();
    w->show();
    w->CmdAddnew->click();
    const QString code = w->TxtSno->text();
    const QString name(w->TxtInfo->maxLength() - 1, u'名');
    w->TxtInfo->setFocus();
    w->TxtInfo->insert(name + kEmoji);
    EXPECT_EQ(w->TxtInfo->text().size(), name.size());
    w->CmdSave->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(env->scalar(QStringLiteral("select aname from act where acode='%1'").arg(code)), name);
}

TEST_F(LedgerBoxLimitTest, TheRemarkFilterTakesWhatTheEngineCanMatch)
{
    ScriptedMessages boxes;
    // The longest filter of the widest characters, with escaped wildcards:
    // a record holding it is found.
    const int longest = 16666;
    const QString remark = QString(longest - 2, u'记') + QStringLiteral("%_");
    add(9001, 5, kFarm, kDay, QStringLiteral("前") + remark + QStringLiteral("后"));
    FrmSUM w;
    w.Form_Load();
    w.show();
    w.ChkACT->setChecked(false);
    w.DTB->setDate(kDay.addDays(-1));
    w.DTE->setDate(kDay);
    EXPECT_EQ(w.TxtRemark->maxLength(), longest);

    // A longer paste is cut to the box, with a word.
    QGuiApplication::clipboard()->setText(QString(17000, u'记'));
    w.TxtRemark->setFocus();
    pressPaste(w.TxtRemark);
    EXPECT_EQ(w.TxtRemark->text(), QString(longest, u'记'));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, PasteCutText(longest, longest));
    w.CmdOk_Click();
    EXPECT_EQ(boxes.boxes.size(), 1u) << boxes.lastText().left(200).toStdString();
    EXPECT_EQ(w.GrdData->Rows(), 1);

    w.TxtRemark->setText(remark);
    w.CmdOk_Click();
    EXPECT_EQ(boxes.boxes.size(), 1u) << boxes.lastText().left(200).toStdString();
    ASSERT_EQ(w.GrdData->Rows(), 3) << "the record and the total";
    EXPECT_EQ(w.GrdData->TextMatrix(2, FrmSUM::ColItem), QStringLiteral("合计"));

    // One character more, and the engine would refuse the filter.
    w.TxtRemark->setMaxLength(longest + 1);
    w.TxtRemark->setText(QString(longest + 1, u'记'));
    try {
        w.CmdOk_Click();
        ADD_FAILURE() << "the engine took a longer pattern";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromLocal8Bit(e.what()).contains(QStringLiteral("pattern too complex"))) << e.what();
    }
}

} // namespace
} // namespace pellory::test
