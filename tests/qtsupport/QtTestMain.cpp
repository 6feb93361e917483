/*
 * Collects QtTest classes that register through a macro during static initialisation. A single
 * main then runs each one with QTest::qExec under one QApplication and sums up passes and
 * failures.
 */
#include "QtTestMain.h"

#include <QApplication>
#include <QTest>

#include <vector>

namespace pld::test {

namespace {

std::vector<QtTestFactory>& Registered()
{
    // A function-local static is built on first use, so registrations from other files' static
    // initialisers find it ready whatever order they run in.
    static std::vector<QtTestFactory> factories;
    return factories;
}

} // namespace

int RegisterQtTest(QtTestFactory factory)
{
    Registered().push_back(std::move(factory));
    return static_cast<int>(Registered().size());
}

} // namespace pld::test

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    int failed = 0;
    int passed = 0;
    for (const pld::test::QtTestFactory& factory : pld::test::Registered()) {
        const std::unique_ptr<QObject> test = factory();
        const int result = QTest::qExec(test.get(), argc, argv);
        (result == 0 ? passed : failed) += 1;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    // Exits with 1 if any class failed.
    return failed == 0 ? 0 : 1;
}
