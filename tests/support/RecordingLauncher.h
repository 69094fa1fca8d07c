#pragma once
// The launcher double: records the web pages, mail links and programs the
// code under test would have opened, and opens nothing.
#include "core/FormHelpers.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace pellory::test {

class RecordingLauncher : public Launcher {
public:
    RecordingLauncher() { previous_ = setLauncher(this); }
    ~RecordingLauncher() override { setLauncher(previous_); }
    bool openUrl(const QUrl& url) override
    {
        urls.push_back(url);
        return true;
    }
    bool startProgram(const QString& path) override
    {
        programs.push_back(path);
        return true;
    }
    std::vector<QUrl> urls;
    std::vector<QString> programs;

private:
    Launcher* previous_ = nullptr;
};

} // namespace pellory::test
