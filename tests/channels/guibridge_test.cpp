// Workers asking the user through the bridge: the dialog is made and opened
// on the user-interface thread without a nested loop, the worker waits for
// its end, and the program's end answers every waiting worker.
#include "channels/commentdlg.h"
#include "channels/guibridge.h"
#include "channels/waitdlg.h"
#include "lib/prompt.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

namespace zorv::test {
namespace {

// A worker thread whose answer the test collects; this thread handles the
// events meanwhile, as the user-interface thread does.
class Worker {
public:
    explicit Worker(std::function<int()> ask)
        : m_thread([this, ask] {
              m_nAnswer = ask();
              m_bDone = true;
          })
    {
    }
    ~Worker()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Handles events until pred holds (or the worker ended).
    bool RunUntil(const std::function<bool()>& pred)
    {
        for (int i = 0; i < 5000 && !pred(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    int Answer()
    {
        RunUntil([this] { return m_bDone.load(); });
        m_thread.join();
        return m_nAnswer;
    }
    bool Done() const { return m_bDone; }

private:
    std::atomic<bool> m_bDone{false};
    int m_nAnswer = 0;
    std::thread m_thread;
};

template <class T>
T* OpenDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// What Enter and Escape answer in a box of each type: the first button is the
// default unless the type asks for the second.
TEST(GuiBridge, TheBoxTypeGivesTheDefaultAndTheEscapeButtons)
{
    struct Case {
        unsigned type;
        QMessageBox::StandardButton enter;
        QMessageBox::StandardButton escape;
    };
    const Case cases[] = {
        {MB_OK, QMessageBox::Ok, QMessageBox::Ok},
        {MB_OK | MB_DEFBUTTON2, QMessageBox::Ok, QMessageBox::Ok},
        {MB_OKCANCEL, QMessageBox::Ok, QMessageBox::Cancel},
        {MB_OKCANCEL | MB_DEFBUTTON2, QMessageBox::Cancel, QMessageBox::Cancel},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes, QMessageBox::No},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::No, QMessageBox::No},
        {MB_YESNOCANCEL, QMessageBox::Yes, QMessageBox::Cancel},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, QMessageBox::No, QMessageBox::Cancel},
    };
    for (const Case& c : cases) {
        for (bool bEscape : {false, true}) {
            QMessageBox box;
            PrepareMessageBox(box, c.type);
            box.open();
            QTest::keyClick(&box, bEscape ? Qt::Key_Escape : Qt::Key_Return);
            EXPECT_EQ(box.standardButton(box.clickedButton()), bEscape ? c.escape : c.enter)
                << std::hex << c.type << " " << bEscape;
        }
    }
}

TEST(GuiBridge, AWorkersBoxIsOpenedOnTheUserInterfaceThreadModalToTheWindow)
{
    QWidget window;
    window.show();
    CGuiBridge bridge;
    bridge.SetParentWindow(&window);
    const struct {
        unsigned type;
        QMessageBox::StandardButton press;
        int nAnswer;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes, IDYES},
        {MB_YESNO, QMessageBox::No, IDNO},
        {MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL},
        {MB_OK | MB_ICONEXCLAMATION, QMessageBox::Ok, IDOK},
    };
    for (const auto& c : cases) {
        Worker worker([&] { return bridge.MessageBox(QStringLiteral("Data Error"), QStringLiteral("zorv"), c.type); });
        QMessageBox* box = nullptr;
        ASSERT_TRUE(worker.RunUntil([&] { return (box = OpenDialog<QMessageBox>()) != nullptr; }));
        EXPECT_EQ(box->thread(), QApplication::instance()->thread());
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->text(), "Data Error");
        // This thread is not inside a loop of the box: the worker still waits.
        EXPECT_FALSE(worker.Done());
        QPointer<QMessageBox> guard(box);
        box->button(c.press)->click();
        EXPECT_EQ(worker.Answer(), c.nAnswer);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull()); // the box is deleted once answered
    }
}

TEST(GuiBridge, AWorkersWaitAndItsEnteredText)
{
    TestClock clock;
    CGuiBridge bridge;
    for (bool bCancel : {false, true}) {
        Worker worker([&] { return bridge.Wait(QStringLiteral("Add PRP"), QStringLiteral("Counter"), 50); });
        CWaitDlg* pWait = nullptr;
        ASSERT_TRUE(worker.RunUntil([&] { return (pWait = OpenDialog<CWaitDlg>()) != nullptr; }));
        EXPECT_FALSE(pWait->IsNotifying());
        if (bCancel) {
            pWait->findChild<QPushButton*>("IDCANCEL")->click();
        } else {
            clock.Advance(50000);
            pWait->OnTimer();
        }
        EXPECT_EQ(worker.Answer(), bCancel ? IDCANCEL : IDOK);
    }

    // What the user typed reaches the worker before the dialog goes.
    QString comment;
    Worker worker([&] {
        return bridge.RunDialog([](QWidget* pParent) { return new CCommentDlg(pParent); },
                                [&comment](QDialog* d, int) { comment = static_cast<CCommentDlg*>(d)->m_strComment; });
    });
    CCommentDlg* pDlg = nullptr;
    ASSERT_TRUE(worker.RunUntil([&] { return (pDlg = OpenDialog<CCommentDlg>()) != nullptr; }));
    pDlg->findChild<QLineEdit*>("1004")->setText(QStringLiteral("ЗА 1:10"));
    pDlg->accept();
    EXPECT_EQ(worker.Answer(), QDialog::Accepted);
    EXPECT_EQ(comment, QStringLiteral("ЗА 1:10"));
}

TEST(GuiBridge, TheProgramsEndAnswersWaitingWorkersAsCancelled)
{
    TestClock clock;
    auto bridge = std::make_unique<CGuiBridge>();
    Worker box([&] { return bridge->MessageBox(QStringLiteral("Save?"), QStringLiteral("zorv"), MB_YESNO); });
    Worker wait([&] { return bridge->Wait(QStringLiteral("Stirring"), QStringLiteral("Shape"), 80); });
    QPointer<QMessageBox> pBox;
    QPointer<CWaitDlg> pWait;
    ASSERT_TRUE(box.RunUntil([&] {
        pBox = OpenDialog<QMessageBox>();
        pWait = OpenDialog<CWaitDlg>();
        return pBox && pWait;
    }));
    // The user-interface thread ends its events and closes the bridge.
    bridge->Close();
    EXPECT_EQ(box.Answer(), IDNO);
    EXPECT_EQ(wait.Answer(), IDCANCEL);
    EXPECT_FALSE(pWait && pWait->isVisible());
    EXPECT_FALSE(pBox && pBox->isVisible());

    // A worker asking later is answered at once, and nothing pops up.
    std::atomic<int> nLate{0};
    std::thread late([&] { nLate = bridge->MessageBox(QStringLiteral("Stop?"), QStringLiteral("zorv"), MB_OKCANCEL); });
    late.join();
    EXPECT_EQ(nLate, IDCANCEL);
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenDialog<QMessageBox>(), nullptr);

    // A request whose start is still queued when the bridge closes is
    // answered, and its dialog is never made.
    CGuiBridge second;
    std::atomic<int> nQueued{-1};
    std::thread queued([&] { nQueued = second.Wait(QStringLiteral("x"), QStringLiteral("y"), 5); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // let it reach its wait; no events run here
    second.Close();
    queued.join();
    EXPECT_EQ(nQueued, IDCANCEL);
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenDialog<CWaitDlg>(), nullptr);
}

TEST(GuiBridge, TheUserInterfaceThreadIsNotMadeToWaitForItself)
{
    CGuiBridge bridge;
    EXPECT_EQ(bridge.Wait(QStringLiteral("x"), QStringLiteral("y"), 5), IDCANCEL);
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenDialog<CWaitDlg>(), nullptr);
}

} // namespace
} // namespace zorv::test
