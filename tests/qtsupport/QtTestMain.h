#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace pld::test {

// The QtTest classes of one test program, each run by the shared main() in turn.
using QtTestFactory = std::function<std::unique_ptr<QObject>()>;
int RegisterQtTest(QtTestFactory factory);

} // namespace pld::test

#define PLD_REGISTER_QT_TEST(Class)                                                                                    \
    [[maybe_unused]] static const int pldRegistered##Class =                                                           \
        ::pld::test::RegisterQtTest([] { return std::make_unique<Class>(); })
