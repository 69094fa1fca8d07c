// Takes the picture of the account expense window for the documentation.
// Usage: pellory-screenshot <database> <picture.png>
// The database is a delivered one (pellory-makedb) in a folder of its own; a
// month of sample records of one user goes into it, then the expense window
// is opened on that month and its picture is saved.
#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/Schema.h"
#include "ledger/FrmInOutTotals.h"
#include "ledger/InExWriter.h"
#include "platform/Application.h"
#include "platform/DbError.h"
#include "platform/FlexGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

using namespace pellory;

namespace {

const QString kUser = QStringLiteral("ZHANG");
const QDate kDay(2024, 6, 10);

void addRecord(int item, double amount, qint32 account, int day, const char* remark, qint32 target = 0)
{
    InExValues v;
    v.kind = item / 100 == 80 ? RecordKind::Entry : RecordKind::Out;
    v.itemCode = item;
    v.amount = ToCents(amount);
    v.account = account;
    v.date = QDate(kDay.year(), kDay.month(), day);
    v.remark = QString::fromUtf8(remark);
    v.transfer = target != 0;
    v.target = target;
    AddInExRecord(v);
}

// Three accounts of one user and a month of their records.
void addSampleMonth()
{
    Transaction tx(DbConnection);
    DbConnection.ExecuteNonQuery(QStringLiteral(
        "insert into AccountInfo (ID,AName,AccountType,Bank,Account,Bill,sDate,Person,Msum,Remark,UserID) values "
        "(1,'现金','0100','1000','','2001','2024-01-01','张三',800,'',  'ZHANG'),"
        "(2,'工资卡','0101','1001','6222020200012345','2001','2024-01-01','张三',25000,'','ZHANG'),"
        "(3,'信用卡','0102','1002','4367420011112222','2001','2024-01-01','张三',0,'','ZHANG')"));
    tx.commit();
    MainCls().PubLoginID(kUser);
    addRecord(8001, 12000, 2, 5, "六月工资");
    addRecord(9006, 2800, 2, 1, "六月房租");
    addRecord(9001, 35.5, 2, 3, "午饭");
    addRecord(9001, 268, 2, 8, "朋友聚餐");
    addRecord(9001, 412.8, 2, 18, "超市熟食");
    addRecord(9002, 599, 2, 12, "夏装");
    addRecord(9003, 215, 2, 20, "公交卡充值");
    addRecord(9004, 99, 2, 6, "手机套餐");
    addRecord(9005, 186.4, 2, 15, "水电燃气");
    addRecord(9009, 320, 2, 22, "电影和演出");
    addRecord(9010, 143.2, 2, 25, "日用品");
    addRecord(9013, 1000, 2, 28, "转入现金账户", 1);
}

} // namespace

int main(int argc, char** argv)
{
    Application app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: pellory-screenshot <database> <picture.png>\n");
        return 2;
    }
    const QString database = args.at(1);
    const QString picture = args.at(2);
    try {
        DbConnection.Open(schema::connStringFor(database));
        addSampleMonth();
    } catch (const DbError& e) {
        std::fprintf(stderr, "pellory-screenshot: %s\n", qPrintable(e.description()));
        return 1;
    }

    FrmInOutTotals window(RecordKind::Out);
    window.Form_Load();
    window.CboActName->setCurrentIndex(window.CboActName->findText(QStringLiteral("工资卡")));
    window.DTPicker->setDate(kDay);
    window.show();
    // Let the window lay itself out and the chart draw before the picture.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const bool saved = window.grab().save(picture, "PNG");
    DbConnection.Close();
    if (!saved) {
        std::fprintf(stderr, "pellory-screenshot: cannot write %s\n", qPrintable(picture));
        return 1;
    }
    std::printf("%s\n", qPrintable(QFileInfo(picture).absoluteFilePath()));
    return 0;
}
