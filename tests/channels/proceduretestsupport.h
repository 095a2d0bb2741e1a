#pragma once
// Helpers of the procedure tests: result records of a given day, the block
// as its bytes, and offscreen pictures of a dialog in both languages.
#include "instrument/measurementengine.h"
#include "records/listdataitem.h"
#include "records/registry.h"
#include "records/settingsstore.h"
#include "res/texts.h"

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zorv::test {

// A record of the type with nPoints points (curves flat at 1000, radius 1),
// recorded at the given time.
inline CListDataItem MakeResultRecord(int nType, const QString& comment, RecordTime time, int nPoints = 8)
{
    CListDataItem r;
    r.m_nType = nType;
    r.m_strName = QStringLiteral("=result");
    r.m_strComment = comment;
    r.m_nFrequency = 4;
    r.ClearParams();
    r.m_timeRecord = time;
    r.SetCurves(
        0, [](int, int) { return 1000.0; }, 1000.0, 1000.0, [](int, int) { return 1000.0; }, 1000.0, 1000.0,
        [](int, int) { return 1.0; }, 1.0, 1.0, nPoints);
    return r;
}

// A settings store on a profile of its own and an engine whose instrument
// reports nBase x nMultiplier as its default counter coefficient.
class CounterCoefFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Registry::SetBaseFolder(m_dir.path());
    }
    void TearDown() override { Registry::SetBaseFolder(QString()); }

    void SetDefaultCoef(int nBase, int nMultiplier)
    {
        m_engine->m_status[0][5] = uint8_t(nBase & 0xFF);
        m_engine->m_status[0][6] = uint8_t(nBase >> 8);
        m_engine->m_status[0][28] = uint8_t(nMultiplier);
    }
    int Stored() { return m_store.GetDeviceProfileInt(profile::CounterCoef, 0); }

    QTemporaryDir m_dir;
    CSettingsStore m_store;
    std::unique_ptr<CMeasurementEngine> m_engine = std::make_unique<CMeasurementEngine>();
};

inline QByteArray BlockBytes(const CListDataItem& r)
{
    return QByteArray(reinterpret_cast<const char*>(r.m_pParams), PARAM_WORDS * 4);
}

// Makes the widget in each language, shows it and hands it to check; with
// ZORV_PICTURES set to a folder, saves its picture there as <name>_en.png and
// <name>_ru.png.
inline void RenderBothLanguages(const QString& name, const std::function<QWidget*()>& make,
                                const std::function<void(QWidget* w, bool bRussian)>& check)
{
    const bool before = IsTextLanguageRussian();
    const QString folder = qEnvironmentVariable("ZORV_PICTURES");
    for (bool russian : {false, true}) {
        SetTextLanguageRussian(russian);
        std::unique_ptr<QWidget> w(make());
        w->show();
        check(w.get(), russian);
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            w->grab().toImage().save(QDir(folder).filePath(QStringLiteral("%1_%2.png").arg(name, russian ? "ru" : "en")));
        }
        w->hide();
    }
    SetTextLanguageRussian(before);
}

// Every column of the list is in view: no horizontal scrolling.
inline void ExpectColumnsInView(QWidget* pDialog, int nListId)
{
    auto* list = pDialog->findChild<QTableWidget*>(QString::number(nListId));
    ASSERT_NE(list, nullptr);
    int total = 0;
    for (int c = 0; c < list->columnCount(); ++c)
        total += list->columnWidth(c);
    EXPECT_GE(list->viewport()->width(), total) << pDialog->windowTitle().toStdString();
}

} // namespace zorv::test
