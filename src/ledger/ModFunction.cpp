/*
 * Opens the modal code-maintenance windows for the five code groups and the shared account list.
 * NewInfoWindow finds the group's row in a table of headings and captions, then builds a FrmInfo
 * with three columns (ID, code, name), that group's SQL from CodeStore and matching labels.
 * showInfo runs the window modally over the active window and frees it when exec returns.
 * ShowAccountList keeps a single account window through a static QPointer.
 */
#include "ledger/ModFunction.h"

#include "core/ClsMain.h"
#include "core/ModMain.h"
#include "ledger/CodeStore.h"
#include "ledger/FrmAccount.h"
#include "ledger/FrmInfo.h"
#include "ledger/LedgerMenus.h"
#include "platform/Accessible.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace pellory::ModFunction {

namespace {

struct InfoGroup {
    const char16_t* group;
    const char16_t* codeHead;
    const char16_t* nameHead;
    const char16_t* caption;
};

// Groups are matched by exact text, and a group not in this table gets nullptr from NewInfoWindow.
constexpr InfoGroup kInfoGroups[] = {
    {.group = codegroup::Bank, .codeHead = u"银行代号", .nameHead = u"银行名称", .caption = u"开户银行信息维护"},
    {.group = codegroup::AccountType, .codeHead = u"账户类型代号", .nameHead = u"账户类型名称", .caption = u"账户类型信息维护"},
    {.group = codegroup::Currency, .codeHead = u"币种代号", .nameHead = u"币种名称", .caption = u"币种信息维护"},
    {.group = codegroup::Income, .codeHead = u"收入项目代号", .nameHead = u"收入项目名称", .caption = u"收入项目信息维护"},
    {.group = codegroup::Expense, .codeHead = u"支出项目代号", .nameHead = u"支出项目名称", .caption = u"支出项目信息维护"},
};

void showInfo(const char16_t* group)
{
    // The unique_ptr deletes the window once exec() returns.
    const std::unique_ptr<FrmInfo> window = NewInfoWindow(QString::fromUtf16(group), QApplication::activeWindow());
    window->exec();
}

} // namespace

void GrowInOnce(QWidget* window, bool& grown)
{
    // The caller owns the flag, so the animation runs only on the first call with a given flag.
    if (grown)
        return;
    grown = true;
    MainCls().FormAnim(window);
}

std::unique_ptr<FrmInfo> NewInfoWindow(const QString& group, QWidget* parent)
{
    for (const InfoGroup& g : kInfoGroups) {
        if (group != QStringView(g.group))
            continue;
        auto window = std::make_unique<FrmInfo>(parent);
        const QString codeHead = QString::fromUtf16(g.codeHead);
        const QString nameHead = QString::fromUtf16(g.nameHead);
        window->AcceptFieldName({QStringLiteral("ID"), codeHead, nameHead});
        // Column 0, the ID, is given width 0, so only code and name show.
        window->AcceptGridColWidth({0, 1500, 5000});
        window->CodePrefix = group;
        window->InfoSQL = CodeStore(group).InfoSql();
        window->LblSno->setText(codeHead);
        window->LblInfo->setText(nameHead);
        NameLabelledBoxes(window.get());
        window->setWindowTitle(QString::fromUtf16(g.caption));
        return window;
    }
    return nullptr;
}

void ShowBankInfo()
{
    showInfo(codegroup::Bank);
}

void ShowAccountTypeInfo()
{
    showInfo(codegroup::AccountType);
}

void ShowCurrencyInfo()
{
    showInfo(codegroup::Currency);
}

void ShowIncomeItemInfo()
{
    showInfo(codegroup::Income);
}

void ShowExpenseItemInfo()
{
    showInfo(codegroup::Expense);
}

FrmAccount* ShowAccountList(QMdiArea* area)
{
    static QPointer<FrmAccount> shared;
    if (BringBack(shared))
        return shared;
    shared = ledger::ShowLoaded(new FrmAccount, area);
    return shared;
}

} // namespace pellory::ModFunction
