/*
 * DebtDialog runs the grow-in animation once per opening, on whichever comes first of a deferred
 * show callback and the first activation; grown_ records that it has run. DebtEditDialog adds what
 * the loan and repayment windows share: date and amount box setup, the button layout, resetting
 * grown_ on load, marking a refused box, and an exit that reports no save.
 */
#include "debts/DebtDialog.h"

#include "core/ClsMain.h"
#include "core/FormHelpers.h"
#include "core/Globals.h"
#include "debts/DebtForms.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellory::debts {

void DebtDialog::showEvent(QShowEvent* event)
{
    DetailDialog::showEvent(event);
    // Queues a grow-in for after the show, for when the window system activates nothing.
    GrowInOnShow(this, grown_);
}

void DebtDialog::changeEvent(QEvent* event)
{
    DetailDialog::changeEvent(event);
    // Whichever path runs first sets grown_, and the other then does nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        GrowInOnActivation(this, grown_);
}

void DebtEditDialog::setUpControls(QDateEdit* date, QLineEdit* amount, QPushButton* ok, QPushButton* exit,
                                   std::initializer_list<QWidget*> enterMovesOn)
{
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setCalendarPopup(true);
    // With neither button a default, Enter in a box does not press OK; the boxes in enterMovesOn
    // use Enter to move on instead.
    for (QPushButton* b : {ok, exit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    MainCls().InstallAmountFilter(amount);
    for (QWidget* box : enterMovesOn)
        InstallEnterMovesOn(box);
}

void DebtEditDialog::layOut(QGridLayout* boxes, QPushButton* ok, QPushButton* exit)
{
    boxes->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void DebtEditDialog::beginLoad()
{
    DetailDialog::beginLoad();
    // Resetting the flag on each load lets a reopened window grow in again.
    grown_ = false;
}

bool DebtEditDialog::refuse(QWidget* box, const QString& text)
{
    if (box) {
        box->setFocus();
        SetBoxColour(box, kRefusedColour);
    }
    MsgBox(text, mb::Exclamation);
    return false;
}

void DebtEditDialog::CmdExit_Click()
{
    // SaveOK is cleared before reject(), so the opener reads that nothing was saved.
    SaveOK = false;
    reject();
}

} // namespace pellory::debts
