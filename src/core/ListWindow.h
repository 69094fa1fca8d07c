#pragma once
// What the windows built around a list share: the row of buttons under the
// list, and commands wired so that an error one raises is reported in a box
// while the window goes on.
#include "platform/Application.h"
#include "platform/FlexGrid.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <initializer_list>

namespace pellory {

// The buttons under a list: those of left from the left edge on, those of
// right against the right edge (the exit button last).
inline QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : left)
        row->addWidget(w);
    row->addStretch(1);
    for (QWidget* w : right)
        row->addWidget(w);
    return row;
}

// Every click of button runs command of window, guarded.
template <class W>
void OnClick(QPushButton* button, W* window, void (W::*command)())
{
    QObject::connect(button, &QPushButton::clicked, window, [window, command] { guarded([&] { (window->*command)(); }); });
}

// A double-click on a record of the grid runs command of window, guarded;
// one on the headings does nothing.
template <class W>
void OnRecordDoubleClick(FlexGrid* grid, W* window, void (W::*command)())
{
    QObject::connect(grid, &FlexGrid::DblClick, window, [window, command](int row) {
        if (row >= 1)
            guarded([&] { (window->*command)(); });
    });
}

// The add, edit and delete buttons of a list window (CmdAddnew, CmdEdit,
// CmdDelete) run their commands guarded; the exit button (CmdExit) closes
// the window as it is.
template <class W>
void WireListCommands(W* window)
{
    OnClick(window->CmdAddnew, window, &W::CmdAddnew_Click);
    OnClick(window->CmdEdit, window, &W::CmdEdit_Click);
    OnClick(window->CmdDelete, window, &W::CmdDelete_Click);
    QObject::connect(window->CmdExit, &QPushButton::clicked, window, &W::CmdExit_Click);
}

} // namespace pellory
