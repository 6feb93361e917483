#include "wizard/DefinitionLoadWorker.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <exception>
#include <thread>

namespace pld {

void RunOffInterfaceThread(const std::function<void()>& work, const std::function<void()>& tick, int tickMs)
{
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(tickMs);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (tick)
            tick();
    });
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: should the work end before the loop runs, the loop ends as soon as it starts.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    timer.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    worker.join();
    if (tick)
        tick();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace pld
