#pragma once
// A database test that compares account balances before and after an action.
#include "platform/Recordset.h"
#include "support/TestEnv.h"

#include <cmath>
#include <map>
#include <vector>

namespace pellory::test {

// Balance changes by account id.
using Deltas = std::map<int, double>;

class BalanceTest : public DbTest {
protected:
    std::map<int, double> balances()
    {
        std::map<int, double> m;
        const Recordset rs = db().Execute("select ID,Msum from AccountInfo");
        for (int r = 0; r < rs.RecordCount(); ++r)
            m[static_cast<int>(rs.at(r, 0).toInt64())] = rs.at(r, 1).toDouble();
        return m;
    }

    // The first field of every row, as numbers, to compare stored figures exactly.
    std::vector<double> numbers(const QString& sql)
    {
        std::vector<double> values;
        const Recordset rs = db().Execute(sql);
        for (int r = 0; r < rs.RecordCount(); ++r)
            values.push_back(rs.at(r, 0).toDouble());
        return values;
    }

    // Balance changes since `before`, to the cent, only the accounts that moved.
    Deltas deltasSince(const std::map<int, double>& before)
    {
        Deltas d;
        for (const auto& [id, sum] : balances()) {
            const double change = sum - before.at(id);
            if (std::abs(change) > 0.004)
                d[id] = std::round(change * 100) / 100;
        }
        return d;
    }
};

} // namespace pellory::test
