#pragma once
// The main program's utility class: everything of ClsMainBase, the file
// dialog, backup and file copy members, and the grow-in animation of the
// data windows.
#include "core/ClsMainBase.h"
#include "core/ClsMainFiles.h"

#include <functional>

class QWidget;

namespace pellory {

class ClsMain : public ClsMainBase, public ClsMainFiles {
public:
    // Grows w from 1680 x 405 twips back to the size FormAnimB4 saved, in ten
    // steps of 20 ms, keeping its top-left corner.
    void FormAnim(QWidget* w);

    // How the animation waits between its steps (tests replace it).
    std::function<void(int ms)> AnimationSleep;
};

// The program's one ClsMain, created on first use and kept until the end;
// it also carries the current login.
ClsMain& MainCls();

} // namespace pellory
