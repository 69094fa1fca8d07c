/*
 * Brings back a deleted account in a modal dialog. Choosing a user fills the second box with the
 * accounts that user had deleted. Restore stays off until an account is chosen; it then restores
 * that account by its id and accepts the dialog. Run opens the dialog, waits for it and returns
 * IsRestored, which CmdOk_Click sets only after a restore that succeeded.
 */
#include "ledger/FrmRestore.h"

#include "admin/UserStore.h"
#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "ledger/AccountStore.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pellory {

namespace {

QComboBox* combo(QWidget* parent, const char* name, const QString& tip)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    return box;
}

} // namespace

FrmRestore::FrmRestore(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmRestore"));
    setWindowTitle(QStringLiteral("恢复删除账户"));
    setModal(true);

    CboUserID = combo(this, "CboUserID", QStringLiteral("请选择要恢复的账号由哪个用户帐号创建的！"));
    Label1 = NewBuddyLabel(this, "Label1", QStringLiteral("用户代号"), CboUserID);
    CboAct = combo(this, "CboAct", QStringLiteral("选择想要恢复的账户！"));
    Label2 = NewBuddyLabel(this, "Label2", QStringLiteral("账号名称"), CboAct);
    CmdOk = new QPushButton(QStringLiteral("恢复"), this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdOk->setEnabled(false);
    CmdExit = new QPushButton(QStringLiteral("退出"), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(CboUserID, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(CboAct, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(360, 140);

    // Clearing a box or setting it to -1 reports index -1, which does not count as a choice.
    connect(CboUserID, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            CboUserID_Click();
    });
    connect(CboAct, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            CboAct_Click();
    });
    connect(CmdOk, &QPushButton::clicked, this, &FrmRestore::CmdOk_Click);
    connect(CmdExit, &QPushButton::clicked, this, &FrmRestore::CmdExit_Click);

    Form_Load();
}

void FrmRestore::Form_Load()
{
    // The blocker lasts to the end, past the reset to -1, so filling fires no CboUserID_Click and
    // no user starts chosen.
    const QSignalBlocker quiet(CboUserID);
    try {
        MainCls().IniCbo(*CboUserID, UserStore::List(), 2);
    } catch (const DbError& e) {
        MsgBox(dbFailureText(e), mb::Critical);
    }
    CboUserID->setCurrentIndex(-1);
}

void FrmRestore::CboUserID_Click()
{
    const QString user = MainCls().GetCboLeftText(*CboUserID);
    Recordset rs;
    try {
        rs = AccountStore::DeletedOf(user);
    } catch (const DbError& e) {
        MsgBox(dbFailureText(e), mb::Critical);
        // A failed query leaves the previous user's accounts in place.
        return;
    }
    {
        // A choice made for the previous user goes with its list.
        const QSignalBlocker quiet(CboAct);
        CboAct->clear();
        // Each row is inserted at the top, so the box lists the accounts in reverse query order;
        // the name is shown and the id travels as item data.
        for (int r = 0; r < rs.RecordCount(); ++r)
            CboAct->insertItem(0, ClsMainBase::NulltoStr(rs.at(r, 1)),
                               static_cast<qint64>(ClsMainBase::NulltoInt(rs.at(r, 0))));
        CboAct->setCurrentIndex(-1);
    }
    // After each user change no account is chosen, so Restore is off until one is picked.
    CmdOk->setEnabled(false);
    if (rs.RecordCount() == 0)
        MsgBox(QStringLiteral("该用户没有删除的账户信息。"), mb::Information);
}

void FrmRestore::CboAct_Click()
{
    CmdOk->setEnabled(CboAct->count() > 0);
}

void FrmRestore::CmdOk_Click()
{
    if (CboUserID->currentIndex() < 0) {
        MsgBox(QStringLiteral("请选择用户代号!"), mb::Exclamation);
        return;
    }
    if (CboAct->currentIndex() < 0) {
        MsgBox(QStringLiteral("请选择账号名称!"), mb::Exclamation);
        return;
    }
    const qint64 id = CboAct->currentData().toLongLong();
    try {
        AccountStore::Restore(id);
    } catch (const DbError& e) {
        MsgBox(dbFailureText(e), mb::Critical);
        // On failure the dialog stays open and IsRestored is unchanged.
        return;
    }
    MsgBox(QStringLiteral("已经成功恢复！"), mb::Information);
    IsRestored = true;
    accept();
}

void FrmRestore::CmdExit_Click()
{
    IsRestored = false;
    reject();
}

bool FrmRestore::Run(QWidget* parent)
{
    FrmRestore dialog(parent);
    dialog.exec();
    return dialog.IsRestored;
}

} // namespace pellory
