#pragma once
// The statements behind the code window: the next code of a group, the price
// of a currency, and the save and delete of one code with its price row. Each
// write is one transaction, so a refused statement leaves nothing half done
// and the window can show the database's own text.
#include "core/SqlPieces.h"
#include "platform/Value.h"

#include <QString>
#include <optional>

namespace pellory {

// The five code groups (first two characters of act.acode).
namespace codegroup {
inline constexpr const char16_t* AccountType = u"01";
inline constexpr const char16_t* Bank = u"10";
inline constexpr const char16_t* Currency = u"20";
inline constexpr const char16_t* Income = u"80";
inline constexpr const char16_t* Expense = u"90";
} // namespace codegroup

class CodeStore {
public:
    explicit CodeStore(QString prefix) : prefix_(std::move(prefix)) {}

    bool IsCurrency() const { return prefix_ == QStringView(codegroup::Currency); }

    // The live codes of a group (acode, aname), by code, as every window
    // offers them; for "" the income and the expense items together. The
    // statement, and its rows.
    static Statement LiveStatement(const QString& group);
    static Recordset Live(const QString& group);
    // The name of a code, deleted or not ("" when there is none).
    static QString NameOf(const QString& code);

    // The grid's query: id, code and name of the group's live codes.
    QString InfoSql() const;

    // The code after the group's highest one, deleted codes included, so a
    // code is never handed out twice. An empty group starts at serial 01.
    // "" when the group has used serial 99: the next number would belong to
    // another group.
    QString NextCode() const;

    // The live price of a currency; 0 when it has none.
    static double PriceOf(const QString& code);
    // Whether a typed price may be saved: a positive number.
    static bool RateAcceptable(const QString& typed);
    // The typed or pasted price as the number that is stored (empty: 0);
    // nothing for text that is not exactly a number (ParseAmount).
    static std::optional<double> ParseRate(const QString& typed);

    // Adds a code (and, for a currency, its price row) created by loginId.
    void Insert(const QString& code, const QString& typedName, double rate, const QString& loginId) const;
    // Renames a code (and, for a currency, copies the name and the price into
    // its price row, adding the row when the currency has none).
    void Update(const QString& code, const QString& typedName, double rate) const;

    // SYS and creator of the row with this id ("" when there is none).
    static QString SysOf(qint64 id);
    static QString CreatorOf(qint64 id);
    static bool IsDelivered(const QString& sys) { return sys == u"0"; }
    // Administrators may delete any code, other users only their own.
    static bool MayDelete(const QString& creator, const Value& loginGroupId, const QString& loginId);
    // Marks the code (and a currency's price row) deleted.
    void Delete(qint64 id, const QString& code) const;

private:
    QString groupCondition() const;

    QString prefix_;
};

} // namespace pellory
