#pragma once
// A small ledger for the filtered record list and the range totals: records
// of two accounts over a year boundary, a transfer between them, remarks with
// a quote, "%" and "_", and records that no list may show (deleted, hidden
// with their account, of a deleted item, of a deleted account, of another
// user, without a remark).
#include "ledger/FrmSUM.h"
#include "test_detail_fixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

#include <map>
#include <string>

namespace pellory::test {

class RecordListTest : public LedgerWindowTest {
protected:
    void SetUp() override
    {
        LedgerWindowTest::SetUp();
        const auto rec = [&](const char* label, int item, double amount, qint32 account, QDate date,
                             const char* remark) { ids[label] = add(item, amount, account, date, QString::fromUtf8(remark)); };
        rec("A", 9001, 10, kFarm, QDate(2024, 1, 5), "午饭");
        rec("B", 9001, 20.3, kBank, QDate(2024, 1, 10), "晚饭 50%");
        rec("C", 9003, 5, kFarm, QDate(2024, 2, 1), "地铁_卡");
        rec("D", 8001, 1000, kFarm, QDate(2024, 1, 31), "一月工资");
        rec("E", 8001, 1000.1, kBank, QDate(2024, 3, 31), "O'Brien的工资");
        rec("F", 9001, 7, kFarm, QDate(2024, 1, 5), "500元");
        rec("G", 9001, 3, kFarm, QDate(2023, 12, 31), "跨年");
        rec("H", 9001, 4, kFarm, QDate(2024, 1, 1), "跨年");
        const SaveResult t = transfer(9013, 100, kBank, kFarm);   // 2024-01-15
        ids["Tout"] = t.id;
        ids["Tin"] = static_cast<qint32>(env->scalar(QStringLiteral("select BakID from Tbl_InExData where ID=%1").arg(t.id)).toInt());

        // None of these may ever be listed or counted.
        const qint32 deleted = add(9001, 1, kFarm, QDate(2024, 1, 6), QStringLiteral("已删"));
        const qint32 hidden = add(9001, 2, kFarm, QDate(2024, 1, 7), QStringLiteral("隐藏"));
        env->exec(QStringLiteral("update Tbl_InExData set RecStatus='D' where ID=%1").arg(deleted));
        env->exec(QStringLiteral("update Tbl_InExData set RecStatus='E' where ID=%1").arg(hidden));
        add(9012, 4, kFarm, QDate(2024, 1, 8), QStringLiteral("删项目"));
        env->exec("update act set RecStatus='D' where acode='9012'");
        add(9001, 8, kGold, QDate(2024, 1, 9), QStringLiteral("删账户"));
        env->exec("update AccountInfo set RecStatus='D' where ID=3");
        env->exec("insert into Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,RecStatus,UserID)"
                  " values (900,'9001',16,5,'2024-01-05','别人','','BOB'),"
                  " (901,'9001',32,4,'2024-01-05',NULL,'','ADMIN')");
    }

    // count records of socks (item 9002) of amount each on cash on
    // 2024-05-01, ids 10001 on, written straight into the table.
    void seedSocks(int count, const char* amount)
    {
        env->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                 " INSERT INTO Tbl_InExData (ID,ClassID,OcurrAmount,CorrActCode,OcurrDate,Abstract,RecStatus,UserID)"
                                 " SELECT 10000 + i, '9002', %2, 1, '2024-05-01', '袜子', '', 'ADMIN' FROM n")
                      .arg(count)
                      .arg(QLatin1String(amount)));
    }

    // A record list as the menu opens it, loaded but not shown.
    std::unique_ptr<FrmSUM> openList()
    {
        auto w = std::make_unique<FrmSUM>();
        w->Form_Load();
        return w;
    }

    // Sets every filter at once (no list on the way), then lists once.
    // account 0: all accounts; item 0: no item; kind "": no kind.
    static void filter(FrmSUM& w, qint32 account, int item, const QString& kind, QDate begin, QDate end,
                       const QString& remark = QString())
    {
        {
            const QSignalBlocker b1(w.ChkACT), b2(w.CboActName), b3(w.CboClass), b4(w.CboEnOut), b5(w.DTB), b6(w.DTE),
                b7(w.TxtRemark);
            w.ChkACT->setChecked(account != 0);
            if (account != 0)
                pick(w.CboActName, w.LstActName, QString::number(account));
            pick(w.CboClass, w.LstClass, item ? QString::number(item) : QString());
            w.CboEnOut->setCurrentIndex(kind.isEmpty() ? -1 : w.CboEnOut->findText(kind));
            w.DTB->setDate(begin);
            w.DTE->setDate(end);
            w.TxtRemark->setText(remark);
        }
        w.CmdOk_Click();
    }

    // The listed records as fixture labels, in the list's order; a record
    // that is not one of the labelled ones shows as its id.
    QStringList listed(const FrmSUM& w) const
    {
        QStringList out;
        for (int r = 1; r < w.GrdData->Rows(); ++r) {
            const QString cell = w.GrdData->TextMatrix(r, FrmSUM::ColID);
            if (cell.isEmpty())
                continue;   // the total row
            const qint32 id = static_cast<qint32>(cell.toDouble());
            QString label = QString::number(id);
            for (const auto& [name, value] : ids)
                if (value == id)
                    label = QString::fromStdString(name);
            out << label;
        }
        return out;
    }

    // The total row's amount; "" when there is no total row.
    static QString total(const FrmSUM& w)
    {
        const int last = w.GrdData->Rows() - 1;
        if (last < 1 || w.GrdData->TextMatrix(last, FrmSUM::ColItem) != QStringLiteral("合计"))
            return QString();
        return w.GrdData->TextMatrix(last, FrmSUM::ColAmount);
    }

    std::map<std::string, qint32> ids;
};

} // namespace pellory::test
