#pragma once
// The statements behind the record window and the record list: adding,
// editing and deleting one income or expense row, and the two rows of a
// transfer between two accounts, each with the relative balance moves that
// keep AccountInfo.Msum in step with the rows.
//
// Every save and every delete is one transaction on the shared connection: a
// statement that fails leaves nothing of it behind (no row without its balance
// move, no half of a transfer) and its DbError reaches the caller. The old
// state of a row is read inside that transaction, so a row that was deleted or
// changed since the window showed it is never "given back" with stale values.
//
// Amounts are kept in whole cents: what a row holds and what a balance moves
// by are the same cents figure, the receiving half of a transfer included
// (its converted amount is rounded once, and the target moves by that).
#include "platform/Amount.h"
#include "platform/Recordset.h"
#include <QDate>
#include <QString>
#include <optional>
#include <stdexcept>

namespace pellory {

namespace inexitem {
// Expense items that can carry a transfer, and the income item written on the
// receiving account for each.
inline constexpr int TransferOut = 9013;
inline constexpr int DepositOut = 9014;
inline constexpr int WithdrawOut = 9015;
inline constexpr int TransferIn = 8011;
inline constexpr int DepositIn = 8012;
inline constexpr int WithdrawIn = 8009;
} // namespace inexitem

// Whether an expense item can carry a transfer into a second account.
bool IsTransferItem(int itemCode);
// The income item of the receiving row of a transfer; 0 for other items.
int TransferIncomeItem(int expenseItem);

// The sign of a row: an income adds its amount to its account, an expense
// takes it off.
enum class RecordKind { Entry, Out };
// "ENTRY" is an income; every other kind text reads as an expense.
RecordKind RecordKindOf(const QString& inOutKind);

// One save as the window gathered it.
struct InExValues {
    RecordKind kind = RecordKind::Out;
    int itemCode = 0;        // act.acode of the row
    Cents amount = 0;        // the parsed amount: at least one cent, at most kMaxAmount
    qint32 account = 0;      // AccountInfo.ID of the row (the source of a transfer)
    QDate date;
    QString remark;          // as typed; stored trimmed
    bool transfer = false;   // the transfer box is ticked
    qint32 target = 0;       // the receiving account of a transfer
    double rate = 1;         // from the source's currency to the target's
};

// Which statements a save ran.
enum class SavePath {
    PlainAdd,
    TransferAdd,
    PlainEdit,
    Unlink,                // a linked transfer whose box was unticked
    SameTargetSameSource,
    SameTargetNewSource,
    NewTargetSameSource,
    NewTargetNewSource,
    NewlyLinked,           // a transfer item without a partner, now ticked
    NeverLinked,           // a transfer item without a partner, left unticked
};

struct SaveResult {
    SavePath path;
    qint32 id = 0;           // the row written (the expense row of a transfer)
    qint32 partnerId = 0;    // the receiving row of a transfer, 0 when none
};

// The edited row is not a live row of the signed-in user (deleted meanwhile,
// someone else's, or never there). Nothing was written.
class RecordMissing : public std::runtime_error {
public:
    RecordMissing() : std::runtime_error("record missing") {}
};

// What the receiving half of a transfer holds: amount times the factor,
// rounded once to the cent. Nothing when that is beyond kMaxAmount; 0 when
// the figure rounds to nothing, which no row may hold (the window refuses
// such a transfer as it refuses a factor of 0).
std::optional<Cents> ConvertedCents(Cents amount, double rate);

// Adds one row, or with the transfer box ticked the pair of a transfer,
// owned by the signed-in user.
SaveResult AddInExRecord(const InExValues& v);
// Writes v over the row id and moves the balances from its old values to the
// new ones; for a transfer item also its receiving row. Throws RecordMissing
// when id is not a live row of the signed-in user.
SaveResult EditInExRecord(qint32 id, const InExValues& v);

// What a delete did.
struct DeleteResult {
    qint32 partnerId = 0;    // the receiving row deleted with it, 0 when none
};

// Marks the row id deleted and undoes its balance move with the amount the
// row holds: an expense goes back to its account, an income comes off it.
// The linked expense half of a transfer takes its receiving half with it and
// takes off the target what that half put there; a receiving half deleted on
// its own already took its amount off, so nothing more comes off the target.
// Throws RecordMissing when id is not a live row of the signed-in user.
DeleteResult DeleteInExRecord(qint32 id, RecordKind kind);

// What the record window offers and reads, for the signed-in user.
namespace inexlists {
// The whole row id when it is a live row of the user; no rows otherwise.
Recordset OwnRecord(qint32 id);
} // namespace inexlists

} // namespace pellory
