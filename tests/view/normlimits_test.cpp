// The norm-limit dialogs: the entry shown for a dose, Save through the
// settings store, Add with its refusal of values the store cannot read back,
// Del, the band colour, and the preview.
#include "records/settingsstore.h"
#include "res/texts.h"
#include "tests/view/viewtestsupport.h"
#include "view/addlimitsdlg.h"
#include "view/normlimitsdlg.h"
#include "view/signalwnd.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

#include <limits>

namespace zorv::test {
namespace {

// Entry builds a NormLimit whose low light count is half the high one, with radius bounds 1.5 to
// 4.5 and a 240-second norm time; Entry(5, 30), for example, holds low 15 and high 30, which the
// dialog shows as "15.00" and "30.00".
NormLimit Entry(double dose, double hiLight, int bShowLight = 1)
{
    NormLimit n;
    n.dose = dose;
    n.lowMeanRds = 1.5;
    n.hiMeanRds = 4.5;
    n.lowLightCnt = hiLight / 2;
    n.hiLightCnt = hiLight;
    n.bShowLightCnt = bShowLight;
    n.bShowMeanRds = 1;
    n.secNormValueTime = 240;
    return n;
}

// The fields that the store keeps, as one comparable tuple; it reads the
// numbers back in single precision.
auto Fields(const NormLimit& n)
{
    // Casting the numbers to float lets a value such as 2.5 compare equal after the store's
    // single-precision round trip, while the flags and the norm time are compared as they are.
    return std::make_tuple(float(n.dose), float(n.lowMeanRds), float(n.hiMeanRds), float(n.lowLightCnt),
                           float(n.hiLightCnt), n.bShowLightCnt,
                           n.bShowMeanRds, n.bShowLightCntMax, n.bShowMeanRdsMax, n.bShowNormValue,
                           n.secNormValueTime);
}

// What a program start would read from the store.
struct Stored {
    // Each Stored object reads the store afresh, so one built after a step shows what that step
    // persisted, not what the view holds in memory.
    Stored() { g_settings.LoadNormLimits(list, bShow, colour); }
    std::vector<NormLimit> list;
    int bShow = 0;
    uint32_t colour = 0;
};

// The ASSERT_EQ on the sizes returns from this helper only, so a length mismatch skips the element
// comparison but the calling test goes on; the streamed index k names the entry that differs.
void ExpectSameLists(const std::vector<NormLimit>& a, const std::vector<NormLimit>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k)
        EXPECT_EQ(Fields(a[k]), Fields(b[k])) << k;
}

class NormLimitsTest : public ::testing::Test {
protected:
    CZorvView& View() { return *h.m_view; }
    // Selecting by text goes through the combo's current item, and that change is what makes the
    // dialog refresh m_fDose and the edits.
    void Select(CNormLimitsDlg& dlg, const QString& text) { dlg.DoseList()->setCurrentText(text); }

    ViewHost h;
    ModalScript script;
};

TEST(NormValueTest, OnlyValuesTheStoreReadsBack)
{
    struct Case {
        double v;
        bool bStorable;
    };
    // 3e38 still fits in a float and 1e39 does not, so only the first can be read back; negative
    // zero is refused along with the negatives, as are NaN and infinity.
    const Case cases[] = {{0, true},     {2.5, true},   {1e-9, true}, {3e38, true},
                          {-2, false},   {-0.0, false}, {1e39, false},
                          {std::numeric_limits<double>::quiet_NaN(), false},
                          {std::numeric_limits<double>::infinity(), false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsStorableNormValue(c.v), c.bStorable) << c.v;
}

TEST_F(NormLimitsTest, ADoseShowsItsOwnEntryNotOneThatContainsItsText)
{
    // The 15 entry is listed first, so the first item is "15.00", and choosing "5.00" must reach
    // the 5 entry even though "15.00" contains that text.
    View().m_arrNormLimits = {Entry(15, 60), Entry(5, 30)};
    CNormLimitsDlg dlg(&View());
    ASSERT_EQ(dlg.DoseList()->count(), 2);
    EXPECT_EQ(dlg.DoseList()->itemText(0), QString("15.00"));
    EXPECT_EQ(dlg.Edit(CNormLimitsDlg::IDC_HI_LIGHT)->text(), QString("60.00"));
    Select(dlg, "5.00");
    EXPECT_EQ(dlg.m_fDose, 5.0f);
    EXPECT_EQ(dlg.Edit(CNormLimitsDlg::IDC_HI_LIGHT)->text(), QString("30.00"));
    EXPECT_EQ(dlg.Edit(CNormLimitsDlg::IDC_LOW_LIGHT)->text(), QString("15.00"));
    EXPECT_EQ(dlg.Edit(CNormLimitsDlg::IDC_NORM_TIME)->text(), QString("240"));
    Select(dlg, "15.00");
    EXPECT_EQ(dlg.m_fDose, 15.0f);
    EXPECT_EQ(dlg.Edit(CNormLimitsDlg::IDC_HI_LIGHT)->text(), QString("60.00"));
}

TEST_F(NormLimitsTest, SaveStoresTheShownFieldsAndTheWholeList)
{
    // The first start stored the four default entries; the band is off until
    // the next start.
    ASSERT_EQ(View().m_arrNormLimits.size(), 4u);
    EXPECT_EQ(View().m_bShowNormLimits, 0);
    EXPECT_EQ(Stored().bShow, 1);

    CNormLimitsDlg dlg(&View());
    Select(dlg, "1.00");
    dlg.Edit(CNormLimitsDlg::IDC_HI_LIGHT)->clear();       // no number: 0
    // A comma is read as the decimal point, so "7,5" becomes 7.5.
    dlg.Edit(CNormLimitsDlg::IDC_LOW_LIGHT)->setText("7,5");
    dlg.Edit(CNormLimitsDlg::IDC_HI_RADIUS)->setText("-3"); // no sign is read: 0
    // The norm time keeps only the whole seconds: "12.7" becomes 12.
    dlg.Edit(CNormLimitsDlg::IDC_NORM_TIME)->setText("12.7");
    dlg.Check(CNormLimitsDlg::IDC_SHOW_LIGHT_MAX)->setChecked(true);
    dlg.Check(CNormLimitsDlg::IDC_SHOW_NORM_LIMITS)->setChecked(true);
    dlg.OnSave();
    // Of the four default entries, index 2 is the one that "1.00" shows, so the edits must land
    // there.
    const NormLimit& e = View().m_arrNormLimits[2];
    EXPECT_EQ(e.hiLightCnt, 0);
    EXPECT_EQ(e.lowLightCnt, 7.5);
    EXPECT_EQ(e.hiMeanRds, 0);
    EXPECT_EQ(e.secNormValueTime, 12);
    EXPECT_EQ(e.bShowLightCntMax, 1);
    EXPECT_EQ(View().m_bShowNormLimits, 1);

    const Stored s;
    ExpectSameLists(s.list, View().m_arrNormLimits);
    EXPECT_EQ(s.bShow, 1);
    // Save writes the colour along with the list, though this test never changes it.
    EXPECT_EQ(s.colour, 0xD3D3D3u);
}

TEST_F(NormLimitsTest, AddRefusesWhatTheStoreCannotReadBackAndStoresOnlyOnSave)
{
    // The copy lets the test show later that Add alone leaves the store's list untouched.
    const std::vector<NormLimit> before = View().m_arrNormLimits;
    CNormLimitsDlg dlg(&View());
    // The script runs while the Add dialog is open; PressOk returns Rejected for as long as a
    // field is refused, and each refusal raises a prompt.
    script.Then([this](QDialog& d) {
        auto& add = dynamic_cast<CAddLimitsDlg&>(d);
        auto field = [&](int nID, const char* text) { add.findChild<QLineEdit*>(QString::number(nID))->setText(text); };
        field(CAddLimitsDlg::IDC_DOSE, "2.5");
        field(CAddLimitsDlg::IDC_LOW_LIGHT, "20");
        field(CAddLimitsDlg::IDC_HI_LIGHT, "-2"); // would be stored as "-2.000000", which no start reads
        EXPECT_EQ(PressOk(d), int(QDialog::Rejected));
        field(CAddLimitsDlg::IDC_HI_LIGHT, "abc");
        EXPECT_EQ(PressOk(d), int(QDialog::Rejected));
        field(CAddLimitsDlg::IDC_HI_LIGHT, "40");
        field(CAddLimitsDlg::IDC_NORM_TIME, "-5");
        EXPECT_EQ(PressOk(d), int(QDialog::Rejected));
        field(CAddLimitsDlg::IDC_NORM_TIME, "180");
        add.findChild<QCheckBox*>(QString::number(CAddLimitsDlg::IDC_SHOW_LIGHT))->setChecked(true);
        // 22230 follows each number that cannot be stored (high light -2, norm time -5), and 22229
        // follows the text that is no number ("abc").
        EXPECT_EQ(h.m_box.m_prompt.ShownIds(), (std::vector<int>{22230, 22229, 22230}));
        return PressOk(d);
    });
    dlg.OnAdd();
    ASSERT_EQ(View().m_arrNormLimits.size(), before.size() + 1);
    const NormLimit& added = View().m_arrNormLimits.back();
    // The expected entry is a default NormLimit with only the five entered fields set, so every
    // other field of the added entry must keep its default.
    EXPECT_EQ(Fields(added), Fields([] {
                  NormLimit n;
                  n.dose = 2.5;
                  n.lowLightCnt = 20;
                  n.hiLightCnt = 40;
                  n.bShowLightCnt = 1;
                  n.secNormValueTime = 180;
                  return n;
              }()));
    EXPECT_EQ(dlg.DoseList()->count(), 5);
    EXPECT_EQ(dlg.DoseList()->currentIndex(), 0);

    // The curve window draws with it at once; the store still has the old list.
    CNormBand band;
    const float dose = 2.5f;
    const GraphState state = View().MakeGraphState();
    // SetFromDose takes the dose and the graph state by pointer and picks the matching entry from
    // the view's list, which already holds the added 2.5 entry.
    band.SetFromDose(&dose, &state);
    EXPECT_EQ(band.hiLightCnt, 40);
    EXPECT_EQ(band.bShowLightCnt, 1);
    ExpectSameLists(Stored().list, before);

    // Only Save writes the list to the store.
    dlg.OnSave();
    ExpectSameLists(Stored().list, View().m_arrNormLimits);
    EXPECT_EQ(Stored().list.size(), 5u);
}

TEST_F(NormLimitsTest, DelAsksAndTheStoreForgetsTheEntryOnSave)
{
    View().m_arrNormLimits = {Entry(15, 60), Entry(5, 30), Entry(1, 10)};
    CNormLimitsDlg dlg(&View());
    // The first Save puts the three entries in the store, so the later checks can show that Del
    // alone leaves it unchanged.
    dlg.OnSave();
    Select(dlg, "5.00");
    // With Cancel as the answer, the first Del only asks and removes nothing.
    h.m_box.m_prompt.Answer(IDCANCEL);
    dlg.OnDel();
    EXPECT_EQ(View().m_arrNormLimits.size(), 3u);
    EXPECT_EQ(h.m_box.m_prompt.Shown()[0].nTextId, 32932);
    EXPECT_EQ(h.m_box.m_prompt.Shown()[0].type, unsigned(MB_OKCANCEL | MB_ICONQUESTION));

    dlg.OnDel(); // OK
    ASSERT_EQ(View().m_arrNormLimits.size(), 2u);
    // Removing the 5 entry at index 1 moves the 1 entry up into its place.
    EXPECT_EQ(View().m_arrNormLimits[1].dose, 1);
    EXPECT_EQ(dlg.DoseList()->count(), 2);
    EXPECT_EQ(Stored().list.size(), 3u);
    dlg.OnSave();
    ExpectSameLists(Stored().list, View().m_arrNormLimits);

    // An empty list: Del and Save do nothing.
    View().m_arrNormLimits.clear();
    // OnInitDialog reloads the dialog from the now empty list; Del and Save then leave the store's
    // two entries as they are.
    dlg.OnInitDialog();
    dlg.OnDel();
    dlg.OnSave();
    EXPECT_EQ(Stored().list.size(), 2u);
}

TEST_F(NormLimitsTest, TheBandColourComesFromTheColourDialog)
{
    View().m_crNormLimits = 0x00FF00;
    CNormLimitsDlg dlg(&View());
    script.Then([](QDialog& d) {
        auto& colours = dynamic_cast<QColorDialog&>(d);
        EXPECT_EQ(colours.currentColor(), QColor(0xD3, 0xD3, 0xD3)); // whatever the band had
        colours.setCurrentColor(QColor(255, 0, 0));
        return int(QDialog::Accepted);
    });
    dlg.OnNormColor();
    // The value keeps red in the low byte, so QColor(255, 0, 0) is stored as 0x0000FF, just as
    // 0x00FFFF below stands for yellow.
    EXPECT_EQ(View().m_crNormLimits, 0x0000FFu);
    EXPECT_EQ(dlg.m_crBand, 0x0000FFu);
    dlg.OnNormColor(); // cancelled: kept
    EXPECT_EQ(View().m_crNormLimits, 0x0000FFu);
    // The store keeps the old colour until Save.
    EXPECT_EQ(Stored().colour, 0xD3D3D3u);
    dlg.OnSave();
    EXPECT_EQ(Stored().colour, 0x0000FFu);
}

TEST_F(NormLimitsTest, ThePreviewShowsTheShownEntrysBandsAsTheCurveWindowDraws)
{
    View().m_arrNormLimits = {Entry(5, 70)};
    View().m_bShowNormLimits = 1;
    View().m_crNormLimits = 0x00FFFF; // yellow, found nowhere else
    CNormLimitsDlg dlg(&View());
    // Each call draws the preview into a fresh 320 by 320 image and counts its pixels that are
    // exactly yellow, which only the band draws.
    auto yellow = [&] {
        QImage image(320, 320, QImage::Format_RGB32);
        QPainter p(&image);
        dlg.DrawPreview(p, image.width(), image.height());
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == qRgb(255, 255, 0);
        return n;
    };
    const int both = yellow();
    EXPECT_GT(both, 0);
    View().m_arrNormLimits[0].bShowLightCnt = 0;
    const int radiusOnly = yellow();
    EXPECT_GT(radiusOnly, 0);
    // With the light band off, only the radius band is drawn, so some yellow remains, but less of
    // it.
    EXPECT_LT(radiusOnly, both);
    View().m_bUncalibrated = 1; // raw units: no band
    EXPECT_EQ(yellow(), 0);
    View().m_bUncalibrated = 0;
    // With the show flag off, no band is drawn at all.
    View().m_bShowNormLimits = 0;
    EXPECT_EQ(yellow(), 0);
}

// This test asserts nothing; it saves pictures of both dialogs in each language, and of the norm
// dialog with and without an imported list.
TEST_F(NormLimitsTest, PicturesForReview)
{
    View().m_bShowNormLimits = 1;
    for (bool bRussian : {false, true}) {
        SetTextLanguageRussian(bRussian);
        for (int bImported : {0, 1}) {
            View().m_bImported = bImported;
            CNormLimitsDlg dlg(&View());
            Select(dlg, "1.00");
            dlg.adjustSize();
            SaveForReview(dlg.grab().toImage(),
                          QString("norm_%1%2").arg(bRussian ? "ru" : "en", bImported ? "_imported" : ""));
        }
        CAddLimitsDlg add;
        add.DoDataExchange(true);
        add.adjustSize();
        SaveForReview(add.grab().toImage(), QString("addlimits_%1").arg(bRussian ? "ru" : "en"));
    }
    // Restoring English and the imported flag keeps later tests from inheriting these settings.
    SetTextLanguageRussian(false);
    View().m_bImported = 0;
}

} // namespace
} // namespace zorv::test
