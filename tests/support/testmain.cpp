// Shared main of the test programs: a Qt application object exists for the
// whole run, a widget one where the folder's tests show windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#ifdef ZORV_TEST_WIDGETS
#include <QApplication>
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
#ifdef ZORV_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
