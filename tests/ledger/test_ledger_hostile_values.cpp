// Text the ledger stores write reaches its row exactly as given: quotes, a
// leading minus, "--", ";", a NUL and a very long text change nothing else.
#include "core/ClsMain.h"
#include "ledger/AccountStore.h"
#include "ledger/CodeStore.h"
#include "ledger/InExWriter.h"
#include "support/HostileValues.h"
#include "test_inex_fixture.h"

namespace pellory::test {
namespace {

// Helpers that read stored values straight from the database, so each check sees what the store
// wrote rather than what its own readers return.
class LedgerHostileTest : public InExTest {
protected:
    // Runs a parameterised query and returns the first column of its first row, or a default Value
    // when no row matches, so an absent row is never read through at().
    Value cell(const QString& sql, const Connection::Params& values)
    {
        const Recordset rs = db().Execute(sql, values);
        return rs.RecordCount() > 0 ? rs.at(0, 0) : Value();
    }

    // The remark of one record, looked up by id through a bound parameter, so the value under test
    // never passes through this query's text.
    QString abstractOf(qint32 id)
    {
        return cell(QStringLiteral("select Abstract from Tbl_InExData where ID=?"), {id}).toString();
    }

    // The balance as the database renders it to text; only the numeric account id is formatted
    // into the query.
    QString msum(qint32 account) { return env->scalar(QStringLiteral("select Msum from AccountInfo where ID=%1").arg(account)); }
};

// Each value is written as a remark three ways: a plain expense, an edit of that record, and a
// transfer whose two halves must both carry it unchanged.
TEST_F(LedgerHostileTest, RecordRemarksAreStoredExactlyAndMoveOnlyTheirAmounts)
{
    const QStringList values = HostileValues();
    for (int i = 0; i < values.size(); ++i) {
        const QString& v = values[i];
        SCOPED_TRACE(i);
        InExValues plain;
        plain.kind = RecordKind::Out;
        plain.itemCode = 9001;
        // With 500 here each record moves a balance by 5 in the totals checked at the end, so the
        // amount is given in hundredths.
        plain.amount = 500;
        plain.account = kCash;
        plain.date = QDate(2024, 3, 1);
        plain.remark = v;
        const SaveResult added = AddInExRecord(plain);
        EXPECT_EQ(abstractOf(added.id), v);

        // The edited remark differs from the stored one, so an edit that kept the old text fails;
        // for a one-character value it is that character twice.
        plain.remark = v + v.left(2);
        // The edit keeps amount and account, so it must move no balance; the totals at the end
        // rely on that.
        EditInExRecord(added.id, plain);
        EXPECT_EQ(abstractOf(added.id), plain.remark);

        InExValues transfer = plain;
        // A transfer out of cash to the bank: AddInExRecord returns the id of this half and of its
        // partner, and both are read back.
        transfer.itemCode = inexitem::TransferOut;
        transfer.transfer = true;
        transfer.target = kBank;
        transfer.remark = v;
        const SaveResult pair = AddInExRecord(transfer);
        EXPECT_EQ(abstractOf(pair.id), v);
        EXPECT_EQ(abstractOf(pair.partnerId), v);
    }
    // Each round took 5 + 5 off the cash account and put 5 on the bank.
    const int rounds = static_cast<int>(values.size());
    // Per round cash loses 5 twice and the bank gains 5: with 10 values that is 1000 − 100 = 900
    // and 1000 + 50 = 1050.
    EXPECT_EQ(msum(kCash), QString::number(1000 - 10 * rounds));
    EXPECT_EQ(msum(kBank), QString::number(1000 + 5 * rounds));
    // Three rows per round, the edited record in place plus the two transfer halves; a value that
    // split one insert into more rows would change this count.
    EXPECT_EQ(env->scalar("select count(*) from Tbl_InExData"), QString::number(3 * rounds));
}

TEST_F(LedgerHostileTest, CodeNamesAndPriceNamesAreStoredExactly)
{
    // NextCode hands out the next free code in the currency group, which each value then names.
    const CodeStore currencies(QString::fromUtf16(codegroup::Currency));
    const QStringList values = HostileValues();
    for (int i = 0; i < values.size(); ++i) {
        const QString& v = values[i];
        SCOPED_TRACE(i);
        const QString code = currencies.NextCode();
        ASSERT_FALSE(code.isEmpty());
        // Insert writes the name into both act and BillRate, so both tables are checked below.
        currencies.Insert(code, v, 2.5, QString::fromLatin1(kInExUser));
        EXPECT_EQ(cell(QStringLiteral("select aname from act where acode=?"), {code}).toString(), v);
        EXPECT_EQ(cell(QStringLiteral("select PName from BillRate where acode=?"), {code}).toString(), v);
        EXPECT_EQ(CodeStore::NameOf(code), v);
        EXPECT_EQ(CodeStore::PriceOf(code), 2.5);

        // Prefixing the value's first three characters makes the new name differ from the old one.
        const QString renamed = v.left(3) + v;
        // 0.125 and the 2.5 above are exact in binary, so the EXPECT_EQ on doubles needs no
        // tolerance.
        currencies.Update(code, renamed, 0.125);
        EXPECT_EQ(cell(QStringLiteral("select aname from act where acode=?"), {code}).toString(), renamed);
        EXPECT_EQ(cell(QStringLiteral("select PName from BillRate where acode=?"), {code}).toString(), renamed);
        EXPECT_EQ(CodeStore::PriceOf(code), 0.125);

        // The value as a code: looked up, it matches nothing and breaks nothing.
        EXPECT_EQ(CodeStore::NameOf(v), QString());
        EXPECT_EQ(CodeStore::PriceOf(v), 0.0);
    }
}

TEST_F(LedgerHostileTest, AccountFieldsAndOwnersAreStoredExactly)
{
    const QStringList values = HostileValues();
    for (int i = 0; i < values.size(); ++i) {
        const QString& v = values[i];
        SCOPED_TRACE(i);
        // The value as every text field and as the owner's login.
        AccountFields f{v, QStringLiteral("0100"), QStringLiteral("1000"), v, QStringLiteral("2001"),
                        QStringLiteral("2024-01-31"), v, -1234, v};
        // The value is also the owner's login, so each round's account belongs to an owner only
        // that value names; the second Add with the same name and owner must be refused.
        ASSERT_EQ(AccountStore::Add(f, v), AccountStore::AddResult::Added);
        EXPECT_TRUE(AccountStore::NameTaken(v, v));
        EXPECT_EQ(AccountStore::Add(f, v), AccountStore::AddResult::NameTaken);
        // Listed by that owner, exactly the account just added is found, and its id drives the
        // load, update and delete below.
        Recordset list = AccountStore::List(v);
        ASSERT_EQ(list.RecordCount(), 1);
        const qint64 id = list.at(0, 0).toInt64();
        const Recordset row = AccountStore::Load(id);
        ASSERT_EQ(row.RecordCount(), 1);
        // Columns 1, 4, 7 and 9 of the loaded row are the fields set to the value.
        for (int field : {1, 4, 7, 9})
            EXPECT_EQ(row.at(0, field).toString(), v) << field;
        // The balance given as -1234 reads back as -12.34, so it too is kept in hundredths.
        EXPECT_EQ(row.at(0, 8).toDouble(), -12.34);

        // A trailing "--" and a leading "-" must be stored as text in the update as well.
        f.name = v + QStringLiteral("--");
        f.remark = QStringLiteral("-") + v;
        AccountStore::Update(id, f);
        // Name and remark are joined with '|' in SQL so one query checks both fields of the same
        // row.
        EXPECT_EQ(cell(QStringLiteral("select AName||'|'||Remark from AccountInfo where ID=?"), {id}).toString(),
                  f.name + u'|' + f.remark);

        // Delete takes the account off List yet keeps it for DeletedOf, and Restore brings it
        // back, leaving one live account per value.
        ASSERT_EQ(AccountStore::Delete(id, v), AccountStore::DeleteResult::Deleted);
        EXPECT_EQ(AccountStore::List(v).RecordCount(), 0);
        ASSERT_EQ(AccountStore::DeletedOf(v).RecordCount(), 1);
        AccountStore::Restore(id);
        EXPECT_EQ(AccountStore::List(v).RecordCount(), 1);
    }
    // The fixture's accounts kept their balances.
    EXPECT_EQ(msum(kCash), "1000");
    // The fixture user still lists its four accounts; no value's account joins them.
    EXPECT_EQ(AccountStore::List(QString::fromLatin1(kInExUser)).RecordCount(), 4);
}

} // namespace
} // namespace pellory::test
