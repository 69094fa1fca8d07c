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
// The lock a copy of the backup tool holds while it replaces or repairs the
// database file.
inline constexpr const char* kToolWorkName = "Kelvadd-work";

// Who keeps the backup tool from the database file.
enum class FileUser {
    Nobody,
    MainProgram,    // its lock is held or its main window is up
    UpdateProgram,
    OtherTool,      // another copy of the backup tool is restoring or repairing
};

// Whether the main program's window with its saved caption is up.
bool MainWindowFound();

class ProgramsGuard {
public:
    ProgramsGuard();
    // True when neither program runs; the guard then holds their locks
    // until it is released or destroyed.
    bool acquire();
    void release();
    bool held() const { return main_.isLocked() && update_.isLocked() && tool_.isLocked(); }
    // After a failed acquire: who holds the file ("Nobody" when a lock file
    // could not be used at all).
    FileUser user() const { return user_; }
    // After a failed acquire: the system's words when a lock file could not
    // be used at all (a folder nothing can be written into), "" when a
    // program holds its lock.
    QString failure() const { return failure_; }

private:
    windows::InstanceLock main_;
    windows::InstanceLock update_;
    windows::InstanceLock tool_;
    QString failure_;
    FileUser user_ = FileUser::Nobody;
};

// Whether the main program or the update program runs, or another copy of
// the tool works on the file (the locks are only tried, not kept). A lock
// file that cannot be used counts as no program.
bool AnyProgramRunning();
// Which of them it is.
FileUser WhoUsesTheFile();

// The refusal to show when user keeps the file from a restore or a repair.
QString FileUserRefusal(FileUser user);

} // namespace pellory::backuptool
