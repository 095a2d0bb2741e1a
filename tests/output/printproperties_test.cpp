// The page settings in the profile and the print-properties dialog that edits them.
#include "output/printpropertiesdlg.h"
#include "output/printsettings.h"
#include "records/registry.h"
#include "records/settingsstore.h"
#include "res/texts.h"
#include "tests/support/testprompt.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

namespace zorv {
namespace {

using namespace printkey;

// Every stored key with the member it holds and its default.
struct KeyCase {
    // key is the stored name, get reads the matching member, and def is the value a fresh profile
    // should give.
    const char* key;
    std::function<QVariant(const PrintSettings&)> get;
    QVariant def;
};

const std::vector<KeyCase>& Keys()
{
    // The 17 entries match the count a full save writes under the instrument's section.
    static const std::vector<KeyCase> keys = {
        {kLeftMargin, [](const PrintSettings& s) { return QVariant(s.m_nLeftMargin); }, 10},
        {kRightMargin, [](const PrintSettings& s) { return QVariant(s.m_nRightMargin); }, 10},
        {kTopMargin, [](const PrintSettings& s) { return QVariant(s.m_nTopMargin); }, 10},
        {kBottomMargin, [](const PrintSettings& s) { return QVariant(s.m_nBottomMargin); }, 10},
        {kPictureHeight, [](const PrintSettings& s) { return QVariant(s.m_nPictureHeight); }, 70},
        {kColorMode, [](const PrintSettings& s) { return QVariant(s.m_nColorMode); }, 0},
        {kGraphMode, [](const PrintSettings& s) { return QVariant(s.m_nGraphMode); }, 0},
        {kThickness, [](const PrintSettings& s) { return QVariant(s.m_nThickness); }, 0},
        {kSubtitle, [](const PrintSettings& s) { return QVariant(s.m_strSubtitle); }, "&N &C"},
        {kHeader, [](const PrintSettings& s) { return QVariant(s.m_strHeader); }, "&P"},
        {kOneAtATime, [](const PrintSettings& s) { return QVariant(s.m_bOneAtATime); }, 0},
        {kPrintOnlyText, [](const PrintSettings& s) { return QVariant(s.m_bPrintOnlyText); }, 0},
        {kFontHeight, [](const PrintSettings& s) { return QVariant(s.m_nFontHeight); }, 10},
        {kFontWeight, [](const PrintSettings& s) { return QVariant(s.m_nFontWeight); }, 400},
        {kFontItalic, [](const PrintSettings& s) { return QVariant(s.m_bFontItalic); }, 0},
        {kFontCharset, [](const PrintSettings& s) { return QVariant(s.m_nFontCharset); }, 204},
        {kFontName, [](const PrintSettings& s) { return QVariant(s.m_strFontName); }, "Arial"},
    };
    return keys;
}

// These five are the font keys. They are the 17 − 5 = 12 keys missing when no font was chosen on
// Ok.
const char* const kFontKeys[] = {kFontHeight, kFontWeight, kFontItalic, kFontCharset, kFontName};

// Each test gets its own temporary folder as the registry base. TearDown clears the base so no
// test reads another's values.
class PrintPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Registry::SetBaseFolder(m_dir.path());
    }
    void TearDown() override { Registry::SetBaseFolder(QString()); }

    QStringList Stored(const QString& section) const { return Registry().Keys(section); }
    // Values that aren't strings, bools included, are written as integers, which is how Load is
    // expected to read them.
    void Store(const QString& section, const char* key, const QVariant& v)
    {
        if (v.typeId() == QMetaType::QString)
            Registry().WriteString(section, key, v.toString());
        else
            Registry().WriteInt(section, key, v.toInt());
    }

    QTemporaryDir m_dir;
    CSettingsStore m_store;
    test::RecordingPrompt m_prompt;
};

// A dialog whose font dialog answers with a given font, or is cancelled.
class TestDlg : public CPrintPropertiesDlg {
public:
    using CPrintPropertiesDlg::CPrintPropertiesDlg;
    // m_bChoose decides whether the font dialog accepts. m_chosen is what it then returns, and
    // m_offered keeps the font handed in, so a test can check what the dialog started from.
    bool m_bChoose = false;
    QFont m_chosen;
    QFont m_offered;
    template <class T>
    T* Control(int id) { return findChild<T*>(QString::number(id)); }
    QLineEdit* Edit(int id) { return Control<QLineEdit>(id); }
    void Ok() { QTest::mouseClick(findChild<QPushButton*>("IDOK"), Qt::LeftButton); }
    void Cancel() { QTest::mouseClick(findChild<QPushButton*>("IDCANCEL"), Qt::LeftButton); }

protected:
    // font is overwritten only when the choice is accepted, so on Cancel the dialog keeps its own
    // font.
    bool ChooseFont(QFont& font) override
    {
        m_offered = font;
        if (m_bChoose)
            font = m_chosen;
        return m_bChoose;
    }
};

TEST_F(PrintPropertiesTest, FreshProfileGivesTheDefaults)
{
    PrintSettings s;
    s.m_nLeftMargin = 55;
    s.m_strFontName = "Courier";
    // Load must overwrite members that already hold values (55, "Courier"), not merge with them.
    s.Load(m_store);
    for (const KeyCase& k : Keys())
        EXPECT_EQ(k.get(s), k.def) << k.key;
    EXPECT_EQ(s.FontDescription(), QStringLiteral("Arial, 10 пт"));
    EXPECT_EQ(s, PrintSettings());
}

TEST_F(PrintPropertiesTest, SaveWritesEveryKeyByItsStoredNameUnderTheInstrumentSection)
{
    PrintSettings s;
    s.m_nLeftMargin = 1, s.m_nRightMargin = 2, s.m_nTopMargin = 3, s.m_nBottomMargin = 4;
    s.m_nPictureHeight = 500, s.m_nColorMode = 1, s.m_nGraphMode = 2, s.m_nThickness = 100;
    s.m_strSubtitle = "&D &M", s.m_strHeader = "&F &P", s.m_bOneAtATime = 1, s.m_bPrintOnlyText = 1;
    s.m_nFontHeight = 12, s.m_nFontWeight = 700, s.m_bFontItalic = 1, s.m_nFontCharset = 0;
    s.m_strFontName = "DejaVu Sans";

    m_store.SetDeviceSerial(1047);
    // With false, nothing lands in "Print" and no font key lands under the serial's section.
    ASSERT_TRUE(s.Save(m_store, false));
    EXPECT_TRUE(Stored("Print").isEmpty());
    for (const char* key : kFontKeys)
        EXPECT_FALSE(Registry().HasValue("Print_ZVQ1047", key)) << key;
    // With true, all 17 keys go under "Print_ZVQ" followed by the serial, 1047 here.
    ASSERT_TRUE(s.Save(m_store, true));
    EXPECT_EQ(Stored("Print_ZVQ1047").size(), 17);

    for (const KeyCase& k : Keys()) {
        ASSERT_TRUE(Registry().HasValue("Print_ZVQ1047", k.key)) << k.key;
        const QVariant v = k.get(s);
        if (v.typeId() == QMetaType::QString)
            EXPECT_EQ(Registry().GetString("Print_ZVQ1047", k.key), v.toString()) << k.key;
        else
            EXPECT_EQ(Registry().GetInt("Print_ZVQ1047", k.key, -12345), v.toInt()) << k.key;
    }
    PrintSettings back;
    back.Load(m_store);
    EXPECT_EQ(back, s);
}

TEST_F(PrintPropertiesTest, ReloadAfterTheSerialTakesTheInstrumentsKeysAndKeepsTheRest)
{
    Store("Print", kTopMargin, 25);
    Store("Print", kHeader, "Lab &P");
    Store("Print", kFontName, "Courier");
    PrintSettings s;
    // Before the serial is set, Load reads the plain "Print" section.
    s.Load(m_store); // at start, before the instrument is known
    EXPECT_EQ(s.m_nTopMargin, 25);

    Store("Print_ZVQ7", kTopMargin, 40);
    Store("Print_ZVQ7", kPictureHeight, 90);
    Store("Print_ZVQ7", kFontHeight, 14);
    m_store.SetDeviceSerial(7);
    // Reload takes the keys present in "Print_ZVQ7" and leaves the members of missing keys as they
    // were, which is why the header and font name survive.
    s.Reload(m_store);
    EXPECT_EQ(s.m_nTopMargin, 40);
    EXPECT_EQ(s.m_nPictureHeight, 90);
    EXPECT_EQ(s.m_nFontHeight, 14);
    EXPECT_EQ(s.m_strHeader, "Lab &P");    // absent there: kept
    EXPECT_EQ(s.m_strFontName, "Courier"); // kept
    // Neither section holds the left margin, so it keeps the default of 10.
    EXPECT_EQ(s.m_nLeftMargin, 10);

    // The dialog's reload does the same for the settings it prints with.
    m_store.SetDeviceSerial(0);
    CPrintPropertiesDlg dlg(nullptr, &m_store);
    // With serial 0 the dialog reads "Print_ZVQ0", which doesn't hold the top margin stored only
    // under "Print", so the default 10 shows.
    EXPECT_EQ(dlg.Settings().m_nTopMargin, 10); // "Print_ZVQ0" is empty
    m_store.SetDeviceSerial(7);
    dlg.ReloadSettings();
    EXPECT_EQ(dlg.Settings().m_nTopMargin, 40);
    EXPECT_EQ(dlg.Settings().m_nPictureHeight, 90);
}

TEST_F(PrintPropertiesTest, StoredValuesOutOfRangeAreClamped)
{
    const struct {
        const char* key;
        int stored;
        int loaded;
        int PrintSettings::*member;
    } cases[] = {
        {kLeftMargin, 150, 100, &PrintSettings::m_nLeftMargin},
        {kBottomMargin, -5, 0, &PrintSettings::m_nBottomMargin},
        {kPictureHeight, 0, 1, &PrintSettings::m_nPictureHeight},
        {kPictureHeight, -70, 1, &PrintSettings::m_nPictureHeight},
        {kPictureHeight, 5000, 1000, &PrintSettings::m_nPictureHeight},
        {kPictureHeight, 1000, 1000, &PrintSettings::m_nPictureHeight},
        {kThickness, 250, 100, &PrintSettings::m_nThickness},
        {kColorMode, 3, 1, &PrintSettings::m_nColorMode},
        {kGraphMode, -1, 0, &PrintSettings::m_nGraphMode},
        {kGraphMode, 9, 2, &PrintSettings::m_nGraphMode},
        {kOneAtATime, 5, 1, &PrintSettings::m_bOneAtATime},
        {kFontHeight, 0, 1, &PrintSettings::m_nFontHeight},
        {kFontCharset, 77, 77, &PrintSettings::m_nFontCharset}, // kept as stored
    };
    for (const auto& c : cases) {
        Store("Print", c.key, c.stored);
        PrintSettings s;
        s.Load(m_store);
        // Each case is checked through both Load and Reload, so both must clamp the same way.
        EXPECT_EQ(s.*c.member, c.loaded) << c.key << " " << c.stored;
        PrintSettings r;
        r.Reload(m_store);
        EXPECT_EQ(r.*c.member, c.loaded) << c.key << " " << c.stored;
        // The value is deleted after each case so it can't reach the next one, which may use a
        // different key.
        Registry().DeleteValue("Print", c.key);
    }
}

TEST_F(PrintPropertiesTest, OkWritesTheFontOnlyWhenChosen)
{
    {
        TestDlg dlg(nullptr, &m_store);
        dlg.open();
        EXPECT_EQ(dlg.Edit(CPrintPropertiesDlg::IDC_FONT_TEXT)->text(), QStringLiteral("Arial, 10 пт"));
        dlg.Ok();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // Ok without a font choice writes 12 keys, all but the five font keys.
    EXPECT_EQ(Stored("Print").size(), 12);
    for (const char* key : kFontKeys)
        EXPECT_FALSE(Registry().HasValue("Print", key)) << key;

    TestDlg dlg(nullptr, &m_store);
    dlg.m_bChoose = true;
    dlg.m_chosen = QFont("DejaVu Serif");
    dlg.m_chosen.setPointSizeF(12.5);
    dlg.m_chosen.setWeight(QFont::Bold);
    dlg.m_chosen.setItalic(true);
    dlg.m_chosen.setUnderline(true);
    dlg.open();
    dlg.OnFont();
    // The font offered is the stored one, Arial at 10 points.
    EXPECT_EQ(dlg.m_offered.family(), "Arial");
    EXPECT_EQ(dlg.m_offered.pointSize(), 10);
    EXPECT_TRUE(dlg.m_bFontChanged);
    // A chosen size of 12.5 points is shown and stored as 12. Underline has no key, so only the
    // name, size, weight and italic are written.
    EXPECT_EQ(dlg.Edit(CPrintPropertiesDlg::IDC_FONT_TEXT)->text(), QStringLiteral("DejaVu Serif, 12 пт"));
    dlg.Ok();
    const Registry reg;
    EXPECT_EQ(reg.GetInt("Print", kFontHeight, 0), 12);
    EXPECT_EQ(reg.GetInt("Print", kFontWeight, 0), 700);
    EXPECT_EQ(reg.GetInt("Print", kFontItalic, 0), 1);
    // Bold comes out as weight 700.
    EXPECT_EQ(reg.GetInt("Print", kFontCharset, 0), 204); // kept: the chosen font has none
    EXPECT_EQ(reg.GetString("Print", kFontName), "DejaVu Serif");
    EXPECT_EQ(dlg.Settings().m_nFontHeight, 12);
}

TEST_F(PrintPropertiesTest, CancelKeepsStoredFontAndLayoutAndTheNextOpeningShowsThem)
{
    Store("Print", kFontName, "Courier");
    TestDlg dlg(nullptr, &m_store);
    dlg.m_bChoose = true;
    dlg.m_chosen = QFont("DejaVu Serif", 20);
    dlg.open();
    dlg.OnFont();
    dlg.Edit(CPrintPropertiesDlg::IDC_LEFT)->setText("33");
    dlg.Control<QRadioButton>(CPrintPropertiesDlg::IDC_BOTH)->setChecked(true);
    dlg.Cancel();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // After Cancel, the key the test stored itself is the only one in "Print".
    EXPECT_TRUE(Stored("Print") == QStringList{kFontName});
    EXPECT_EQ(dlg.Settings().m_nLeftMargin, 10);
    EXPECT_EQ(dlg.Settings().m_nGraphMode, 0);
    EXPECT_EQ(dlg.Settings().m_strFontName, "Courier");

    // The font is read again on every opening, with the suffix current then.
    Store("Print_ZVQ3", kFontHeight, 16);
    m_store.SetDeviceSerial(3);
    dlg.open();
    EXPECT_FALSE(dlg.m_bFontChanged);
    // Arial appears here even though "Print" holds Courier. With serial 3 the font comes from
    // "Print_ZVQ3", where only the height is stored, so the name falls back to its default.
    EXPECT_EQ(dlg.Edit(CPrintPropertiesDlg::IDC_FONT_TEXT)->text(), QStringLiteral("Arial, 16 пт"));
    EXPECT_EQ(dlg.Edit(CPrintPropertiesDlg::IDC_LEFT)->text(), "10");
    EXPECT_TRUE(dlg.Control<QRadioButton>(CPrintPropertiesDlg::IDC_LIGHT)->isChecked());
    dlg.Cancel();
}

TEST_F(PrintPropertiesTest, NumberFieldsOutsideTheirRangesAreRefusedAndNothingIsWritten)
{
    const struct {
        int id;
        const char* entry;
        // 21500 is for text that isn't an integer ("abc", empty, "2.5"). 21501 is for an integer
        // out of range.
        int message; // 0: accepted
    } cases[] = {
        {CPrintPropertiesDlg::IDC_LEFT, "101", 21501}, {CPrintPropertiesDlg::IDC_LEFT, "-1", 21501},
        {CPrintPropertiesDlg::IDC_TOP, "abc", 21500},  {CPrintPropertiesDlg::IDC_BOTTOM, "", 21500},
        {CPrintPropertiesDlg::IDC_RIGHT, "2.5", 21500}, {CPrintPropertiesDlg::IDC_PICTURE_HEIGHT, "0", 21501},
        {CPrintPropertiesDlg::IDC_PICTURE_HEIGHT, "1001", 21501}, {CPrintPropertiesDlg::IDC_LEFT, "0", 0},
        {CPrintPropertiesDlg::IDC_RIGHT, "100", 0},   {CPrintPropertiesDlg::IDC_PICTURE_HEIGHT, "1", 0},
        {CPrintPropertiesDlg::IDC_PICTURE_HEIGHT, " 1000 ", 0},
    };
    for (const auto& c : cases) {
        // The section is cleared on each pass, so an accepted case's keys can't hide whether a
        // refused one wrote anything.
        Registry().DeleteSection("Print");
        m_prompt.Clear();
        TestDlg dlg(nullptr, &m_store);
        dlg.open();
        dlg.Edit(CPrintPropertiesDlg::IDC_HEADER)->setText("changed");
        dlg.Edit(c.id)->setText(c.entry);
        dlg.Ok();
        if (c.message) {
            ASSERT_EQ(m_prompt.ShownIds(), std::vector<int>{c.message}) << c.id << " " << c.entry;
            // A refused entry keeps the dialog open and leaves even the valid header change
            // unwritten.
            EXPECT_TRUE(dlg.isVisible()) << c.entry;
            EXPECT_TRUE(Stored("Print").isEmpty()) << c.entry;
            EXPECT_EQ(dlg.Settings().m_strHeader, "&P");
            dlg.Cancel();
        } else {
            EXPECT_TRUE(m_prompt.Shown().empty()) << c.entry;
            EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.entry;
            EXPECT_EQ(Registry().GetString("Print", kHeader), "changed");
        }
    }
    // The last case is accepted and the prompt was cleared at the start of that pass, so nothing
    // is left recorded.
    EXPECT_EQ(m_prompt.Shown().size(), 0u);
    TestDlg dlg(nullptr, &m_store);
    dlg.open();
    dlg.Edit(CPrintPropertiesDlg::IDC_PICTURE_HEIGHT)->setText("1001");
    dlg.Ok();
    ASSERT_EQ(m_prompt.Shown().size(), 1u);
    // In English, message 21501 names the picture height's range, 1 to 1000.
    EXPECT_EQ(m_prompt.Shown()[0].text, "Please enter an integer between 1 and 1000.");
    dlg.Cancel();
}

TEST_F(PrintPropertiesTest, OkTakesEveryControl)
{
    TestDlg dlg(nullptr, &m_store);
    dlg.open();
    const std::pair<int, const char*> edits[] = {
        {CPrintPropertiesDlg::IDC_LEFT, "11"}, {CPrintPropertiesDlg::IDC_RIGHT, "12"},
        {CPrintPropertiesDlg::IDC_TOP, "13"},  {CPrintPropertiesDlg::IDC_BOTTOM, "14"},
        {CPrintPropertiesDlg::IDC_PICTURE_HEIGHT, "80"}, {CPrintPropertiesDlg::IDC_HEADER, "&F"},
        {CPrintPropertiesDlg::IDC_SUBTITLE, "&N"},
    };
    for (const auto& [id, text] : edits)
        dlg.Edit(id)->setText(text);
    dlg.Control<QRadioButton>(CPrintPropertiesDlg::IDC_COLORED)->setChecked(true);
    dlg.Control<QRadioButton>(CPrintPropertiesDlg::IDC_RADIUS)->setChecked(true);
    // The slider value is stored as it is in m_nThickness.
    dlg.Control<QSlider>(CPrintPropertiesDlg::IDC_THICKNESS)->setValue(60);
    dlg.Control<QCheckBox>(CPrintPropertiesDlg::IDC_ONE_AT_A_TIME)->setChecked(true);
    dlg.Control<QCheckBox>(CPrintPropertiesDlg::IDC_ONLY_TEXT)->setChecked(true);
    dlg.Ok();

    PrintSettings expected;
    expected.m_nLeftMargin = 11, expected.m_nRightMargin = 12, expected.m_nTopMargin = 13;
    expected.m_nBottomMargin = 14, expected.m_nPictureHeight = 80, expected.m_strHeader = "&F";
    expected.m_strSubtitle = "&N", expected.m_nColorMode = 1, expected.m_nGraphMode = 1;
    expected.m_nThickness = 60, expected.m_bOneAtATime = 1, expected.m_bPrintOnlyText = 1;
    EXPECT_EQ(dlg.Settings(), expected);
    PrintSettings stored;
    stored.Load(m_store);
    EXPECT_EQ(stored, expected);
}

TEST_F(PrintPropertiesTest, MacrosGoInAtTheCaretOrReplaceTheSelection)
{
    TestDlg dlg(nullptr, &m_store);
    dlg.open();
    QLineEdit* subtitle = dlg.Edit(CPrintPropertiesDlg::IDC_SUBTITLE);
    QLineEdit* header = dlg.Edit(CPrintPropertiesDlg::IDC_HEADER);
    subtitle->end(false);
    // With the caret at the end, id 32852 appends "&D " to "&N &C".
    dlg.OnSubtitleMacro(32852);
    EXPECT_EQ(subtitle->text(), "&N &C&D ");
    subtitle->setSelection(0, 3); // "&N "
    // A selection is replaced. The first three characters "&N " become the "&M " of id 32889.
    dlg.OnSubtitleMacro(32889);
    EXPECT_EQ(subtitle->text(), "&M &C&D ");
    subtitle->setCursorPosition(0);
    const std::pair<int, const char*> subtitleMacros[] = {
        {32850, "&N "}, {32851, "&C "}, {32853, "&K "}, {32854, "&c "}, {32895, "&I "},
    };
    for (const auto& [id, text] : subtitleMacros) {
        subtitle->clear();
        dlg.OnSubtitleMacro(id);
        EXPECT_EQ(subtitle->text(), text) << id;
    }
    // Other ids of the range, and the header's ids, insert nothing into the subtitle.
    subtitle->setText("x");
    // 32855 and 32890 fall outside the subtitle's ids, and 32848 is one of the header's ids, so
    // none of them inserts anything here.
    for (int id : {32855, 32890, 32848})
        dlg.OnSubtitleMacro(id);
    EXPECT_EQ(subtitle->text(), "x");

    header->setText("Page ");
    header->end(false);
    dlg.OnHeaderMacro(32849);
    header->home(false);
    // With the caret at the start, 32848 inserts "&F " there. 32850 belongs to the subtitle and
    // adds nothing to the header.
    dlg.OnHeaderMacro(32848);
    dlg.OnHeaderMacro(32850);
    EXPECT_EQ(header->text(), "&F Page &P ");
    dlg.Cancel();
}

TEST_F(PrintPropertiesTest, PrinterNameFromTheApplicationElseTheSystemDefault)
{
    QString name;
    int setups = 0;
    TestDlg dlg(nullptr, &m_store);
    // The first hook supplies the application's printer name. The second stands in for the setup
    // dialog and sets that name.
    dlg.SetPrinterHooks([&] { return name; }, [&] { ++setups; name = "Lab printer"; });
    QLineEdit* field = dlg.Edit(CPrintPropertiesDlg::IDC_PRINTER);
    dlg.open();
    // No printer chosen yet: the system's default, or the notice when there is none.
    const QString fallback = QPrinterInfo::defaultPrinterName();
    // The system default is used only while the application's name is empty.
    EXPECT_EQ(field->text(), fallback.isEmpty() ? "You have no default printer." : fallback);
    EXPECT_TRUE(field->isReadOnly());

    dlg.OnPrinterSetup();
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(field->text(), "Lab printer");
    dlg.Cancel();
    dlg.open();
    EXPECT_EQ(field->text(), "Lab printer");
    name.clear();
    dlg.SetPrinterHooks([&] { return name; }, [] {});
    dlg.OnPrinterSetup();
    // After a setup, an empty name from the application leaves the field empty instead of falling
    // back to the system default.
    EXPECT_TRUE(field->text().isEmpty());
    dlg.Cancel();
}

TEST_F(PrintPropertiesTest, TextsInBothLanguages)
{
    const bool before = IsTextLanguageRussian();
    for (bool russian : {false, true}) {
        SetTextLanguageRussian(russian);
        TestDlg dlg(nullptr, &m_store);
        EXPECT_EQ(dlg.windowTitle(), russian ? QStringLiteral("Параметры печати") : QStringLiteral("Print properties"));
        EXPECT_EQ(dlg.Control<QRadioButton>(CPrintPropertiesDlg::IDC_LIGHT)->text(),
                  russian ? QStringLiteral("по Борну") : QStringLiteral("Light trans."));
        EXPECT_EQ(dlg.Control<QCheckBox>(CPrintPropertiesDlg::IDC_ONLY_TEXT)->text(),
                  russian ? QStringLiteral("Печатать только текст") : QStringLiteral("Print text only "));
    }
    // Restores the language the test started with, so later tests see it unchanged.
    SetTextLanguageRussian(before);
    // The second argument picks the language, here true for Russian and false for English, no
    // matter which language is current.
    EXPECT_EQ(LoadText(IDS_MACRO_CHANNEL, true), QStringLiteral("Ячейка\t&&K"));
    EXPECT_EQ(LoadText(IDS_MACRO_NAME, false), QStringLiteral("Name \t&&N"));
}

} // namespace
} // namespace zorv
