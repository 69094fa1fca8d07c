#pragma once
// For the window tests: message boxes answered from a script, no waiting in
// the grow-in animation, and steps that act on modal windows one after the
// other while the code under test waits in them.
#include "debts_fixture.h"
#include "platform/FlexGrid.h"
#include "support/ModalSteps.h"
#include "support/ScriptedMessages.h"

namespace pellory::test {

class DebtWindowTest : public DebtTest {
protected:
    void SetUp() override
    {
        DebtTest::SetUp();
        MainCls().AnimationSleep = [](int) {};
    }
    void TearDown() override
    {
        MainCls().AnimationSleep = nullptr;
        DebtTest::TearDown();
    }

    // The texts of one column of a grid, below its head row.
    static QStringList column(const FlexGrid* grid, int col)
    {
        QStringList out;
        for (int r = 1; r < grid->Rows(); ++r)
            out << grid->TextMatrix(r, col);
        return out;
    }

    QStringList texts() const
    {
        QStringList t;
        for (const ShownBox& b : boxes.boxes)
            t << b.text;
        return t;
    }

    ScriptedMessages boxes;
};

} // namespace pellory::test
