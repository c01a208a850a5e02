// The services need a Qt application for their event loops and network
// objects: one is made before any test runs, on the test's main thread.
#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

class QtApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tess_services_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            m_app = new QCoreApplication(argc, argv);
    }

private:
    QCoreApplication* m_app = nullptr; // lives to the end of the process
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtApplication);

} // namespace
