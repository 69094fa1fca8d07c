#pragma once
// The statements behind the account list and the account dialog: the list of
// one user's accounts, the load of one account, the name rule, and the add,
// edit and delete of an account, each write one transaction.
#include "platform/Amount.h"
#include "platform/Recordset.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace pellory {

// What the dialog saves, as the user typed and chose it. Text is stored
// trimmed of blanks; the balance is a cents figure, stored as it is.
struct AccountFields {
    QString name;
    QString accountType;   // act.acode, group 01
    QString bank;          // act.acode, group 10
    QString number;
    QString currency;      // act.acode, group 20
    QString openDate;      // "YYYY-MM-DD"
    QString holder;
    Cents balance = 0;
    QString remark;
};

class AccountStore {
public:
    // The grid columns of the account list, after the row numbers.
    enum ListColumn { ColID = 1, ColName = 2, ColType = 3, ColBank = 4, ColNumber = 5, ColCurrency = 6,
                      ColDate = 7, ColHolder = 8, ColBalance = 9, ColRemark = 10 };

    // The live accounts of one user whose three codes exist, with the names
    // of their codes (deleted codes still give their names).
    static Recordset List(const QString& loginId);
    // One account with the names of its codes, then the codes themselves
    // (fields 10 to 12), for the dialog.
    static Recordset Load(qint64 id);

    // The typed or pasted balance as the cents figure that is stored (empty:
    // 0); nothing for text that is not exactly an amount of money, with at
    // most two decimals, or that is beyond the largest balance the program
    // keeps (kMaxBalanceCents). A leading minus is kept: the dialog shows a
    // balance that expenses took below zero that way.
    static std::optional<Cents> ParseBalance(const QString& typed);

    // Whether the user already has an account of this name, deleted ones
    // included; letter case does not count.
    static bool NameTaken(const QString& typedName, const QString& loginId);

    enum class AddResult { Added, NameTaken };
    // Adds an account for loginId unless the name is taken.
    static AddResult Add(const AccountFields& fields, const QString& loginId);
    // Writes every field of the account back, the balance as given.
    static void Update(qint64 id, const AccountFields& fields);

    enum class DeleteResult { Deleted, UsedByDebt };
    // Marks the account deleted and hides its live records with it ('E'),
    // unless one of the user's live loans names it. No balance moves.
    static DeleteResult Delete(qint64 id, const QString& loginId);

    // The live accounts of one user (ID, AName), by id, as every window
    // offers them: only the cash accounts with cashOnly (a withdrawal goes
    // into cash), and without the one named except when it is given.
    static Recordset LiveOf(const QString& loginId, bool cashOnly = false, const QString& except = QString());
    // The deleted accounts of one user (ID, AName), by id.
    static Recordset DeletedOf(const QString& loginId);
    // Restores a deleted account (live again) and the records its deletion
    // hid, in one transaction. Records deleted one by one before stay deleted.
    static void Restore(qint64 id);
    // The refusal an administrator gets for a new account.
    static QString AdminRefusalText();
};

} // namespace pellory
