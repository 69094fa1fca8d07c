#pragma once
// Copying one file with a progress window the user can cancel.
//
// The copy is written to a temporary file beside the target and renamed over
// the target only once it is complete and on disk. A copy that is cancelled
// or fails part-way leaves the old target exactly as it was and no temporary
// file behind: the backup tool restores a backup over the live database file
// with this copy, and a half-written database would be lost data.
#include <QString>
#include <QtGlobal>
#include <memory>

class QWidget;

namespace pellory {

enum class Overwrite {
    Ask,       // the main program: a Yes/No box before an existing target is replaced
    Silently,  // the update program and the backup tool: replace without a question
};

// Copies source to target (a file path; an existing folder receives the file
// under its own name). Problems (missing source, unreachable target) are shown
// in a message box. Returns true only when the target now holds the copy:
// No at the question, Cancel in the progress window and any failure give false.
bool CopyFileWithProgress(QWidget* owner, const QString& source, const QString& target, Overwrite overwrite);

// The progress window of one copy.
class CopyProgress {
public:
    virtual ~CopyProgress() = default;
    // Reports the bytes written so far (0 before the first block); returns
    // false when the user asked to stop.
    virtual bool step(qint64 done, qint64 total) = 0;
};

class CopyProgressService {
public:
    virtual ~CopyProgressService() = default;
    virtual std::unique_ptr<CopyProgress> open(QWidget* owner) = 0;
};

// The service in use (a modal Qt progress dialog unless a test installs
// another); nullptr restores the Qt one. Returns the previous one.
CopyProgressService& copyProgressService();
CopyProgressService* setCopyProgressService(CopyProgressService* service);

} // namespace pellory
