#pragma once
// The road of the channel-1 procedures and recording windows on the simulated
// instrument behind the real reading thread and the lockstep clock: a
// calibrated channel 1, an open document, the commands the device received in
// words, the records read back from the file, and the dialogs the steps open.
#include "channels/waitdlg.h"
#include "instrument/measurementengine.h"
#include "records/archive.h"
#include "records/listviewitems.h"
#include "records/registry.h"
#include "records/settingsstore.h"
#include "records/zorvdoc.h"
#include "tests/channels/channelwindowtestsupport.h"
#include "tests/support/siminstrument.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zorv::test {

// The visible dialog of the type, or null.
template <class T>
T* VisibleDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

class ProcedureRoad : public ::testing::Test {
protected:
    static constexpr int kChannel = 0;
    static constexpr int kWater = 52000;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Registry::SetBaseFolder(dir.filePath(QStringLiteral("registry")));
        ASSERT_TRUE(doc.OpenFile(dir.filePath(QStringLiteral("road.qzv"))));
        path = sim.PlugOneChannel(kChannel);
        sim.SetModel(path, 240);
        sim.SetSerialNumber(path, 1047);
        sim.SetTemperatureModel(path, 33.0, 37, 20.0);
        SetLight({{0, 30000, 30}, {200, 30000, 30}});
        settings.SaveWaterCalibration(kChannel, kWater);
        ASSERT_TRUE(settings.LoadWaterCalibration(kChannel));
        StartReading(*e, path, kChannel);
        // Until the reading thread has opened the device and heard from it,
        // what a step sends would not reach the instrument.
        for (int i = 0; i < 400 && e->GetModel(kChannel) != 240; ++i)
            Step(250);
        ASSERT_EQ(e->GetModel(kChannel), 240);
    }
    void TearDown() override
    {
        e->StopAllReadingThreads();
        Registry::SetBaseFolder(QString());
    }

    // The light from the stirrer-on command on.
    void SetLight(std::vector<SimInstrument::LightPoint> points)
    {
        SimInstrument::LightProfile light;
        light.waterLevel = kWater;
        light.points = std::move(points);
        sim.SetLightProfile(path, 0, light);
    }
    void Step(int ms) { clock.Step(ms, [this] { return e->GetReadingThreadCount(); }); }
    std::vector<std::string> Commands() { return CommandWords(sim.Written(path)); }
    // The commands after the first n.
    std::vector<std::string> CommandsSince(size_t n)
    {
        const std::vector<std::string> all = Commands();
        return std::vector<std::string>(all.begin() + long(std::min(n, all.size())), all.end());
    }

    // The document's records as the file holds them.
    std::vector<CListDataItem> ReadBack() { return ReadBackRecords(doc.GetPathName()); }

    static void Click(QMessageBox* box, QMessageBox::StandardButton button)
    {
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->button(button), nullptr);
        box->button(button)->click();
    }

    QTemporaryDir dir;
    LockstepClock clock;
    SimInstrument sim;
    RecordingPrompt prompt;
    std::unique_ptr<CMeasurementEngine> e = std::make_unique<CMeasurementEngine>();
    CSettingsStore settings;
    CZorvDoc doc;
    QString path;
};

} // namespace zorv::test
