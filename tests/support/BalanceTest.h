#pragma once
// A database test that compares account balances before and after an action.
#include "platform/Recordset.h"
#include "support/TestEnv.h"

#include <cmath>
#include <map>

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
