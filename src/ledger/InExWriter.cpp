#include "ledger/InExWriter.h"

#include "core/ClsMain.h"
#include "core/Globals.h"
#include "core/SqlPieces.h"
#include "core/ModMain.h"
#include "ledger/CodeStore.h"

#include <cmath>

namespace pellory {

namespace {

void run(const QString& sql, const Connection::Params& values)
{
    DbConnection.ExecuteNonQuery(sql, values);
}

// The login as the rows keep it: trimmed, as it was read at sign-in.
QString login()
{
    return Trim(MainCls().PubLoginID());
}

// Balance moves in whole cents. A stored amount below zero (rows written by
// other programs) moves the other way, exactly as far as it moved in.
void addTo(qint32 account, Cents amount)
{
    MoveBalance(DbConnection, account, amount);
}

void takeFrom(qint32 account, Cents amount)
{
    MoveBalance(DbConnection, account, -amount);
}

void markDeleted(qint32 id)
{
    run(QStringLiteral("Update tbl_inExdata Set RecStatus='D' where id=?"), {id});
}

// The row as it stands in the database when the save starts.
struct StoredRow {
    int itemCode = 0;
    Cents amount = 0;
    qint32 account = 0;
    qint32 partnerId = 0;   // BakID
    qint32 target = 0;      // BakAct: non-zero on the linked expense half of a transfer
};

std::optional<StoredRow> readOwnRow(qint32 id)
{
    const Recordset rs = inexlists::OwnRecord(id);
    if (rs.RecordCount() == 0)
        return std::nullopt;
    StoredRow row;
    row.itemCode = static_cast<int>(MainCls().NulltoInt(rs.at(0, "ClassID")));
    row.amount = ToCents(MainCls().NulltoInt(rs.at(0, "OcurrAmount")));
    row.account = static_cast<qint32>(rs.at(0, "CorrActCode").toInt64());
    row.partnerId = static_cast<qint32>(rs.at(0, "BakID").toInt64());
    row.target = static_cast<qint32>(rs.at(0, "BakAct").toInt64());
    return row;
}

// The receiving half of a transfer: what it put on which account. A partner
// deleted on its own has already taken its amount off again.
struct Partner {
    bool live = false;
    Cents amount = 0;
    qint32 account = 0;
};

Partner readPartner(qint32 partnerId)
{
    Partner p;
    if (partnerId == 0)
        return p;
    const Recordset rs = DbConnection.Execute(
        QStringLiteral("select OcurrAmount,CorrActCode,RecStatus from tbl_inexdata where id=?"), {partnerId});
    if (rs.RecordCount() == 0 || MainCls().NulltoStr(rs.at(0, 2)).compare(u"D", Qt::CaseInsensitive) == 0)
        return p;
    p.live = true;
    p.amount = ToCents(MainCls().NulltoInt(rs.at(0, 0)));
    p.account = static_cast<qint32>(rs.at(0, 1).toInt64());
    return p;
}

// The amount as it is kept: whole cents, above 0. Beyond kMaxAmount a few
// records would carry a balance past what any ledger holds.
Cents requireAmount(const InExValues& v)
{
    if (v.amount <= 0 || v.amount > static_cast<Cents>(kMaxAmount) * 100)
        throw std::invalid_argument("the amount of a record must be at least one cent and within kMaxAmount");
    return v.amount;
}

// The target moves by the same figure its row holds, so the row and the
// balance never part by a fraction of a cent.
Cents convertedCents(Cents amount, double rate)
{
    const std::optional<Cents> converted = ConvertedCents(amount, rate);
    if (!converted)
        throw std::invalid_argument("the converted amount of a transfer must be within kMaxAmount");
    if (*converted <= 0)
        throw std::invalid_argument("the converted amount of a transfer must be at least one cent");
    return *converted;
}

void requireTransfer(const InExValues& v)
{
    if (TransferIncomeItem(v.itemCode) == 0)
        throw std::invalid_argument("only a transfer item carries a transfer");
    if (v.target == 0 || v.target == v.account)
        throw std::invalid_argument("a transfer needs a target other than its source");
    if (!std::isfinite(v.rate) || v.rate <= 0)
        throw std::invalid_argument("a transfer needs a conversion factor above 0");
    // Refused before anything is written: no half of it may stay.
    convertedCents(v.amount, v.rate);
}

// Inserts the receiving row of a transfer and puts the converted amount on
// the target; returns the row's id, read inside the running transaction.
qint32 insertPartner(const InExValues& v, Cents amount)
{
    const Cents converted = convertedCents(amount, v.rate);
    const qint32 incomeId = MainCls().GetDtlID();
    run(QStringLiteral("insert into tbl_inexdata (ID,classid,ocurramount,corractcode,ocurrdate,abstract,RecStatus,UserID,IsSum)"
                       " values (?,?,?,?,?,?,'',?,'N')"),
        {incomeId, QString::number(TransferIncomeItem(v.itemCode)), CentsToDouble(converted), v.target,
         DateText(v.date), Trim(v.remark), login()});
    addTo(v.target, converted);
    return incomeId;
}

} // namespace

std::optional<Cents> ConvertedCents(Cents amount, double rate)
{
    const double converted = rate * CentsToDouble(amount);
    if (!std::isfinite(converted) || std::fabs(converted) > kMaxAmount)
        return std::nullopt;
    return ToCents(converted);
}

bool IsTransferItem(int itemCode)
{
    return TransferIncomeItem(itemCode) != 0;
}

int TransferIncomeItem(int expenseItem)
{
    switch (expenseItem) {
    case inexitem::TransferOut: return inexitem::TransferIn;
    case inexitem::DepositOut: return inexitem::DepositIn;
    case inexitem::WithdrawOut: return inexitem::WithdrawIn;
    default: return 0;
    }
}

RecordKind RecordKindOf(const QString& inOutKind)
{
    return inOutKind.trimmed().compare(u"ENTRY", Qt::CaseInsensitive) == 0 ? RecordKind::Entry : RecordKind::Out;
}

SaveResult AddInExRecord(const InExValues& v)
{
    const Cents amount = requireAmount(v);
    if (v.transfer)
        requireTransfer(v);

    Transaction t(DbConnection);
    SaveResult result{v.transfer ? SavePath::TransferAdd : SavePath::PlainAdd};
    if (v.transfer) {
        // The receiving row first: the expense row names it in BakID.
        result.partnerId = insertPartner(v, amount);
        result.id = MainCls().GetDtlID();
        run(QStringLiteral("insert into tbl_inexdata (id,bakid,classid,ocurramount,corractcode,ocurrdate,abstract,RecStatus,UserID,IsSum,BakAct)"
                           " values (?,?,?,?,?,?,?,'',?,'N',?)"),
            {result.id, result.partnerId, QString::number(v.itemCode), CentsToDouble(amount), v.account,
             DateText(v.date), Trim(v.remark), login(), v.target});
        takeFrom(v.account, amount);
    } else {
        result.id = MainCls().GetDtlID();
        run(QStringLiteral("insert into tbl_inexdata (ID,classid,ocurramount,corractcode,ocurrdate,abstract,RecStatus,UserID)"
                           " values (?,?,?,?,?,?,'',?)"),
            {result.id, QString::number(v.itemCode), CentsToDouble(amount), v.account, DateText(v.date),
             Trim(v.remark), login()});
        if (v.kind == RecordKind::Out)
            takeFrom(v.account, amount);
        else
            addTo(v.account, amount);
    }
    t.commit();
    return result;
}

SaveResult EditInExRecord(qint32 id, const InExValues& v)
{
    const Cents amount = requireAmount(v);

    Transaction t(DbConnection);
    const std::optional<StoredRow> old = readOwnRow(id);
    if (!old)
        throw RecordMissing();
    const bool transferItem = IsTransferItem(old->itemCode);
    if (transferItem && v.transfer)
        requireTransfer(v);

    run(QStringLiteral("update tbl_inexdata set classid=?,ocurramount=?,corractcode=?,ocurrdate=?,abstract=? where id=?"),
        {QString::number(v.itemCode), CentsToDouble(amount), v.account, DateText(v.date), Trim(v.remark), id});

    SaveResult result{SavePath::PlainEdit, id};
    if (!transferItem) {
        // The old amount goes back to the old account before the new one moves.
        if (v.kind == RecordKind::Out) {
            addTo(old->account, old->amount);
            takeFrom(v.account, amount);
        } else {
            takeFrom(old->account, old->amount);
            addTo(v.account, amount);
        }
        t.commit();
        return result;
    }

    const bool linked = old->target != 0;
    const Partner partner = linked ? readPartner(old->partnerId) : Partner{};
    if (linked && !v.transfer) {
        result.path = SavePath::Unlink;
        run(QStringLiteral("Update Tbl_inExData Set isSum='',BakAct=0,BakID=0 where id=?"), {id});
        if (partner.live) {
            markDeleted(old->partnerId);
            // What the partner holds is what it put on its account, whatever
            // the rates say today.
            takeFrom(partner.account, partner.amount);
        }
    } else if (linked && partner.live) {
        const bool sameTarget = v.target == old->target;
        const bool sameSource = v.account == old->account;
        result.path = sameTarget ? (sameSource ? SavePath::SameTargetSameSource : SavePath::SameTargetNewSource)
                                 : (sameSource ? SavePath::NewTargetSameSource : SavePath::NewTargetNewSource);
        result.partnerId = old->partnerId;
        const Cents converted = convertedCents(amount, v.rate);
        // A partner moved to a new target shows there, even if its old
        // account was deleted and had hidden it.
        run(QStringLiteral("update tbl_inexdata set ocurramount=?,corractcode=?,ocurrdate=?,abstract=?")
                + (sameTarget ? QString() : QStringLiteral(",RecStatus=''")) + QStringLiteral(" where id=?"),
            {CentsToDouble(converted), v.target, DateText(v.date), Trim(v.remark), old->partnerId});
        if (!sameTarget)
            run(QStringLiteral("update tbl_inexdata set BakAct=? where id=?"), {v.target, id});
        takeFrom(partner.account, partner.amount);
        addTo(v.target, converted);
    } else if (v.transfer) {
        // No partner, or one deleted on its own (which already took its
        // amount off): the row gets a new receiving half.
        result.path = SavePath::NewlyLinked;
        result.partnerId = insertPartner(v, amount);
        run(QStringLiteral("update tbl_inexdata set BakAct=?,IsSum='N',BakID=? where id=?"),
            {v.target, result.partnerId, id});
    } else {
        result.path = SavePath::NeverLinked;
    }
    addTo(old->account, old->amount);
    takeFrom(v.account, amount);
    t.commit();
    return result;
}

DeleteResult DeleteInExRecord(qint32 id, RecordKind kind)
{
    Transaction t(DbConnection);
    const std::optional<StoredRow> row = readOwnRow(id);
    if (!row)
        throw RecordMissing();
    DeleteResult result;
    if (row->target != 0) {
        const Partner partner = readPartner(row->partnerId);
        if (partner.live) {
            result.partnerId = row->partnerId;
            markDeleted(row->partnerId);
            takeFrom(partner.account, partner.amount);
        }
    }
    if (kind == RecordKind::Out)
        addTo(row->account, row->amount);
    else
        takeFrom(row->account, row->amount);
    markDeleted(id);
    t.commit();
    return result;
}

namespace inexlists {

Recordset OwnRecord(qint32 id)
{
    return DbConnection.Execute(
        QStringLiteral("select * from tbl_inexdata where id=? and ") + LiveRecord() + QStringLiteral(" and UserID=?"),
        {id, login()});
}

} // namespace inexlists

} // namespace pellory
