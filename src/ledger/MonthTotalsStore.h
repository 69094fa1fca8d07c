#pragma once
// The statements behind the month totals of one account (账户收入信息 and
// 账户支出信息): the account's type, the items an account of that type
// lists, and what each item adds up to in one month on the account.
#include "ledger/RecordListStore.h"
#include "platform/Amount.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace pellory::monthtotals {

// The account's type, when the account is the user's and live.
recordlist::Statement AccountType(const QString& login, qint64 account);

// The live items of a group ("80" or "90") but the excluded codes, as
// (code, name), in the order they were made.
recordlist::Statement Items(const QString& group, const QStringList& excluded);

// One statement for every item: the code and the total in whole cents (each
// record counted to its nearest cent) of each live item of the group but the
// excluded ones that has live records in the month ("YYYY-MM") on the
// account. An item without records has no row; a deleted account has none.
// The items are walked in code order and each one's records of the month are
// one seek into the month index, so nothing is sorted or grouped apart.
recordlist::Statement Amounts(const QString& login, qint64 account, const QString& month, const QString& group,
                              const QStringList& excluded);

// The amounts of Amounts, by code.
QHash<QString, Cents> ReadAmounts(const QString& login, qint64 account, const QString& month, const QString& group,
                                  const QStringList& excluded);

} // namespace pellory::monthtotals
