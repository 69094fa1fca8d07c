/*
 * Helpers shared by the loan and repayment windows: labelled grid rows, reading ids from list
 * cells, the one-time grow-in, filling a grid without redrawing each row, and running a delete
 * that reports its failures.
 */
#include "debts/DebtForms.h"

#include "core/ClsMain.h"
#include "debts/DebtStore.h"
#include "platform/Connection.h"
#include "platform/DbCause.h"
#include "platform/DbError.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/Value.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace pellory::debts {

QLabel* AddLabelled(QGridLayout* grid, QWidget* box, const QString& text, const char* labelName)
{
    // The label takes the box's parent widget, so the box must already have one.
    auto* label = new QLabel(text, box->parentWidget());
    if (labelName)
        label->setObjectName(QLatin1String(labelName));
    label->setBuddy(box);
    box->setAccessibleName(text);
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return label;
}

qint32 IdOfCell(const QString& cell)
{
    const QString trimmed = cell.trimmed();
    if (trimmed.isEmpty())
        return 0;
    const double id = Value::leadingNumber(trimmed);
    // Anything under 1, over the qint32 range or NaN fails this test and yields 0. For "12.00",
    // leadingNumber gives 12, so the id is 12; for "2.6" it is 3 after rounding.
    if (!(id >= 1 && id < 2147483647.0))
        return 0;
    return static_cast<qint32>(std::llround(id));
}

void GrowInOnShow(QWidget* window, bool& grown)
{
    // The QPointer skips a window deleted before the queued call runs; flag points into that
    // window and is only read while guard is alive.
    QPointer<QWidget> guard(window);
    bool* flag = &grown;
    QTimer::singleShot(0, window, [guard, flag] {
        if (guard)
            GrowInOnActivation(guard, *flag);
    });
}

void GrowInOnActivation(QWidget* window, bool& grown)
{
    if (grown)
        return;
    grown = true;
    MainCls().FormAnim(window);
}

void FillQuietly(FlexGrid& grid, Recordset& rs)
{
    grid.setRedraw(false);
    struct Redraw {
        FlexGrid& grid;
        // The destructor turns redraw back on, even when SetFillGridRec throws.
        ~Redraw() { grid.setRedraw(true); }
    } redraw{grid};
    MainCls().SetFillGridRec(grid, rs);
}

bool RunDelete(const std::function<void()>& remove)
{
    try {
        remove();
    } catch (const DebtMissing&) {
        MsgBox(QStringLiteral("此记录已经不存在了！"), mb::Exclamation);
    } catch (const DbError& e) {
        MsgBox(dbFailureText(e), mb::Critical);
        return false;
    }
    return true;
}

} // namespace pellory::debts
