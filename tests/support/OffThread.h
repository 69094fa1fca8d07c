#pragma once
// Runs a blocking call (a finder asking a window of this process) on another
// thread while this thread keeps serving its windows' events.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

namespace pellory::test {

template <class Call>
auto runOffThread(Call call, int pumpMs = 15000) -> decltype(call())
{
    std::optional<decltype(call())> result;
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        result = call();
        done = true;
    }));
    thread->start();
    const QDeadlineTimer deadline(pumpMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread->wait();
    return *result;
}

} // namespace pellory::test
