#pragma once
// Helpers of the channel-window tests: the view's histories, the channel
// settings with chosen times, and prompts that let ticks, or the whole event
// loop, run while a message is up, as a message box's loop does.
#include "channels/channelstart.h"
#include "channels/cuvettemainwnd.h"
#include "channels/recordsavedlg.h"
#include "channels/waitdlg.h"
#include "dialogs/modaldialog.h"
#include "instrument/measurementengine.h"
#include "lib/clock.h"
#include "records/archive.h"
#include "records/listdataitem.h"
#include "records/listviewitems.h"
#include "session/channelsettings.h"
#include "tests/support/testclock.h"
#include "tests/support/testprompt.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zorv::test {

struct TestHistories : IChannelHistories {
    TextHistory names[4], comments[4], inducers[4], units[4];
    NumberHistory concentrations[4];
    TextHistory& Names(int ch) override { return names[ch]; }
    TextHistory& Comments(int ch) override { return comments[ch]; }
    TextHistory& Inducers(int ch) override { return inducers[ch]; }
    TextHistory& Units(int ch) override { return units[ch]; }
    NumberHistory& Concentrations(int ch) override { return concentrations[ch]; }
};

// Appends n points to the channel as its reading thread stores them: the
// light level and mean radius of point i, and the curves' extremes.
inline void AppendChannelPoints(CMeasurementEngine& e, int ch, int n, const std::function<double(int i)>& light,
                                const std::function<double(int i)>& radius)
{
    std::lock_guard<std::recursive_mutex> lock(e.ChannelLock(ch));
    for (int k = 0; k < n; ++k) {
        const int i = e.m_nPoints[ch];
        const double l = light(i);
        const double r = radius(i);
        e.m_dLightLevel[ch][i] = l;
        e.m_dMeanRadius[ch][i] = r;
        if (i == 0) {
            e.m_dLightLevelMax[ch] = e.m_dLightLevelMin[ch] = l;
            e.m_dMeanRadiusMax[ch] = e.m_dMeanRadiusMin[ch] = r;
        }
        e.m_dLightLevelMax[ch] = std::max(e.m_dLightLevelMax[ch], l);
        e.m_dLightLevelMin[ch] = std::min(e.m_dLightLevelMin[ch], l);
        e.m_dMeanRadiusMax[ch] = std::max(e.m_dMeanRadiusMax[ch], r);
        e.m_dMeanRadiusMin[ch] = std::min(e.m_dMeanRadiusMin[ch], r);
        ++e.m_nPoints[ch];
    }
}

inline CChannelSettings ChannelTimesOf(int nRecordLen, int nSndSgnlTime, int nRandomization)
{
    CChannelSettings s;
    for (int ch = 0; ch < CChannelSettings::kChannels; ++ch) {
        s.m_nRecordLen[ch] = nRecordLen;
        s.m_nSndSgnlTime[ch] = nSndSgnlTime;
        s.m_nRandomization[ch] = nRandomization;
        s.m_nRPM[ch] = 800;
        s.m_nTemperature[ch] = 37;
    }
    return s;
}

// Runs a hook while each message is "up", then answers as RecordingPrompt does.
class LoopingPrompt : public RecordingPrompt {
public:
    int Message(const QString& text, unsigned type, int nTextId) override
    {
        if (m_fnWhileUp && !m_bInside) {
            m_bInside = true;
            m_fnWhileUp();
            m_bInside = false;
        }
        return RecordingPrompt::Message(text, type, nTextId);
    }
    std::function<void()> m_fnWhileUp;

private:
    bool m_bInside = false;
};

// Shows each message as the program does on the user-interface thread: a
// message box in front of the main window, run modally. Inside its loop the
// events posted so far are handled and whileUp runs; then the box is
// answered as RecordingPrompt answers.
class ModalBoxPrompt : public RecordingPrompt {
public:
    explicit ModalBoxPrompt(QWidget* pMainWindow) : m_pMainWindow(pMainWindow) {}
    int Message(const QString& text, unsigned type, int nTextId) override
    {
        const int nAnswer = RecordingPrompt::Message(text, type, nTextId);
        const QPointer<QMessageBox> box = new QMessageBox(m_pMainWindow);
        box->setText(text);
        QTimer::singleShot(0, box, [this, box] {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            // What the loop left for deletion goes here, as the loop would.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (m_fnWhileUp)
                m_fnWhileUp();
            if (box)
                box->accept();
        });
        ++m_nLoops;
        RunModal(*box);
        delete box.data();
        return nAnswer;
    }
    std::function<void()> m_fnWhileUp;
    int m_nLoops = 0;

private:
    QWidget* m_pMainWindow;
};

// One tick of a channel's timers, as their QTimers would give it: the
// initialisation wait, then the channel window's stirring wait and the window.
inline void TickChannelTimers(CChannelStartSequence& seq, int ch)
{
    if (CWaitDlg* w = seq.GetInitWaitDlg(ch); w && w->isVisible())
        w->OnTimer();
    if (auto* w = dynamic_cast<CCuvetteMainWnd*>(seq.GetChannelWnd(ch))) {
        if (CWaitDlg* s = w->GetStirringWait())
            s->OnTimer();
        w->OnTimer();
    }
}

inline QByteArray ParamBytes(const CListDataItem& r)
{
    return QByteArray(reinterpret_cast<const char*>(r.m_pParams), PARAM_WORDS * 4);
}

// The parameter block a measurement should carry.
inline QByteArray ExpectedMeasurementBlock(float fConcentration, const QString& inducer, const QString& unit)
{
    QByteArray b(PARAM_WORDS * 4, '\0');
    std::memcpy(b.data(), &fConcentration, 4);
    auto put = [&b](int nOffset, int nUnits, const QString& text) {
        for (int i = 0; i < text.size() && i < nUnits - 1; ++i) {
            const char16_t u = text.at(i).unicode();
            b[nOffset + 2 * i] = char(u & 0xFF);
            b[nOffset + 2 * i + 1] = char(u >> 8);
        }
    };
    put(PARAM_INDUCER_OFFSET, PARAM_INDUCER_UNITS, inducer);
    put(PARAM_UNIT_OFFSET, PARAM_UNIT_UNITS, unit);
    return b;
}

// The commands of a device log in words: stirrer on and off, the stirring
// speed in hundreds of rpm, start codes ("led").
inline std::vector<std::string> CommandWords(const std::vector<std::vector<uint8_t>>& written)
{
    std::vector<std::string> out;
    for (const auto& r : written) {
        if (r.size() < 5)
            continue;
        if (r[4] != 0)
            out.push_back("led " + std::to_string(r[4]));
        else if (r[3] == 192)
            out.push_back("stirrer on");
        else if (r[3] == 128)
            out.push_back("stirrer off");
        else if (r[3] != 0)
            out.push_back("speed " + std::to_string(r[3]));
    }
    return out;
}

// The words of the log without those that begin with the prefix.
inline std::vector<std::string> CommandWordsWithout(const std::vector<std::vector<uint8_t>>& written,
                                                    const std::string& prefix)
{
    std::vector<std::string> out = CommandWords(written);
    out.erase(std::remove_if(out.begin(), out.end(), [&](const std::string& w) { return w.rfind(prefix, 0) == 0; }),
              out.end());
    return out;
}

// The records of the document file as it is on disk.
inline std::vector<CListDataItem> ReadBackRecords(const QString& path)
{
    ListViewItems back;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    CArchive ar(&f, CArchive::load);
    EXPECT_EQ(back.Serialize(ar), ListSerializeResult::ok);
    return back.m_arrListData;
}

} // namespace zorv::test
