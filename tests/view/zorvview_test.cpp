// The record list (row texts, check boxes on every row colour, column widths,
// colour slots through selection, growth, deletion and reload), the splitter,
// the display commands with their check marks, the status-bar panes and the
// slope dialog.
#include "records/listviewitems.h"
#include "records/settingsstore.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "tests/view/viewtestsupport.h"
#include "view/signalwnd.h"
#include "view/slopeparamsdlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace zorv::test {
namespace {

std::vector<int> Colours(ListViewItems& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetAt(i)->m_nColorIndex);
    return out;
}

TEST(ColorSlotsTest, SelectionOrderKeepsAndReusesColours)
{
    std::vector<CListDataItem> rows(12);
    auto at = [&](int row) { return row >= 0 && row < 12 ? &rows[size_t(row)] : nullptr; };
    auto colours = [&] {
        std::vector<int> c;
        for (const CListDataItem& r : rows)
            c.push_back(r.m_nColorIndex);
        return c;
    };
    struct Step {
        std::vector<int> selected;
        std::vector<int> colours; // of the twelve rows
    };
    const Step steps[] = {
        {{0, 1, 2}, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{0, 2}, {1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{0, 2, 5}, {1, 0, 3, 0, 0, 2, 0, 0, 0, 0, 0, 0}}, // the freed colour, lowest first
        {{}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Eleven: the first ten in selection order are coloured.
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0}},
        // One of them goes: the eleventh takes its colour.
        {{0, 1, 2, 3, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 0, 6, 7, 8, 9, 10, 5, 0}},
        // Every colour kept: a newcomer gets none rather than a slot past the table.
        {{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3, 4, 0, 6, 7, 8, 9, 10, 5, 0}},
        {{3, 11}, {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    CColorSlots table;
    for (const Step& s : steps) {
        table.Update(s.selected, at);
        EXPECT_EQ(colours(), s.colours) << s.selected.size();
    }
}

TEST(RecordListTest, GrowthKeepsTheSelectionFewerRowsOrAReloadColourAnew)
{
    ViewHost h;
    for (int k = 0; k < 3; ++k)
        h.Add(MakeAggregation(RECORD_MEASUREMENT, 100, k));
    h.Select({0, 2});
    EXPECT_EQ(h.m_doc.m_bCurvesShown, 1);
    EXPECT_EQ(Colours(h.List()), (std::vector<int>{1, 0, 2}));

    // A channel window appends a record: the rows stay selected.
    h.Add(MakeAggregation(RECORD_MEASUREMENT, 100, 3));
    EXPECT_EQ(h.m_view->GetListCtrl()->SelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(Colours(h.List()), (std::vector<int>{1, 0, 2, 0}));

    // A row goes: the rows below moved, so nothing stays coloured.
    h.List().RemoveAt(1);
    h.m_view->SetRecordCount(h.List().GetCount());
    EXPECT_TRUE(h.m_view->GetListCtrl()->SelectedRows().empty());
    EXPECT_EQ(Colours(h.List()), (std::vector<int>{0, 0, 0}));

    // After an open the current row is the one selected and coloured.
    h.Select({0, 1});
    h.m_view->ShowCurrentRecord(2);
    EXPECT_EQ(h.m_view->GetListCtrl()->SelectedRows(), std::vector<int>{2});
    EXPECT_EQ(Colours(h.List()), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(h.m_view->GetFirstSelectedRecord(), 2);

    h.m_view->SetRecordCount(0);
    EXPECT_EQ(h.m_view->GetListCtrl()->model()->rowCount(), 0);
}

TEST(RecordListTest, RowTextsOfEveryColumn)
{
    CListDataItem r = MakeRecord(RECORD_MEASUREMENT, 4);
    r.m_strName = QStringLiteral("ADP");
    r.m_strComment = QString::fromUtf8("Пациент 7");
    r.SetDose(12.345f);
    // Block fields as the file holds them: UTF-16 without a terminator.
    const char16_t unit[PARAM_UNIT_UNITS] = {u'м', u'к', u'м', u'о', u'л', u'ь', u'/', u'л'};
    const char16_t inducer[PARAM_INDUCER_UNITS] = {u'К', u'о', u'л', u'л', u'а', u'г', u'е', u'н',
                                                   u'-', u'т', u'е', u'с', u'т', u'-', u'1', u'2'};
    std::memcpy(reinterpret_cast<char*>(r.m_pParams) + PARAM_UNIT_OFFSET, unit, sizeof unit);
    std::memcpy(reinterpret_cast<char*>(r.m_pParams) + PARAM_INDUCER_OFFSET, inducer, sizeof inducer);
    r.m_timeRecord = {7, 8, 9, 5, 3, 2026};
    r.m_nChannel = 2;
    const QStringList expected = {"5. ADP", QString::fromUtf8("Пациент 7"), "12.35", QString::fromUtf8("мкмоль/"),
                                  QString::fromUtf8("Коллаген-тест-1"), "05.03.2026 07:08:09", "3"};
    for (int c = 0; c < CRecordListModel::COL_COUNT; ++c)
        EXPECT_EQ(CRecordListModel::CellText(r, 4, c), expected[c]) << c;

    for (int type : {RECORD_WILLEBRAND, RECORD_COUNTER, RECORD_SHAPE}) {
        CListDataItem other = MakeRecord(type, 4);
        for (int c : {CRecordListModel::COL_DOSE, CRecordListModel::COL_UNIT, CRecordListModel::COL_INDUCER})
            EXPECT_TRUE(CRecordListModel::CellText(other, 0, c).isEmpty()) << type << " " << c;
    }
    r.m_strName = QString(400, QLatin1Char('x'));
    EXPECT_EQ(CRecordListModel::CellText(r, 0, 0).size(), CRecordListModel::kTextMax - 1);
}

TEST(RecordListTest, ColoursAndCheckBoxesOfTheRows)
{
    ViewHost h;
    for (int k = 0; k < 5; ++k)
        h.Add(MakeAggregation(RECORD_MEASUREMENT, 100, k));
    h.Select({0, 1, 2, 3});
    QAbstractItemModel* m = h.m_view->GetListCtrl()->model();
    // Colours 1 to 3 are dark: their rows take the highlight-text colour.
    EXPECT_EQ(m->data(m->index(0, 3), Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 0, 255));
    EXPECT_TRUE(m->data(m->index(2, 0), Qt::ForegroundRole).isValid());
    EXPECT_FALSE(m->data(m->index(3, 0), Qt::ForegroundRole).isValid()); // magenta
    EXPECT_FALSE(m->data(m->index(4, 0), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m->data(m->index(9, 0), Qt::DisplayRole).isValid()); // no such record

    EXPECT_EQ(m->data(m->index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(h.List().GetAt(1)->m_bChecked, 1);
    CRecordListCtrl* list = h.m_view->GetListCtrl();
    list->setCurrentIndex(m->index(4, 2));
    for (int key : {Qt::Key_Space, Qt::Key_Insert, Qt::Key_Space}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &press);
    }
    EXPECT_EQ(h.List().GetAt(4)->m_bChecked, 1);
    SaveForReview(h.m_view->grab().toImage(), "view_list");
}

// The check box of a row, where the list's style puts it.
QRect CheckBoxRect(CRecordListCtrl* list, int nRow)
{
    QStyleOptionViewItem o;
    o.initFrom(list);
    o.rect = list->visualRect(list->model()->index(nRow, 0));
    o.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    o.text = list->model()->index(nRow, 0).data().toString();
    return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, list);
}

// The pixels that differ clearly (by more than half the scale in a colour)
// between two pictures of the same rectangle.
int ClearlyDifferentPixels(const QImage& a, const QImage& b, const QRect& r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            const int d = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue())});
            if (d > 128)
                ++n;
        }
    return n;
}

// Checked and unchecked look clearly apart on every row: the ten curve
// colours, the selection of an eleventh row that gets no colour, and a plain
// row, in both languages.
TEST(RecordListTest, CheckBoxesReadOnEveryRowColour)
{
    for (const bool bRussian : {false, true}) {
        SetTextLanguageRussian(bRussian);
        ViewHost h(2600, 500);
        for (int k = 0; k < 12; ++k)
            h.Add(MakeAggregation(RECORD_MEASUREMENT, 100, k));
        h.Select({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        CRecordListCtrl* list = h.m_view->GetListCtrl();
        const auto shot = [&](bool bChecked) {
            for (int k = 0; k < 12; ++k)
                h.List().GetAt(k)->m_bChecked = bChecked;
            list->Model()->SetRowCount(12);
            return list->viewport()->grab().toImage();
        };
        const QImage unchecked = shot(false), checked = shot(true);
        for (int row = 0; row < 12; ++row) {
            const QRect box = CheckBoxRect(list, row);
            ASSERT_FALSE(box.isEmpty());
            // A check mark is more than a few dots.
            EXPECT_GE(ClearlyDifferentPixels(unchecked, checked, box), box.width())
                << "row " << row << ", colour " << h.List().GetAt(row)->m_nColorIndex;
        }
        // Half of them checked, for the eye.
        for (int k = 0; k < 12; k += 2)
            h.List().GetAt(k)->m_bChecked = 0;
        list->Model()->SetRowCount(12);
        SaveForReview(list->grab().toImage(), QString("view_list_colours_%1").arg(bRussian ? "ru" : "en"));
    }
    SetTextLanguageRussian(false);
}

// Each column at least as wide as the list's font needs for its title, and
// the date column for a whole date and time, in both languages; never
// narrower than the widths the list was laid out for.
TEST(RecordListTest, ColumnsShowTheirTitlesAndAWholeDate)
{
    const int laidOut[CRecordListModel::COL_COUNT] = {120, 120, 60, 30, 60, 100, 60};
    for (const bool bRussian : {false, true}) {
        SetTextLanguageRussian(bRussian);
        ViewHost h;
        CListDataItem r = MakeAggregation(RECORD_MEASUREMENT, 100, 0);
        r.m_timeRecord = {23, 58, 58, 28, 12, 2026};
        h.Add(r);
        CRecordListCtrl* list = h.m_view->GetListCtrl();
        QHeaderView* header = list->horizontalHeader();
        for (int c = 0; c < CRecordListModel::COL_COUNT; ++c) {
            SCOPED_TRACE(header->model()->headerData(c, Qt::Horizontal).toString().toStdString());
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
            EXPECT_GE(list->columnWidth(c), laidOut[c]);
        }
        // What the table itself finds its date cells need.
        const QAbstractItemView* view = list;
        EXPECT_GE(list->columnWidth(CRecordListModel::COL_DATE), view->sizeHintForColumn(CRecordListModel::COL_DATE))
            << bRussian;
    }
    SetTextLanguageRussian(false);
}

TEST(ViewTest, SplitterShareStaysWithinBounds)
{
    ViewHost h;
    CZorvView& v = *h.m_view;
    EXPECT_EQ(v.SplitterX(), 400);
    auto mouse = [&](QEvent::Type type, int x) {
        QMouseEvent e(type, QPointF(x, 300), QPointF(x, 300), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&v, &e);
    };
    mouse(QEvent::MouseButtonPress, 390); // beside the bar: no drag
    mouse(QEvent::MouseMove, 100);
    EXPECT_EQ(v.m_dListShare, 0.4);
    mouse(QEvent::MouseButtonRelease, 100);

    struct Case {
        int x;
        double share;
    };
    for (const Case& c : {Case{0, 0.05}, Case{1000, 0.95}, Case{250, 0.25}}) {
        mouse(QEvent::MouseButtonPress, v.SplitterX() + 3);
        EXPECT_EQ(v.m_nDragMode, 1);
        mouse(QEvent::MouseMove, c.x);
        mouse(QEvent::MouseButtonRelease, c.x);
        EXPECT_EQ(v.m_nDragMode, 0);
        EXPECT_DOUBLE_EQ(v.m_dListShare, c.share) << c.x;
        EXPECT_EQ(v.GetListCtrl()->width(), int(1000 * c.share));
        EXPECT_EQ(v.GetSignalWnd()->x(), int(1000 * c.share) + 6);
        EXPECT_EQ(v.GetSignalWnd()->width(), 1000 - int(1000 * c.share) - 6);
    }
}

TEST(ViewTest, DisplayCommandsAndTheirCheckMarks)
{
    ViewHost h;
    FakeFrame frame;
    CZorvView& v = *h.m_view;
    v.SetFrame(&frame);
    EXPECT_TRUE(frame.Checked(ID_CALIBRATED));
    EXPECT_FALSE(frame.Checked(ID_UNCALIBRATED));
    EXPECT_TRUE(frame.Checked(ID_SHOW_100)); // turned on when the view is made
    EXPECT_EQ(v.m_bShow100, 1);

    struct Case {
        int nCommand;
        int* pSwitch;
        int nAfter;
        int nCheckedItem; // 0: none
        bool bChecked;
    };
    const Case cases[] = {
        {ID_UNCALIBRATED, &v.m_bUncalibrated, 1, ID_UNCALIBRATED, true},
        {ID_CALIBRATED, &v.m_bUncalibrated, 0, ID_CALIBRATED, true},
        {ID_SHOW_100, &v.m_bShow100, 0, ID_SHOW_100, false},
        {ID_WATCH_TAIL, &v.m_bWholeRecord, 1, 0, false},
        {ID_FILTER_OFF, &v.m_bSmoothing, 0, ID_FILTER_OFF, true},
        {ID_WF_ON_LIGHT, &v.m_bWillebrandOnRadius, 0, ID_WF_ON_LIGHT, true},
        {ID_FILTER_OFF, &v.m_bSmoothing, 1, ID_FILTER_OFF, false},
    };
    for (const Case& c : cases) {
        frame.Run(c.nCommand);
        EXPECT_EQ(*c.pSwitch, c.nAfter) << c.nCommand;
        if (c.nCheckedItem) {
            EXPECT_EQ(frame.Checked(c.nCheckedItem), c.bChecked) << c.nCommand;
        }
    }
    EXPECT_FALSE(frame.Checked(ID_UNCALIBRATED));
    EXPECT_FALSE(frame.FindMenuItem(ID_WATCH_TAIL)->isCheckable());

    // A menu that opens asks the state again.
    v.m_bUncalibrated = 1;
    frame.m_updates.at(ID_UNCALIBRATED)(frame.FindMenuItem(ID_UNCALIBRATED));
    frame.m_updates.at(ID_CALIBRATED)(frame.FindMenuItem(ID_CALIBRATED));
    EXPECT_TRUE(frame.Checked(ID_UNCALIBRATED));
    EXPECT_FALSE(frame.Checked(ID_CALIBRATED));

    // A handler kept by the frame after the view is gone does nothing.
    auto handler = frame.m_commands.at(ID_SHOW_100);
    h.m_view.reset();
    handler();
}

class StatusPaneTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { SetTextLanguageRussian(GetParam()); }
    void TearDown() override { SetTextLanguageRussian(false); }
};

TEST_P(StatusPaneTest, PanesOfTheFourChannels)
{
    ViewHost h;
    FakeFrame frame;
    h.m_view->SetFrame(&frame);
    EXPECT_EQ(frame.m_nMinHeight, 23);
    EXPECT_EQ(frame.m_ids, (std::vector<unsigned>{61204, 61205, 61209, 61213, 61206, 61210, 61214, 61207, 61211,
                                                  61215, 61208, 61212, 61216}));
    EXPECT_EQ(frame.m_widths, (std::map<int, int>{{0, 100}, {1, 150}, {2, 70}, {3, 25}, {4, 35}, {5, 10}, {6, 25},
                                                  {7, 35}, {8, 10}, {9, 25}, {10, 35}, {11, 10}, {12, 25}, {13, 35}}));
    EXPECT_EQ(h.m_view->GetChannelLabel(0)->text(), GetParam() ? QString::fromUtf8("1 ячейка") : QString("1 channel"));
    EXPECT_EQ(h.m_view->GetChannelLabel(3)->text(), QString("4:"));
    EXPECT_TRUE(h.m_box.m_prompt.Shown().empty());
}

TEST_P(StatusPaneTest, ARefusedPaneEndsTheSequenceWithAMessage)
{
    ViewHost h;
    FakeFrame frame;
    frame.m_nRefused = 61210;
    h.m_view->SetFrame(&frame);
    EXPECT_EQ(frame.m_ids.size(), 5u);
    const std::vector<ShownMessage> shown = h.m_box.m_prompt.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString("Pane index out of range\nor pane with same ID already exists in the status bar"));
    EXPECT_EQ(shown[0].type & 0xF0, unsigned(MB_ICONSTOP));
    EXPECT_EQ(h.m_view->GetTemperature(1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, StatusPaneTest, ::testing::Bool());

TEST(SlopeDialogTest, AcceptsOneToAThousandSeconds)
{
    ViewHost h;
    CZorvView& v = *h.m_view;
    EXPECT_EQ(v.m_nSlopeHalfInterval, 10);
    CSlopeParamsDlg dlg(&v);
    dlg.DoDataExchange(true);
    EXPECT_EQ(dlg.HalfIntervalEdit()->text(), QString("10"));

    for (const char* text : {"0", "1001", "-5", "abc", ""}) {
        dlg.HalfIntervalEdit()->setText(text);
        dlg.accept();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << text;
        EXPECT_EQ(v.m_nSlopeHalfInterval, 10) << text;
    }
    EXPECT_EQ(h.m_box.m_prompt.Shown().size(), 5u);

    dlg.HalfIntervalEdit()->setText("25");
    dlg.ShowSlopeCheck()->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(v.m_nSlopeHalfInterval, 25);
    EXPECT_EQ(v.m_bShowSlope, 1);
    EXPECT_EQ(g_settings.GetDeviceProfileInt(profile::SlopeHalfInterval), 25);

    // Cancel keeps what was confirmed; the next opening shows it.
    dlg.DoDataExchange(true);
    dlg.HalfIntervalEdit()->setText("7");
    dlg.reject();
    EXPECT_EQ(v.m_nSlopeHalfInterval, 25);
    dlg.DoDataExchange(true);
    EXPECT_EQ(dlg.HalfIntervalEdit()->text(), QString("25"));
}

} // namespace
} // namespace zorv::test
