#pragma once
// For the tests of the record list, the month totals and the wizards: records
// written the way the record window writes them, the record list opened the
// way the month totals open it, and a script that drives modal windows.
#include "core/ClsMain.h"
#include "ledger/FrmDetail.h"
#include "ledger/FrmEODtl.h"
#include "ledger/InExWriter.h"
#include "platform/FlexGrid.h"
#include "support/ModalSteps.h"
#include "support/ScriptedMessages.h"
#include "test_inex_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QDialog>

namespace pellory::test {

// The month the tests keep their records in.
inline const QString kMonth = QStringLiteral("2024-01");
inline const QDate kDay(2024, 1, 15);

class LedgerWindowTest : public InExTest {
protected:
    void SetUp() override
    {
        InExTest::SetUp();
        MainCls().AnimationSleep = [](int) {};
    }
    void TearDown() override
    {
        MainCls().AnimationSleep = nullptr;
        InExTest::TearDown();
    }

    // A record written as the record window writes it (balance moved).
    qint32 add(int item, double amount, qint32 account, QDate date = kDay, const QString& remark = QString())
    {
        InExValues v;
        v.kind = item / 100 == 80 ? RecordKind::Entry : RecordKind::Out;
        v.itemCode = item;
        v.amount = ToCents(amount);
        v.account = account;
        v.date = date;
        v.remark = remark;
        return AddInExRecord(v).id;
    }

    // A transfer from source to target; returns the expense row's result.
    SaveResult transfer(int item, double amount, qint32 source, qint32 target, double rate = 1)
    {
        InExValues v;
        v.itemCode = item;
        v.amount = ToCents(amount);
        v.account = source;
        v.date = kDay;
        v.transfer = true;
        v.target = target;
        v.rate = rate;
        return AddInExRecord(v);
    }

    // The record list as the month totals open it, loaded but not shown.
    std::unique_ptr<FrmDetail> detail(const char* kind, int item, qint32 account, const QString& month = kMonth)
    {
        auto w = std::make_unique<FrmDetail>();
        w->DetailClass = QString::number(item);
        w->DetailKind = QLatin1String(kind);
        w->DetailActID = QString::number(account);
        w->DetailAct = env->scalar(QStringLiteral("select AName from AccountInfo where ID=%1").arg(account));
        w->DetailMonth = month;
        w->DetailTitle = env->scalar(QStringLiteral("select aname from act where acode='%1'").arg(item));
        w->Form_Load();
        return w;
    }

    // The ids a record list shows, in its order.
    static QList<qint32> listedIds(const FrmDetail& w)
    {
        QList<qint32> ids;
        for (int r = 1; r < w.GrdData->Rows(); ++r)
            ids << static_cast<qint32>(w.GrdData->TextMatrix(r, FrmDetail::ColID).toDouble());
        return ids;
    }

    // The amounts a record list shows, added up.
    static double listedSum(const FrmDetail& w)
    {
        double sum = 0;
        for (int r = 1; r < w.GrdData->Rows(); ++r)
            sum += w.GrdData->TextMatrix(r, FrmDetail::ColAmount).toDouble();
        return sum;
    }

    // Makes the row with this id current, as a click on it would.
    static void selectId(FrmDetail& w, qint32 id)
    {
        for (int r = 1; r < w.GrdData->Rows(); ++r)
            if (static_cast<qint32>(w.GrdData->TextMatrix(r, FrmDetail::ColID).toDouble()) == id) {
                w.GrdData->setRow(r);
                return;
            }
        ADD_FAILURE() << "record " << id << " is not listed";
    }

    // Selects the entry of names whose key is key ("" selects nothing).
    static void pick(QComboBox* names, QListWidget* keys, const QString& key)
    {
        int index = -1;
        for (int i = 0; i < keys->count(); ++i)
            if (keys->item(i)->text() == key)
                index = i;
        ASSERT_TRUE(key.isEmpty() || index >= 0) << key.toStdString();
        names->setCurrentIndex(index);
        keys->setCurrentRow(index);
    }

    // The entries of a list of names and its hidden list of keys as
    // "key=name", sorted: the lists come in the database's order, the pairs
    // are what counts.
    static QStringList keyedEntries(const QComboBox* names, const QListWidget* keys)
    {
        QStringList out;
        for (int i = 0; i < names->count(); ++i)
            out << keys->item(i)->text() + u'=' + names->itemText(i);
        out.sort();
        return out;
    }

    ScriptedMessages boxes;
};

} // namespace pellory::test
