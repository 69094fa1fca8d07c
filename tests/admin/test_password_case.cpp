// A password the add-user wizard stores signs in however its letters are
// typed at the sign-in box: one case rule for storing and for comparing, in
// every script.
#include "admin/FrmWizard_AddUser.h"
#include "core/FrmLoginFrame.h"
#include "core/ModMain.h"
#include "core/test_mdimain_fixture.h"
#include "support/KeyTyping.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace pellory;
using namespace pellory::test;

namespace {

class PasswordCaseTest : public MainWindowTest {};

TEST_F(PasswordCaseTest, WhatTheWizardStoresSignsInTypedInEitherCase)
{
    const struct {
        const char* stored;     // typed into the wizard
        const char* signIn;     // typed key by key at the sign-in box
    } cases[] = {
        {"Secret", "secret"},
        {"café", "café"},
        {"café", "CAFÉ"},
        {"пароль", "пароль"},
        {"пароль", "ПАРОЛЬ"},
        {"ａｂｃ", "ａｂｃ"},
        {"ａｂｃ", "ＡＢＣ"},
        {"Ärger9", "ärger9"},
        {"密码ok", "密码OK"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("U") + QChar(u'A' + n++);
        SCOPED_TRACE(std::string(c.stored) + " / " + c.signIn);
        boxes.boxes.clear();
        FrmWizard_AddUser w;
        w.TxtUserID->setText(id);
        w.TxtUserName->setText(QStringLiteral("用户"));
        w.TxtPWD->setText(QString::fromUtf8(c.stored));
        w.TxtPWD2->setText(QString::fromUtf8(c.stored));
        w.CboItem->setCurrentIndex(0);
        w.CmdOk_Click();
        ASSERT_EQ(boxes.lastText(), QStringLiteral("成功增加用户信息!"));

        FrmLoginFrame login(*main);
        login.txtLoginID->clear();
        typeText(login.txtLoginID, id);
        typeText(login.txtLoginPwd, QString::fromUtf8(c.signIn));
        login.CmdOk->click();
        EXPECT_EQ(MainCls().PubLoginID(), id) << boxes.lastText().toStdString();
        EXPECT_NE(boxes.lastText(), QStringLiteral("密码错误!"));
    }
}

TEST_F(PasswordCaseTest, TheSignInBoxShowsLettersInTheStoredCase)
{
    FrmLoginFrame login(*main);
    typeText(login.txtLoginPwd, QStringLiteral("café"));
    commitText(login.txtLoginPwd, QStringLiteral("пароль"));
    EXPECT_EQ(login.txtLoginPwd->text(), QStringLiteral("CAFÉПАРОЛЬ"));
    // A different password still does not sign in.
    EXPECT_NE(ModMain::EncodePassword(QStringLiteral("cafe")), ModMain::EncodePassword(QStringLiteral("café")));
}

} // namespace
