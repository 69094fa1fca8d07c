#include "ledger/ModFunction.h"

#include "core/ClsMain.h"
#include "core/ModMain.h"
#include "ledger/CodeStore.h"
#include "ledger/FrmAccount.h"
#include "ledger/FrmInfo.h"
#include "ledger/LedgerMenus.h"
#include "platform/Accessible.h"
#include "platform/KeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPointer>

namespace pellory::ModFunction {

namespace {

// Enter moves on; optionally every typed character is dropped.
class EnterMovesOn : public QObject {
public:
    EnterMovesOn(QWidget* box, bool dropTyping) : QObject(box), dropTyping_(dropTyping)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        int key = keyAsciiOf(static_cast<QKeyEvent*>(event));
        if (key == 13) {
            ModMain::EnterToTab(key);
            return true;
        }
        return dropTyping_ && key != 0;
    }

private:
    bool dropTyping_;
};

struct InfoGroup {
    const char16_t* group;
    const char16_t* codeHead;
    const char16_t* nameHead;
    const char16_t* caption;
};

constexpr InfoGroup kInfoGroups[] = {
    {codegroup::Bank, u"银行代号", u"银行名称", u"开户银行信息维护"},
    {codegroup::AccountType, u"账户类型代号", u"账户类型名称", u"账户类型信息维护"},
    {codegroup::Currency, u"币种代号", u"币种名称", u"币种信息维护"},
    {codegroup::Income, u"收入项目代号", u"收入项目名称", u"收入项目信息维护"},
    {codegroup::Expense, u"支出项目代号", u"支出项目名称", u"支出项目信息维护"},
};

void showInfo(const char16_t* group)
{
    const std::unique_ptr<FrmInfo> window = NewInfoWindow(QString::fromUtf16(group), QApplication::activeWindow());
    window->exec();
}

} // namespace

void SetBoxColour(QWidget* box, const QColor& colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    // The style's pale grey text of a disabled box cannot be read on these
    // colours (the proposed code of a new entry stands in such a box).
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    box->setPalette(p);
}

void SetSystemColour(QWidget* box)
{
    const QPalette system = QApplication::palette(box);
    QPalette p = box->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, system.color(group, QPalette::Base));
    box->setPalette(p);
}

QColor BoxColour(const QWidget* box)
{
    return box->palette().color(QPalette::Active, QPalette::Base);
}

void ResetRefusedColourOnChange(QWidget* box)
{
    auto* edit = qobject_cast<QLineEdit*>(box);
    if (!edit)
        return;
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
        if (BoxColour(edit) == kRefusedColour)
            SetSystemColour(edit);
    });
}

void InstallEnterMovesOn(QWidget* box, bool dropTyping)
{
    new EnterMovesOn(box, dropTyping);
}

void GrowInOnce(QWidget* window, bool& grown)
{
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
    if (shared) {
        BringBack(shared);
        return shared;
    }
    shared = ledger::ShowLoaded(new FrmAccount, area);
    return shared;
}

} // namespace pellory::ModFunction
