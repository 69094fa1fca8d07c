#pragma once
// The shared record window driven headless: no animation waits, and the
// window closed after each test so the next one opens it afresh.
#include "core/ClsMain.h"
#include "ledger/FrmEODtl.h"

#include <QApplication>

namespace pellory::test {

// Opens the shared window the way the record list does: a new row of item on
// account (editMode 0), or row id (editMode 1).
inline FrmEODtl& openRecordWindow(int editMode, const char* item, const char* itemName, const char* account,
                                  qint32 id = 0, const char* kind = "OUT")
{
    FrmEODtl& w = FrmEODtl::Default();
    w.EditMode = editMode;
    w.ClassCode = QString::fromUtf8(item);
    w.ClassName = QString::fromUtf8(itemName);
    w.AccountName = QString::fromUtf8(account);
    w.InOutKind = QString::fromUtf8(kind);
    w.DtlID = id ? QString::number(id) : QString();
    w.show();
    QApplication::processEvents();
    return w;
}

template <class Base>
class RecordWindowTest : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        MainCls().AnimationSleep = [](int) {};
    }
    void TearDown() override
    {
        if (FrmEODtl::Default().isVisible())
            FrmEODtl::Default().reject();
        MainCls().AnimationSleep = nullptr;
        Base::TearDown();
    }
};

} // namespace pellory::test
