#pragma once
// The copy-progress double: records what the progress window was told and
// presses its Cancel once a set share of the file has been written.
#include "platform/FileCopy.h"

#include <vector>

namespace pellory::test {

class ScriptedCopyProgress : public CopyProgressService {
public:
    ScriptedCopyProgress() { previous_ = setCopyProgressService(this); }
    ~ScriptedCopyProgress() override { setCopyProgressService(previous_); }

    // Cancel as soon as at least this share (0..1) of the bytes is written;
    // below 0 never cancels.
    void cancelAt(double share) { cancelShare_ = share; }

    std::unique_ptr<CopyProgress> open(QWidget* owner) override
    {
        owners.push_back(owner);
        return std::make_unique<Window>(*this);
    }

    std::vector<QWidget*> owners;     // one per copy that got as far as copying
    std::vector<qint64> steps;        // bytes reported, in order
    bool cancelled = false;

private:
    class Window : public CopyProgress {
    public:
        explicit Window(ScriptedCopyProgress& script) : script_(script) {}
        bool step(qint64 done, qint64 total) override
        {
            script_.steps.push_back(done);
            if (script_.cancelShare_ >= 0 && total > 0 && done >= script_.cancelShare_ * total) {
                script_.cancelled = true;
                return false;
            }
            return true;
        }

    private:
        ScriptedCopyProgress& script_;
    };

    double cancelShare_ = -1;
    CopyProgressService* previous_ = nullptr;
};

} // namespace pellory::test
