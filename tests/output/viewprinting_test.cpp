// The view's page layout on a recording page: geometry, pen, header and
// subtitle macros, record blocks, page breaks, numbering and re-rendering.
#include "output/viewprinting.h"
#include "records/listdataitem.h"
#include "records/registry.h"
#include "records/settingsstore.h"
#include "res/texts.h"
#include "tests/output/outputtestsupport.h"
#include "tests/support/reviewimage.h"

#include <cmath>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <deque>
#include <optional>
#include <vector>

namespace zorv {
namespace {

// A page of 2000 x 3000 dots at 10 dots per mm, 40-dot lines and 10 dots per character.
struct RecordingPage : IPrintPage {
    // One call of TextOut: its position, text and colour, plus the clip in force at the time, so
    // tests can see which texts were cut.
    struct Text {
        int x, y;
        QString text;
        QColor colour;
        std::optional<int> clip;
        bool operator==(const Text&) const = default;
    };
    // The page's printable area; Job::Render replaces it with the job's pageRect.
    QRect rect{0, 0, 2000, 3000};
    // At 10 dots per mm, sizes in mm times 10 give dots, so a 10 mm margin is 100 dots.
    double dpmmX = 10, dpmmY = 10;
    std::vector<Text> texts;
    std::vector<PrintGraph> graphs;
    std::vector<QRect> plots;
    std::vector<int> clips;
    std::optional<int> clip;

    QRect PageRect() const override { return rect; }
    double DotsPerMmX() const override { return dpmmX; }
    double DotsPerMmY() const override { return dpmmY; }
    int LineHeight() const override { return 40; }
    // Each character is 10 dots wide, so a width here is 10 times the string's length in UTF-16
    // units.
    int TextWidth(const QString& text) const override { return 10 * static_cast<int>(text.size()); }
    void TextOut(int x, int y, const QString& text, const QColor& colour) override
    {
        // A text takes the current clip, so one drawn after ClipBelow records its limit and one
        // drawn after Unclip records none.
        texts.push_back({x, y, text, colour, clip});
    }
    void DrawGraph(const PrintGraph& graph) override { graphs.push_back(graph); }
    void DrawPlot(const QRect& box, const PlotPainter&) override { plots.push_back(box); }
    // The clip's y goes both into the current clip and into the history, and Unclip leaves the
    // history as it is.
    void ClipBelow(int y) override { clip = y, clips.push_back(y); }
    void Unclip() override { clip.reset(); }

    // The texts after the header.
    std::vector<Text> Body() const { return std::vector<Text>(texts.begin() + 1, texts.end()); }
    // Pages are equal when they drew the same texts, graphs, plot boxes and clip lines in the same
    // order. The page rect, the resolution and the current clip are not compared.
    bool operator==(const RecordingPage& o) const
    {
        return texts == o.texts && graphs == o.graphs && plots == o.plots && clips == o.clips;
    }
};

// The comment holds "&" so tests can show that record fields are inserted without macro expansion.
// Measurements get the dose, unit and inducer that "&I" prints as "5.00 мкМ ADP".
CListDataItem Record(const QString& name, int nType = RECORD_MEASUREMENT)
{
    CListDataItem r;
    r.m_nType = nType;
    r.m_strName = name;
    r.m_strComment = "R&D";
    r.m_strDate = "01.02.2026 10:15:00";
    // Through "&K" the channel prints one higher: 2 prints as 3.
    r.m_nChannel = 2;
    r.m_bCalibrated = 1;
    if (nType == RECORD_MEASUREMENT) {
        r.ClearParams();
        r.SetDose(5.0f);
        r.SetUnit("мкМ");
        r.SetInducer("ADP");
    }
    return r;
}

// The inputs of one print job and the source callbacks over them. The callbacks capture this, so a
// Job must stay in place while a CViewPrinting built from Source() is in use.
struct Job {
    PrintSettings settings;
    ViewPrintState state;
    std::vector<CListDataItem> records;
    std::vector<int> selected;
    std::vector<int> missing; // display indexes without a record
    bool bMaxima = true;      // the evaluation range holds points
    std::vector<MaximaRequest> requests;
    QRect pageRect{0, 0, 2000, 3000};
    // The slope 1.23456 prints as "1.235" and the factor 87.54 as "87.5"; no plot is given.
    WillebrandPrintData willebrand{"Test", "01.02.2026", 1.23456, 87.54, nullptr};

    // Builds nRecords records named Rec1, Rec2 and so on, and selects all of them in order.
    Job(int nRecords = 1)
    {
        for (int i = 0; i < nRecords; ++i) {
            records.push_back(Record(QString("Rec%1").arg(i + 1)));
            selected.push_back(i);
        }
    }

    ViewPrintSource Source()
    {
        ViewPrintSource s;
        s.selectedRows = [this] { return selected; };
        // Returns null for an index listed in missing or past the end of the records, so printing
        // must skip such rows.
        s.record = [this](int i) -> const CListDataItem* {
            if (std::find(missing.begin(), missing.end(), i) != missing.end() || i >= int(records.size()))
                return nullptr;
            return &records[static_cast<size_t>(i)];
        };
        // Checks that the ranges arrive at their wide starting values, then sets ranges that
        // reveal the mode: mode 1 gives -3.25 as the second value, any other mode 3.0.
        s.selectionRanges = [](PrintRanges& r, int mode) {
            EXPECT_EQ(r, (PrintRanges{1e-10, 1e11, 1e-10, 1e11}));
            r = {85.5, mode == 1 ? -3.25 : 3.0, 2.5, 0.75};
        };
        // Ranges for a single record arrive zeroed and come back as 50 plus the index, with the
        // mode as the second value. A graph's ranges then show which record and which mode were
        // asked for.
        s.recordRanges = [](int i, PrintRanges& r, int mode) {
            EXPECT_EQ(r, PrintRanges{});
            r = {50.0 + i, double(mode), 1.5, 0.5};
        };
        // Keeps every request and returns the same maxima for every record. The return value,
        // bMaxima, says whether the evaluation range holds points.
        s.maxima = [this](int, const CListDataItem&, const MaximaRequest& q, RecordMaxima& m) {
            requests.push_back(q);
            m.light = {72.4, 750, 0.5, 130, 1.0};
            m.radius = {3.6, 400, 0.3, 8, 2.0};
            return bMaxima;
        };
        // Slot n gives red 20 × n, so slot 3 is (60, 0, 0) and slot 0 is black.
        s.curveColour = [](int slot) { return QColor::fromRgb(slot * 20, 0, 0); };
        // Two rows whose values print with three decimals: 250.5 and 0.1234 as 250.500 and 0.123,
        // and 1234.5678 and 2.0 as 1234.568 and 2.000.
        s.counterRows = [] {
            return std::vector<CounterPrintRow>{{"Sample A", 250.5, 0.1234}, {"B", 1234.5678, 2.0}};
        };
        s.willebrand = [this] { return willebrand; };
        return s;
    }

    // Renders the whole job on fresh recording pages.
    std::deque<RecordingPage> Render(CViewPrinting& p)
    {
        std::deque<RecordingPage> pages;
        p.Render([&](int) {
            pages.emplace_back();
            pages.back().rect = pageRect;
            return &pages.back();
        });
        return pages;
    }
    // Renders with a new CViewPrinting built from the current settings, state and source.
    std::deque<RecordingPage> Render()
    {
        CViewPrinting p(settings, state, Source());
        return Render(p);
    }
};

using Texts = std::vector<RecordingPage::Text>;
const QColor kBlack = Qt::black;

// ExpandHeader replaces "&P" with the page number and "&F" with the path in a single pass. Text it
// inserts is never expanded again, "&&" is not an escape, and unknown or lower-case letters after
// "&" stay as they are.
TEST(ViewPrinting, MacrosAreExpandedInOnePass)
{
    const struct {
        const char* header;
        const char* expected;
    } headers[] = {
        {"&P", "3"}, {"Page &P of &F", "Page 3 of /data/a&P.qzv"}, {"&x && &", "&x && &"},
        {"&&P", "&3"}, {"&p&f", "&p&f"},
    };
    // The path "/data/a&P.qzv" keeps its "&P" once inserted. "&&P" gives "&3" because the first
    // "&" is not followed by a macro letter, so it stays and the following "&P" expands.
    for (const auto& c : headers)
        EXPECT_EQ(CViewPrinting::ExpandHeader(c.header, 3, "/data/a&P.qzv"), c.expected) << c.header;

    Job job;
    // The name holds "&C" to show that a record's own text is inserted without being expanded
    // again.
    const CListDataItem measurement = Record("Ivanov &C");
    CListDataItem willebrand = Record("Calib", RECORD_WILLEBRAND);
    // An uncalibrated von Willebrand record: "&c" gives the uncalibrated word, "&K" the channel
    // one higher, and "&I" stays literal because this record has no dose.
    willebrand.m_bCalibrated = 0;
    const struct {
        const char* subtitle;
        const CListDataItem* record;
        const char* expected;
        bool maxima;
    } subtitles[] = {
        {"&N &C", &measurement, "Ivanov &C R&D", false},
        {"&I", &measurement, "5.00 мкМ ADP", false},
        {"&I|&c|&K", &willebrand, "&I|Uncalibrated|3", false},
        {"&c &D", &measurement, "Calibrated 01.02.2026 10:15:00", false},
        {"&N &M", &measurement, "Ivanov &C ", true},
        {"&m &Q &", &measurement, "&m &Q &", false},
    };
    for (const auto& c : subtitles) {
        job.settings.m_strSubtitle = c.subtitle;
        CViewPrinting p(job.settings, job.state, job.Source());
        // Starting the flag opposite to the expected value shows that ExpandSubtitle sets it
        // either way; "&M" adds no text to the subtitle but sets it.
        bool bMaxima = !c.maxima;
        EXPECT_EQ(p.ExpandSubtitle(*c.record, &bMaxima), c.expected) << c.subtitle;
        EXPECT_EQ(bMaxima, c.maxima) << c.subtitle;
    }
    // In Russian the uncalibrated word is Russian, so the macro's text follows the current
    // language.
    SetTextLanguageRussian(true);
    job.settings.m_strSubtitle = "&c";
    EXPECT_EQ(CViewPrinting(job.settings, job.state, job.Source()).ExpandSubtitle(willebrand), "без");
    SetTextLanguageRussian(false);
}

// Lays two records out in the default layout for each graph mode. It checks the header, the graph
// boxes and what each graph is given, the captions, and the record blocks, all in dots.
TEST(ViewPrinting, DefaultLayoutPlacesHeaderBoxesCaptionsAndBlocks)
{
    const struct {
        int mode;
        std::vector<QRect> boxes;
        std::vector<int> graphs;
        Texts captions;
    } cases[] = {
        {GRAPH_LIGHT, {QRect(160, 180, 780, 660)}, {PRINT_GRAPH_LIGHT}, {{160, 880, "Light transmission", kBlack, {}}}},
        {GRAPH_RADIUS, {QRect(160, 180, 780, 660)}, {PRINT_GRAPH_RADIUS}, {{160, 880, "Mean radius", kBlack, {}}}},
        {GRAPH_BOTH,
         {QRect(160, 180, 780, 660), QRect(1040, 180, 800, 660)},
         {PRINT_GRAPH_LIGHT, PRINT_GRAPH_RADIUS},
         {{160, 880, "Light transmission", kBlack, {}}, {1040, 880, "Mean radius", kBlack, {}}}},
    };
    for (const auto& c : cases) {
        Job job(2);
        job.settings.m_nGraphMode = c.mode;
        job.settings.m_nColorMode = COLOR_COLORED;
        job.settings.m_nThickness = 50;
        // The view's norm-limit switch and the settings' colour mode and thickness must reach
        // every graph.
        job.state.bShowNormLimits = true;
        // Record 0 takes colour slot 3, so its number prints in (60, 0, 0).
        job.records[0].SetColorIndex(3);
        const auto pages = job.Render();
        ASSERT_EQ(pages.size(), 1u);
        const RecordingPage& page = pages[0];
        // The header "1" is 10 dots wide and centred on the 2000-dot page: (2000 − 10) / 2 = 995,
        // at y 100.
        EXPECT_EQ(page.texts[0], (RecordingPage::Text{995, 100, "1", kBlack, {}})); // "&P", centred

        ASSERT_EQ(page.graphs.size(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            const PrintGraph& g = page.graphs[i];
            EXPECT_EQ(g.box, c.boxes[i]) << c.mode;
            EXPECT_EQ(g.nGraph, c.graphs[i]);
            // Every graph of the default layout shows all the selected records.
            EXPECT_EQ(g.records, (std::vector<int>{0, 1}));
            // These are the selection's ranges at mode 1, the only mode that gives -3.25.
            EXPECT_EQ(g.ranges, (PrintRanges{85.5, -3.25, 2.5, 0.75}));
            EXPECT_TRUE(g.bPercent && g.bSmoothing && g.bShowNormLimits);
            EXPECT_FALSE(g.bWholeRecord || g.bImported);
            EXPECT_EQ(g.nColorMode, COLOR_COLORED);
            EXPECT_EQ(g.nPenWidth, 2); // 50 / 100 x 0.5 x 10 dots per mm, truncated
        }
        // Captions sit at y 880 below the pictures. Blocks follow from 920 in 40-dot lines, a
        // number line and then the subtitle, so a block without maxima is two lines.
        Texts expected = c.captions;
        expected.push_back({100, 920, "#1 ", QColor::fromRgb(60, 0, 0), {}}); // the record's curve colour
        expected.push_back({100, 960, "Rec1 R&D", kBlack, {}});
        expected.push_back({100, 1000, "#2 ", kBlack, {}}); // colour slot 0
        expected.push_back({100, 1040, "Rec2 R&D", kBlack, {}});
        EXPECT_EQ(page.Body(), expected) << c.mode;
    }
}

// Cases of thickness and resolution, each with the pen width in dots it must give.
TEST(ViewPrinting, PenWidthFromThicknessAndResolution)
{
    const struct {
        int thickness;
        double dpmmX, dpmmY;
        int pen;
    } cases[] = {
        {0, 23.622, 23.622, 1}, {100, 23.622, 23.622, 11}, {100, 10, 23.622, 11},
        {37, 11.811, 11.811, 2}, {1, 10, 10, 0}, {99, 10, 10, 4},
    };
    // The widths fit thickness / 100 × 0.5 × dots per mm, truncated: 100 at 23.622 gives 11.8 →
    // 11, 37 at 11.811 gives 2.18 → 2, and 1 at 10 gives 0. Thickness 0 still gives one dot, and
    // 10 dots per mm across with 23.622 down still gives 11.
    for (const auto& c : cases) {
        Job job;
        job.settings.m_nThickness = c.thickness;
        CViewPrinting p(job.settings, job.state, job.Source());
        RecordingPage page;
        page.dpmmX = c.dpmmX;
        page.dpmmY = c.dpmmY;
        // OnPrint lays out page 1 alone onto this page, without the render loop.
        p.OnPrint(page, 1);
        ASSERT_FALSE(page.graphs.empty());
        EXPECT_EQ(page.graphs[0].nPenWidth, c.pen) << c.thickness << " at " << c.dpmmX;
    }
}

// Checks where maxima lines fall in each layout and which ones print, and that the maxima request
// follows the view's state.
TEST(ViewPrinting, MaximaLinesFollowTheLayoutAndGraphMode)
{
    // From the source's fixed maxima: light 72.4 prints as 72; index 750 / 4 = 187 s is 3'7''; 0.5
    // / 1.0 × 4 = 2.00; 130 / 4 = 32 s. Radius 3.6 prints as 4; 400 / 4 = 100 s is 1'40''; 0.3 /
    // 2.0 × 4 = 0.60.
    const QString light = "Light transmission: Max 72(at 3'7'') Max.Slope 2.00(at 0'32'')";
    const QString radius = "Mean radius: Max 4(at 1'40'') Max.Slope 0.60(at 0'2'')";
    const struct {
        bool text;
        int mode;
        Texts block; // from the block's first line at y = 920 (default) or 180 (text only)
    } cases[] = {
        {false, GRAPH_LIGHT, {{100, 920, "#1 ", kBlack, {}}, {100, 960, "Rec1 ", kBlack, {}}, {100, 1000, light, kBlack, {}},
                              {100, 1080, "#2 ", kBlack, {}}}},
        {false, GRAPH_RADIUS, {{100, 920, "#1 ", kBlack, {}}, {100, 960, "Rec1 ", kBlack, {}}, {100, 1000, radius, kBlack, {}},
                               {100, 1080, "#2 ", kBlack, {}}}},
        {false, GRAPH_BOTH, {{100, 920, "#1 ", kBlack, {}}, {100, 960, "Rec1 ", kBlack, {}}, {100, 1000, light, kBlack, {}},
                             {100, 1040, radius, kBlack, {}}, {100, 1120, "#2 ", kBlack, {}}}},
        {true, GRAPH_LIGHT, {{100, 180, "#1 ", kBlack, {}}, {100, 220, "Rec1 ", kBlack, {}}, {100, 260, light, kBlack, {}},
                             {100, 300, radius, kBlack, {}}, {100, 340, "#2 ", kBlack, {}}}},
    };
    // The default layout prints only the lines for the graphs shown, with an empty line before the
    // next number (1040 → 1120). Text only prints both lines whatever the mode and goes straight
    // on (300 → 340).
    for (const auto& c : cases) {
        Job job(2);
        job.settings.m_strSubtitle = "&N &M";
        job.settings.m_nGraphMode = c.mode;
        job.settings.m_bPrintOnlyText = c.text;
        const auto pages = job.Render();
        ASSERT_EQ(pages.size(), 1u);
        Texts body = pages[0].Body();
        body.erase(std::remove_if(body.begin(), body.end(), [](const auto& t) { return t.y == 880; }),
                   body.end()); // the captions
        // Only the first block and the next number are compared.
        body.resize(c.block.size());
        EXPECT_EQ(body, c.block) << c.text << " " << c.mode;
        // The text-only layout draws no graphs.
        EXPECT_EQ(pages[0].graphs.empty(), c.text);
    }

    // The request follows the view; an empty evaluation range prints no maxima lines.
    Job job(1);
    job.settings.m_strSubtitle = "&M&N";
    job.settings.m_bPrintOnlyText = 1;
    // An imported record is asked for at 1 point per second, without percent or smoothing, and
    // with the view's slope half interval.
    job.state.bImported = true;
    job.state.nSlopeHalfInterval = 7;
    // With no points in the evaluation range, "&M" adds nothing, so "&M&N" leaves "Rec1" with no
    // trailing space.
    job.bMaxima = false;
    const auto pages = job.Render();
    ASSERT_EQ(job.requests.size(), 1u);
    EXPECT_EQ(job.requests[0].nPointsPerSecond, 1);
    EXPECT_FALSE(job.requests[0].bPercent || job.requests[0].bSmoothing);
    EXPECT_EQ(job.requests[0].nSlopeHalfInterval, 7);
    EXPECT_EQ(pages[0].Body(), (Texts{{100, 180, "#1 ", kBlack, {}}, {100, 220, "Rec1", kBlack, {}}}));
}

// With one picture per record, each graph shows only its record with that record's own ranges, and
// blocks carry no number.
TEST(ViewPrinting, OnePicturePerRecordWithItsOwnRanges)
{
    Job job(2);
    job.settings.m_bOneAtATime = 1;
    job.settings.m_nGraphMode = GRAPH_BOTH;
    // A 50 mm picture is 500 dots, from 180 down to the captions at 680 and the subtitle at 720.
    job.settings.m_nPictureHeight = 50;
    job.state.bWholeRecord = true;
    // A 1400-dot page leaves 1300 dots above the 100-dot bottom margin.
    job.pageRect = QRect(0, 0, 2000, 1400);
    const auto pages = job.Render();
    // Picture (500 dots), caption and subtitle need 580 dots above the margin:
    // the second record, from y = 800, does not fit below the first.
    ASSERT_EQ(pages.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const RecordingPage& page = pages[i];
        ASSERT_EQ(page.graphs.size(), 2u);
        EXPECT_EQ(page.graphs[0].records, std::vector<int>{i});
        EXPECT_EQ(page.graphs[0].ranges, (PrintRanges{50.0 + i, 3.0, 1.5, 0.5})); // range mode 3: whole record
        EXPECT_EQ(page.graphs[0].box, QRect(160, 180, 780, 460));
        EXPECT_EQ(page.graphs[1].box, QRect(1040, 180, 800, 460));
        EXPECT_EQ(page.Body(), (Texts{{160, 680, "Light transmission", kBlack, {}},
                                      {1040, 680, "Mean radius", kBlack, {}},
                                      {100, 720, QString("Rec%1 R&D").arg(i + 1), kBlack, {}}}));
        // No clip is set, because each block fits whole on its own page.
        EXPECT_TRUE(page.clips.empty());
    }
}

// The first block fits exactly when the page holds its printed lines above
// the bottom margin; one dot less and it waits for the next page, or, where
// the page is otherwise empty, is printed cut at the margin.
TEST(ViewPrinting, SpaceTestCountsThePrintedLines)
{
    const struct {
        const char* name;
        int layout; // 0 default, 1 one per record, 2 text only
        int mode;
        const char* subtitle;
        bool maxima;
        int top;   // where the first block begins
        int lines; // its printed lines, below its picture in layout 1
    } cases[] = {
        {"default", 0, GRAPH_LIGHT, "&N", true, 920, 2},
        {"default light &M", 0, GRAPH_LIGHT, "&N&M", true, 920, 3},
        {"default radius &M", 0, GRAPH_RADIUS, "&N&M", true, 920, 3},
        {"default both &M", 0, GRAPH_BOTH, "&N&M", true, 920, 4},
        {"default both &M, empty range", 0, GRAPH_BOTH, "&N&M", false, 920, 2},
        {"text", 2, GRAPH_LIGHT, "&N", true, 180, 2},
        {"text &M", 2, GRAPH_LIGHT, "&N&M", true, 180, 4},
        {"picture", 1, GRAPH_LIGHT, "&N", true, 180, 700 / 40 + 2},
        {"picture light &M", 1, GRAPH_LIGHT, "&N&M", true, 180, 700 / 40 + 3},
        {"picture both &M", 1, GRAPH_BOTH, "&N&M", true, 180, 700 / 40 + 4},
    };
    for (const auto& c : cases) {
        for (int less : {0, 1}) {
            Job job(1);
            job.settings.m_nGraphMode = c.mode;
            job.settings.m_strSubtitle = c.subtitle;
            job.settings.m_bOneAtATime = c.layout == 1;
            job.settings.m_bPrintOnlyText = c.layout == 2;
            // At 70 mm the default layout's picture runs 700 dots from 180, putting captions at
            // 880 and the block at 920.
            job.settings.m_nPictureHeight = c.layout == 1 ? 68 : 70; // 680 dots, 17 lines
            // The empty-range case returns no maxima, so "&M" adds no lines and the block stays at
            // two.
            job.bMaxima = c.maxima;
            // In layout 1 the picture is 68 mm, or 680 dots, exactly 17 lines (700 / 40 = 17), so
            // extra is 0. The "picture" case then needs 180 + 19 × 40 + 100 = 1040 dots.
            const int extra = c.layout == 1 ? 680 - (700 / 40) * 40 : 0;
            // For "default both &M", 920 + 4 × 40 + 100 = 1180 holds the block on page 1; at 1179
            // it moves to page 2.
            job.pageRect = QRect(0, 0, 2000, c.top + c.lines * 40 + extra + 100 - less);
            const auto pages = job.Render();
            // Below the pictures of page 1 the block waits; alone on a page it is cut.
            const bool waits = less && c.layout == 0;
            const bool cut = less && c.layout != 0;
            ASSERT_EQ(pages.size(), waits ? 2u : 1u) << c.name << " less " << less;
            const RecordingPage& last = pages.back();
            // A cut block is clipped at the bottom margin, 100 dots above the page's foot.
            EXPECT_EQ(last.clips, cut ? std::vector<int>{last.rect.height() - 100} : std::vector<int>{})
                << c.name << " less " << less;
            if (waits) {
                // A block that waits starts the next page at the top of the body, still numbered
                // #1.
                EXPECT_EQ(last.Body().front(), (RecordingPage::Text{100, 180, "#1 ", kBlack, {}})) << c.name;
            }
        }
    }
}

// 40 text-only records with index 2 missing: the 39 blocks break over two pages under the header,
// and numbering counts printed blocks, not indexes.
TEST(ViewPrinting, BlocksBreakOverPagesNumberedOnAndSkipMissingRecords)
{
    Job job(40);
    job.settings.m_bPrintOnlyText = 1;
    // "&P/&F" with the path "/d/x.qzv" gives "1//d/x.qzv", ten characters, so page 2's header is
    // centred at (2000 − 100) / 2 = 950.
    job.settings.m_strHeader = "&P/&F";
    job.state.strDocumentPath = "/d/x.qzv";
    job.missing = {2};
    const auto pages = job.Render();
    // 34 blocks of 2 lines from y = 180 fit above 2900; the 39 left need two pages.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].texts[0].text, "1//d/x.qzv");
    EXPECT_EQ(pages[1].texts[0], (RecordingPage::Text{(2000 - 100) / 2, 100, "2//d/x.qzv", kBlack, {}}));
    const Texts body1 = pages[0].Body();
    const Texts body2 = pages[1].Body();
    // (2900 − 180) / 80 = 34 blocks of 2 lines gives 68 texts.
    ASSERT_EQ(body1.size(), 68u);
    // Block three begins at 180 + 2 × 80 = 340 and prints Rec4, because index 2 was skipped.
    EXPECT_EQ(body1[4], (RecordingPage::Text{100, 340, "#3 ", kBlack, {}}));
    EXPECT_EQ(body1[5].text, "Rec4 R&D"); // the third queued index has no record
    // The last block of page 1 ends at 2860 + 40 = 2900, exactly the bottom margin.
    EXPECT_EQ(body1.back(), (RecordingPage::Text{100, 180 + 33 * 80 + 40, "Rec35 R&D", kBlack, {}}));
    ASSERT_EQ(body2.size(), 10u);
    // Page 2 starts again at 180 with #35, and its 5 blocks give 10 texts ending with Rec40.
    EXPECT_EQ(body2[0], (RecordingPage::Text{100, 180, "#35 ", kBlack, {}}));
    EXPECT_EQ(body2.back().text, "Rec40 R&D");
}

// A block that cannot fit even an empty page is printed cut on a page of its own, and each of the
// three records still gets its own page.
TEST(ViewPrinting, BlockTooLargeForAnEmptyPageIsPrintedCutAndTheJobEnds)
{
    for (bool text : {false, true}) {
        Job job(3);
        job.settings.m_bOneAtATime = !text;
        job.settings.m_bPrintOnlyText = text;
        // 1000 mm is 10000 dots, far more than the 2900 above the margin.
        job.settings.m_nPictureHeight = 1000; // a metre of picture on a 30 cm page
        // A text-only block of two lines from 180 needs 260 dots, more than the 150 a 250-dot page
        // has above its margin.
        job.pageRect = QRect(0, 0, 2000, text ? 250 : 3000);
        const auto pages = job.Render();
        ASSERT_EQ(pages.size(), 3u) << text;
        for (int i = 0; i < 3; ++i) {
            const RecordingPage& page = pages[i];
            EXPECT_EQ(page.clips, std::vector<int>{page.rect.height() - 100}) << text << " " << i;
            // Everything of the block is drawn under the clip; the header is not.
            EXPECT_FALSE(page.texts[0].clip.has_value());
            for (size_t t = 1; t < page.texts.size(); ++t)
                EXPECT_EQ(page.texts[t].clip, page.rect.height() - 100);
            if (!text) {
                // Each page's picture holds only its own record.
                EXPECT_EQ(page.graphs[0].records, std::vector<int>{i});
            }
        }
    }
}

// Renders the same CViewPrinting twice and requires identical pages and each record numbered once.
// Page 1 must still be preparable after the job is done.
TEST(ViewPrinting, EveryRenderStartsFromPageOneAndPrintsEachRecordOnce)
{
    Job job(40);
    job.settings.m_strSubtitle = "&N&M";
    CViewPrinting p(job.settings, job.state, job.Source());
    const auto first = job.Render(p);
    const auto again = job.Render(p); // a preview showing page 1 again
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(first[i] == again[i]) << i;
    // Counts the "#n " texts over all pages; there must be 40, one per record.
    int numbers = 0;
    for (const auto& page : first)
        for (const auto& t : page.texts)
            numbers += t.text.startsWith('#');
    EXPECT_EQ(numbers, 40);
    // The job ends with the last record's light maxima line, so nothing was dropped at the end.
    EXPECT_TRUE(first.back().Body().back().text.startsWith("Light transmission: Max"));
    // m_bPrintDone is set after the last page. Preparing a page past the end returns false, which
    // ends a print loop, while page 1 can still be prepared.
    EXPECT_TRUE(p.m_bPrintDone);
    EXPECT_FALSE(p.OnPrepareDC(int(first.size()) + 1));
    EXPECT_TRUE(p.OnPrepareDC(1));

    // No selection: one page with the header and the empty graph area.
    job.selected.clear();
    const auto empty = job.Render();
    ASSERT_EQ(empty.size(), 1u);
    // An empty selection still prints the picture area: one graph with no records, and its
    // caption.
    EXPECT_EQ(empty[0].graphs.size(), 1u);
    EXPECT_TRUE(empty[0].graphs[0].records.empty());
    EXPECT_EQ(empty[0].Body(), (Texts{{160, 880, "Light transmission", kBlack, {}}}));
}

// The counter source prints a column line with rows under it; the von Willebrand source prints a
// plot and four result lines.
TEST(ViewPrinting, CellCountListAndWillebrandResult)
{
    Job job;
    job.state.nPrintSource = PRINT_SOURCE_COUNTER;
    auto pages = job.Render();
    ASSERT_EQ(pages.size(), 1u);
    // The comment, concentration and extinction headers are padded to 50, 20 and 20 characters and
    // joined by single spaces, 92 characters in all.
    const QString columns = QString("Comment").leftJustified(50) + " " + QString("Conc., Thousands / ml").leftJustified(20)
                          + " " + QString("Extinction").leftJustified(20);
    // Rows start at 260, one empty line after the column line, and follow every 80 dots. Values
    // are right-aligned in their 20-character columns.
    EXPECT_EQ(pages[0].Body(),
              (Texts{{100, 180, columns, kBlack, {}},
                     {100, 260, QString("Sample A").leftJustified(50) + "              250.500                0.123", kBlack, {}},
                     {100, 340, QString("B").leftJustified(50) + "             1234.568                2.000", kBlack, {}}}));

    // Rows break over pages under the column line of every page.
    job.pageRect = QRect(0, 0, 2000, 180 + 80 + 40 + 100);
    pages = job.Render();
    ASSERT_EQ(pages.size(), 2u);
    // The second page repeats the column line and puts row B at 260.
    EXPECT_EQ(pages[1].Body().size(), 2u);
    EXPECT_EQ(pages[1].Body()[1].y, 260);
    EXPECT_TRUE(pages[1].Body()[1].text.startsWith("B "));

    job.state.nPrintSource = PRINT_SOURCE_WILLEBRAND;
    job.pageRect = QRect(0, 0, 2000, 3000);
    pages = job.Render();
    ASSERT_EQ(pages.size(), 1u);
    // The plot box is 900 × 700 dots at the top left of the body, and the four lines follow from
    // 920.
    EXPECT_EQ(pages[0].plots, std::vector<QRect>{QRect(100, 180, 900, 700)});
    EXPECT_EQ(pages[0].Body(), (Texts{{100, 920, "Name:Test", kBlack, {}},
                                      {100, 960, "Date:01.02.2026", kBlack, {}},
                                      {100, 1000, "Max slope:1.235", kBlack, {}},
                                      {100, 1040, "Calculated percentage:87.5", kBlack, {}}}));

    // No factor read off the line, no test slope: the dash the dialog shows, never "nan".
    job.willebrand = WillebrandPrintData{"Test", "01.02.2026", std::nan(""), std::nan(""), nullptr};
    pages = job.Render();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Body()[2].text, "Max slope:\u2014");
    EXPECT_EQ(pages[0].Body()[3].text, "Calculated percentage:\u2014");
}

// A text longer than the line is cut with an ellipsis at the right margin,
// keeping as much of it as fits; what fits is printed as it stands.
TEST(ViewPrinting, LongTextsAreCutAtTheRightMargin)
{
    // Names, comments and a path far longer than any line, used for every source and layout.
    const QString name = QString("Ivanov Ivan Ivanovich, platelet-rich plasma ").repeated(5).trimmed();
    const QString comment = QString("second sample after aspirin ").repeated(4).trimmed();
    const QString path = "/home/lab/" + QString("aggregation studies/").repeated(12) + "march.qzv";
    const QString ellipsis(QChar(0x2026));
    const struct {
        const char* what;
        int source;
        int layout; // 0 default, 1 one per record, 2 text only
        int left, right; // margins, mm
        const char* header;
        const char* subtitle;
    } cases[] = {
        {"default, both graphs", PRINT_SOURCE_RECORDS, 0, 10, 10, "&F page &P", "&N &C"},
        {"one per record, wide right margin", PRINT_SOURCE_RECORDS, 1, 10, 40, "&P &F", "&N &C &M"},
        {"text only, no margins", PRINT_SOURCE_RECORDS, 2, 0, 0, "&F", "&D &N &C &M"},
        {"wide left margin", PRINT_SOURCE_RECORDS, 2, 60, 5, "&F", "&C &N"},
        {"cell-count list", PRINT_SOURCE_COUNTER, 0, 10, 10, "&F", "&N"},
        {"von Willebrand result", PRINT_SOURCE_WILLEBRAND, 0, 15, 25, "&F", "&N"},
        {"margins leave no room", PRINT_SOURCE_RECORDS, 2, 100, 100, "&F", "&N &C &M"},
    };
    for (const auto& c : cases) {
        Job job(3);
        for (CListDataItem& r : job.records) {
            r.m_strName = name;
            r.m_strComment = comment;
        }
        // Record 1 is short, so its block must print without an ellipsis.
        job.records[1].m_strName = "Short";
        job.records[1].m_strComment = "one";
        job.state.nPrintSource = c.source;
        job.state.strDocumentPath = path;
        job.settings.m_nGraphMode = GRAPH_BOTH;
        job.settings.m_bOneAtATime = c.layout == 1;
        job.settings.m_bPrintOnlyText = c.layout == 2;
        job.settings.m_nLeftMargin = c.left;
        job.settings.m_nRightMargin = c.right;
        job.settings.m_strHeader = c.header;
        job.settings.m_strSubtitle = c.subtitle;
        job.willebrand.strName = name;
        const auto pages = job.Render();
        ASSERT_FALSE(pages.empty()) << c.what;
        // Margins in mm times 10 give dots: left 10 gives x0 = 100, and right 10 gives a limit of
        // 1900 and room of 1800.
        const int x0 = c.left * 10;
        const int limit = 2000 - c.right * 10;
        const int room = std::max(0, limit - x0);
        int cut = 0;
        for (const RecordingPage& page : pages) {
            for (const RecordingPage::Text& t : page.texts) {
                const int width = 10 * static_cast<int>(t.text.size());
                // Every text starts at or right of the left margin and ends at or before the right
                // margin. When the margins leave no room, the limit is taken as x0.
                EXPECT_GE(t.x, x0) << c.what << ": " << t.text.toStdString();
                EXPECT_LE(t.x + width, std::max(x0, limit)) << c.what << ": " << t.text.toStdString();
                // A cut text holds as many characters as fit.
                if (t.text.endsWith(ellipsis)) {
                    ++cut;
                    // Cut where one character more would not fit.
                    EXPECT_GT(t.x + width + 10, limit) << c.what << ": " << t.text.toStdString();
                }
            }
        }
        const RecordingPage& first = pages.front();
        // Margins of 100 mm each leave 0 dots between them, so every text on the first page must
        // be empty.
        if (room == 0) {
            for (const RecordingPage::Text& t : first.texts)
                EXPECT_TRUE(t.text.isEmpty()) << c.what << ": " << t.text.toStdString();
            continue;
        }
        EXPECT_GT(cut, 0) << c.what;
        // The header starts as it would, and fills the room between the margins.
        const QString header = CViewPrinting::ExpandHeader(c.header, 1, path);
        // With room of 1800, the header keeps 179 characters plus the ellipsis, 180 in all,
        // exactly 1800 dots.
        EXPECT_EQ(first.texts[0], (RecordingPage::Text{x0, 100, header.left(room / 10 - 1) + ellipsis, kBlack, {}}))
            << c.what;
        if (c.source == PRINT_SOURCE_RECORDS) {
            // A fresh CViewPrinting gives the subtitle the job would print, which must appear cut
            // the same way as the header.
            CViewPrinting p(job.settings, job.state, job.Source());
            const QString subtitle = p.ExpandSubtitle(job.records[0]);
            const QString cutSubtitle = subtitle.left(room / 10 - 1) + ellipsis;
            const auto at = std::find_if(first.texts.begin(), first.texts.end(),
                                         [&](const auto& t) { return t.text == cutSubtitle; });
            EXPECT_NE(at, first.texts.end()) << c.what;
            // The short record's block is printed whole.
            const QString shortSubtitle = p.ExpandSubtitle(job.records[1]);
            bool whole = false;
            for (const RecordingPage& page : pages)
                for (const RecordingPage::Text& t : page.texts)
                    whole |= t.text == shortSubtitle;
            EXPECT_TRUE(whole) << c.what;
        }
    }

    // A row of the cell-count list keeps its values whole; its comment gives way.
    Job counter;
    counter.state.nPrintSource = PRINT_SOURCE_COUNTER;
    counter.settings.m_nRightMargin = 80; // 1100 dots, 110 characters: the padded row needs 92
    auto pages = counter.Render();
    ASSERT_EQ(pages[0].Body().size(), 3u);
    EXPECT_EQ(pages[0].Body()[1].text, QString("Sample A").leftJustified(50) + "              250.500                0.123");
    counter.settings.m_nRightMargin = 100;
    counter.settings.m_nLeftMargin = 50; // 500 dots: the values take 42 characters, the comment the rest
    pages = counter.Render();
    // "Sample A" is 8 characters, so the 50 − 42 characters left hold it whole.
    EXPECT_EQ(pages[0].Body()[1].text, QString("Sample A").leftJustified(8) + "              250.500                0.123");
    const QString values = "              250.500                0.123";
    counter.settings.m_nLeftMargin = 58; // 420 dots: the comment goes
    pages = counter.Render();
    EXPECT_EQ(pages[0].Body()[1].text, values);
    counter.settings.m_nLeftMargin = 70; // 300 dots: even the values do not fit
    pages = counter.Render();
    // 30 characters fit: the first 29 of the values and the ellipsis.
    EXPECT_EQ(pages[0].Body()[1].text, values.left(29) + ellipsis);
}

// CPainterPage on a QImage: the page rect and resolution come from the device and the line height
// from the font metrics. Text is anchored at its top-left corner, and graphs go to the drawing
// callback under the current clip.
TEST(ViewPrinting, PainterPageWritesAtTheTopLeftCornerAndHandsGraphsToTheCurveDrawing)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    // 4000 dots per metre is 4 per mm.
    image.setDotsPerMeterX(4000); // 4 dots per mm
    image.setDotsPerMeterY(4000);
    std::vector<PrintGraph> drawn;
    {
        QPainter painter(&image);
        QFont font("DejaVu Sans");
        font.setPixelSize(20);
        // The callback fills the graph's box black so the clip shows in the pixels.
        CPainterPage page(painter, font, [&](QPainter& p, const PrintGraph& g) {
            drawn.push_back(g);
            p.fillRect(g.box, Qt::black);
        });
        EXPECT_EQ(page.PageRect(), QRect(0, 0, 400, 300));
        EXPECT_NEAR(page.DotsPerMmX(), 4.0, 0.05);
        // The line height is the font's height plus its leading on this device.
        EXPECT_EQ(page.LineHeight(), QFontMetrics(font, &image).height() + QFontMetrics(font, &image).leading());
        page.TextOut(10, 10, "W", Qt::black);
        PrintGraph g;
        g.box = QRect(100, 100, 50, 80);
        // The clip at 150 falls inside the box, which spans y 100 to 179.
        page.ClipBelow(150);
        page.DrawGraph(g);
        page.Unclip();
    }
    ASSERT_EQ(drawn.size(), 1u);
    // The text lies below and right of its corner.
    bool inside = false, above = false;
    // Dark pixels in the 60 × 60 corner must all lie right of and below (10, 10), so TextOut did
    // not treat y as the baseline.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                (x >= 10 && y >= 10 ? inside : above) = true;
    EXPECT_TRUE(inside);
    EXPECT_FALSE(above);
    // The graph was cut at the clip.
    EXPECT_EQ(qGray(image.pixel(120, 140)), 0);
    EXPECT_EQ(qGray(image.pixel(120, 160)), 255);
}

// What a printer or the preview gets: every text of the page, in the
// printer's own font metrics, leaves its ink inside the margins, in both
// languages, upright and in a wide italic font.
TEST(ViewPrinting, PrintedTextsStayInsideTheMargins)
{
    // Prints through the painter path with fonts taken from a settings store, renders the PDF, and
    // checks that no ink lies outside the margins and that long lines reach the right margin.
    const struct {
        const char* what;
        bool russian;
        int source;
        int layout; // 0 default, 1 one per record, 2 text only
        int points;
        bool italic;
        int left, right; // margins, mm
    } cases[] = {
        {"default layout", false, PRINT_SOURCE_RECORDS, 0, 12, false, 10, 10},
        {"default layout, Russian", true, PRINT_SOURCE_RECORDS, 0, 12, false, 10, 10},
        {"one per record, italic", false, PRINT_SOURCE_RECORDS, 1, 16, true, 20, 35},
        {"text only, Russian italic", true, PRINT_SOURCE_RECORDS, 2, 14, true, 25, 15},
        {"cell-count list", false, PRINT_SOURCE_COUNTER, 0, 14, false, 10, 10},
        {"von Willebrand result, Russian", true, PRINT_SOURCE_WILLEBRAND, 0, 20, true, 10, 30},
    };
    const QString name = QString("Ivanov Ivan Ivanovich WWWWW ").repeated(6).trimmed();
    const QString nameRu = QString("Иванов Иван Иванович ЖЖЖЖЖ ").repeated(6).trimmed();
    for (const auto& c : cases) {
        SetTextLanguageRussian(c.russian);
        QTemporaryDir dir;
        // A temporary folder holds the settings written here, and the base folder is reset after
        // each case.
        Registry::SetBaseFolder(dir.path());
        CSettingsStore store;
        // RenderPrintJob reads the font height, italic flag and weight from this store.
        store.WriteDeviceProfileInt("Print", printkey::kFontHeight, c.points);
        store.WriteDeviceProfileInt("Print", printkey::kFontItalic, c.italic);
        store.WriteDeviceProfileInt("Print", printkey::kFontWeight, c.italic ? 700 : 400);

        Job job(3);
        const QString& longName = c.russian ? nameRu : name;
        for (CListDataItem& r : job.records) {
            r.m_strName = longName;
            r.m_strComment = c.russian ? "повторная проба" : "repeated sample";
        }
        job.state.nPrintSource = c.source;
        job.state.strDocumentPath = "/home/lab/" + longName + ".qzv";
        job.settings.m_nGraphMode = GRAPH_BOTH;
        job.settings.m_bOneAtATime = c.layout == 1;
        job.settings.m_bPrintOnlyText = c.layout == 2;
        job.settings.m_nLeftMargin = c.left;
        job.settings.m_nRightMargin = c.right;
        job.settings.m_nPictureHeight = 40;
        job.settings.m_strHeader = "&F &P";
        job.settings.m_strSubtitle = "&N &C &M";
        job.willebrand.strName = longName;
        CViewPrinting printing(job.settings, job.state, job.Source());

        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        QRectF paint; // the device's area on the page, in points
        int nPages = 0;
        {
            QPdfWriter writer(&pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setResolution(300);
            // The writer's paint area in points; the margins are measured from it in the rendered
            // picture.
            paint = writer.pageLayout().paintRect(QPageLayout::Point);
            // The curve callback draws nothing, so graphs leave no ink of their own.
            nPages = RenderPrintJob(printing, writer, store, [](QPainter&, const PrintGraph&) {});
        }
        Registry::SetBaseFolder(QString());
        ASSERT_GE(nPages, 1) << c.what;
        const double dpi = 150;
        const std::vector<QImage> images = test::RenderPdf(pdf.data(), dpi);
        ASSERT_EQ(images.size(), size_t(nPages)) << c.what;
        // At 150 dpi a point is 150 / 72 ≈ 2.08 pixels and a mm is 150 / 25.4 ≈ 5.91 pixels.
        const double px = dpi / 72; // pixels per point
        const double mm = dpi / 25.4;
        // The margin rectangle in the picture, one pixel of smoothing allowed.
        const int left = static_cast<int>(std::floor(paint.left() * px + c.left * mm)) - 1;
        const int right = static_cast<int>(std::ceil(paint.left() * px + paint.width() * px - c.right * mm)) + 1;
        // The top and bottom limits are taken 10 mm inside the paint area.
        const int top = static_cast<int>(std::floor(paint.top() * px + 10 * mm)) - 1;
        const int bottom = static_cast<int>(std::ceil(paint.top() * px + paint.height() * px - 10 * mm)) + 1;
        // &c − cases is the case's index, used to name the review picture.
        test::SaveForReview(images[0], QString("print_long_texts_%1").arg(&c - cases));
        for (size_t i = 0; i < images.size(); ++i) {
            const QImage& image = images[i];
            int inkRight = -1;
            int outside = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 192) {
                        if (x < left || x > right || y < top || y > bottom)
                            ++outside;
                        inkRight = std::max(inkRight, x);
                    }
            EXPECT_EQ(outside, 0) << c.what << ", page " << i + 1;
            // The long lines were cut at the margin, not left out or cut short.
            EXPECT_GT(inkRight, right - 8 * mm) << c.what << ", page " << i + 1;
        }
        const test::PdfRead text = test::ReadPdf(pdf.data());
        ASSERT_TRUE(text.ok);
        EXPECT_TRUE(text.Text().contains(QChar(0x2026))) << c.what;
        // The first 20 characters of the long name must appear in the PDF's text.
        EXPECT_TRUE(text.Text().contains(longName.left(20))) << c.what;
    }
    SetTextLanguageRussian(false);
}

// Sixty records in the default layout are printed to an A4 PDF at 300 dpi and read back with
// poppler. Each page's header must carry its number, and each record's number and name must appear
// once.
TEST(ViewPrinting, JobPrintedToPdfHoldsEveryRecordOnceUnderNumberedHeaders)
{
    QTemporaryDir dir;
    Registry::SetBaseFolder(dir.path());
    CSettingsStore store;
    store.WriteDeviceProfileInt("Print", "Font Heigth", 12);
    Job job(60);
    job.settings.m_strHeader = "Page &P";
    job.settings.m_strSubtitle = "&N &M";
    job.settings.m_nGraphMode = GRAPH_BOTH;
    CViewPrinting printing(job.settings, job.state, job.Source());

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    std::vector<PrintGraph> graphs;
    int nPages = 0;
    {
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        // The callback records every graph and outlines its box; only page 1 carries the two
        // graphs of the default layout.
        nPages = RenderPrintJob(printing, writer, store, [&](QPainter& p, const PrintGraph& g) {
            graphs.push_back(g);
            p.drawRect(g.box);
        });
    }
    Registry::SetBaseFolder(QString());
    ASSERT_GE(nPages, 2);
    ASSERT_EQ(graphs.size(), 2u); // both graphs of page 1
    EXPECT_EQ(graphs[0].nPenWidth, 1);

    const QByteArray bytes = pdf.data();
    // The PDF is loaded from the bytes in memory, and the unique_ptrs free poppler's document and
    // pages.
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(bytes.constData(), bytes.size()));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages(), nPages);
    QString all;
    for (int i = 0; i < nPages; ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        ASSERT_TRUE(page);
        // Poppler returns UTF-8 bytes, which are turned into a QString using their exact length.
        const poppler::byte_array utf8 = page->text().to_utf8();
        const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        EXPECT_TRUE(text.contains(QString("Page %1").arg(i + 1))) << i;
        all += text + "\n";
    }
    for (int n = 1; n <= 60; ++n) {
        // \b keeps "#1" and "Rec1" from matching "#10" or "Rec12", so each count covers one
        // record.
        EXPECT_EQ(all.count(QRegularExpression(QString("#%1\\b").arg(n))), 1) << n;
        EXPECT_EQ(all.count(QRegularExpression(QString("Rec%1\\b").arg(n))), 1) << n;
    }
    // Each of the 60 records prints its radius maxima line once, from the source's fixed maxima.
    EXPECT_EQ(all.count("Mean radius: Max 4(at 1'40'') Max.Slope 0.60(at 0'2'')"), 60);
    EXPECT_TRUE(all.contains("Light transmission"));
}

} // namespace
} // namespace zorv
