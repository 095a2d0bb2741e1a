// Shared main of the test programs: a Qt application object exists for the
// whole run, a widget one where the folder's tests show windows.
#include "res/texts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#ifdef ZORV_TEST_WIDGETS
#include <QApplication>
#endif

namespace {

// The text language is the process's: each test ends in the one the run
// started with, so that no test depends on the order it runs in.
class TextLanguageKeeper : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override { zorv::SetTextLanguageRussian(m_bRussian); }

private:
    const bool m_bRussian = zorv::IsTextLanguageRussian();
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TextLanguageKeeper);
#ifdef ZORV_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
