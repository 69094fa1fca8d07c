#pragma once
// Keeps the main program and the update program away from the database file
// while the backup tool replaces it.
//
// The main program is found by its main window (class and the caption it
// saved) or by its single-instance lock, which it takes before its splash
// shows, so that a program that is still starting counts as running too. The
// guard then holds both programs' locks itself: a copy started meanwhile
// finds "another copy" and ends before it opens the file.
#include "platform/WindowFinder.h"

#include <QString>

namespace pellory::backuptool {

// The update program's name, under which it takes its single-instance lock.
inline constexpr const char* kUpdateProgramName = "Brisolt";

// Whether the main program's window with its saved caption is up.
bool MainWindowFound();

class ProgramsGuard {
public:
    ProgramsGuard();
    // True when neither program runs; the guard then holds their locks
    // until it is released or destroyed.
    bool acquire();
    void release();
    bool held() const { return main_.isLocked() && update_.isLocked(); }
    // After a failed acquire: the system's words when a lock file could not
    // be used at all (a folder nothing can be written into), "" when a
    // program holds its lock.
    QString failure() const { return failure_; }

private:
    windows::InstanceLock main_;
    windows::InstanceLock update_;
    QString failure_;
};

// Whether the main program or the update program runs (the locks are only
// tried, not kept). A lock file that cannot be used counts as no program.
bool AnyProgramRunning();

} // namespace pellory::backuptool
