/*
 * Recomputes each saved counter record from its stored light-level and mean-radius curves. The ZA
 * window counts from nZaStart, and the PRP window counts back from the record's end. SumWindow
 * turns each point into the P and G sums. RecalcCounterRecord derives means, the denominator and
 * the results from these sums, and CounterRecalcTexts formats them. The dialog reads the windows
 * and the factor from its edits, and Recalculate rebuilds the list and m_rows together, so row i
 * of each matches.
 */
#include "channels/counterrecalcdlg.h"

#include "channels/proceduretexts.h"
#include "channels/resultlist.h"
#include "lib/parsenumber.h"
#include "res/texts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zorv {
namespace {

constexpr double kLevelScale = 0.048828125; // 25 / 512
constexpr double kLevelFloor = 10.0;

// A window of nLength points from nFirst inside 0..nPoints-1.
bool WindowInside(int64_t nFirst, int64_t nLength, int64_t nPoints)
{
    // The sum is taken in int64_t, so large lengths cannot overflow. Example: with 100 points,
    // first 90 and length 10 give 100 ≤ 100, which is inside; length 11 is outside.
    return nLength >= 1 && nFirst >= 0 && nFirst + nLength <= nPoints;
}

struct WindowSums {
    double p = 0;  // sum of P
    double p2 = 0; // sum of P squared
    double g = 0;  // sum of G
};

// The caller must have checked the window with WindowInside, because nothing here bounds j. Since
// g is at least 10, the division never divides by zero. When the level is at or above 204.8, g
// equals ll × 25/512 and the level cancels out of p, leaving sqrt(200) × radius × 512/25. Example:
// a level of 1024 gives g = 50, and a level of 100 gives 4.88, which rises to the floor of 10.
WindowSums SumWindow(const CListDataItem& item, int nFirst, int nLength)
{
    WindowSums s;
    for (int j = nFirst; j < nFirst + nLength; ++j) {
        const double ll = item.m_pLightLevel[j];
        double g = ll * kLevelScale;
        if (g < kLevelFloor)
            g = kLevelFloor;
        const double n = std::sqrt(200.0) * item.m_pMeanRadius[j] * ll / 512.0;
        const double p = n * 512.0 / g;
        s.p += p;
        s.p2 += p * p;
        s.g += g;
    }
    return s;
}

bool IsZeroOrNan(double v) { return std::isnan(v) || v == 0.0; }

} // namespace

bool RecalcCounterRecord(const CListDataItem& item, CounterRecalcParams& p, CounterRecalcRow& row)
{
    // This writes into p by reference, so the cut stays in the caller's parameters for every later
    // record. Example: with offset 5 and length 10, the length becomes 5 and the window is the
    // last 5 points.
    if (p.nPrpOffset < p.nPrpLength)
        p.nPrpLength = p.nPrpOffset;
    const int n = item.m_nPoints;
    if (!item.m_pLightLevel || !item.m_pMeanRadius)
        return false;
    // With 100 points and offset 10, the PRP window starts at 90 and covers points 90 to 99; a
    // negative offset puts the start past the end and fails the check.
    const int64_t nPrpFirst = int64_t(n) - p.nPrpOffset;
    if (!WindowInside(p.nZaStart, p.nZaLength, n) || !WindowInside(nPrpFirst, p.nPrpLength, n))
        return false;

    const WindowSums za = SumWindow(item, p.nZaStart, p.nZaLength);
    const WindowSums prp = SumWindow(item, int(nPrpFirst), p.nPrpLength);
    const double a1 = za.p / p.nZaLength;
    const double g1 = za.g / p.nZaLength;
    const double a2 = prp.p / p.nPrpLength;
    const double q2 = prp.p2 / p.nPrpLength;
    const double g2 = prp.g / p.nPrpLength;
    if (IsZeroOrNan(a2))
        return false;
    // d divides both the concentration and the standard deviation below, hence the zero or NaN
    // check that comes first.
    const double d = a2 * a2 - a1 * a1 * p.dFactor;
    if (IsZeroOrNan(d))
        return false;
    // g1 and g2 are means of values of at least 10, so for finite levels the ratio is positive and
    // the logarithm is defined.
    const double e = std::log(g1 / g2);

    row.strComment = item.m_strComment;
    row.time = item.m_timeRecord;
    row.dExtinction = e;
    row.dConcentration = 6000 * e * e * 20000 / d;
    // Rounding can make q2 − a2² slightly negative; the clamp keeps sqrt from returning NaN.
    row.dStdDev = std::sqrt(std::max(0.0, q2 - a2 * a2)) * (a2 / d);
    row.dZaLevel = g1;
    row.dPrpLevel = g2;
    row.dZaFluct = a1;
    row.dPrpFluct = a2;
    row.dPrpFluct2 = q2;
    row.dDenominator = d;
    row.nZaFirst = p.nZaStart;
    row.nZaEnd = p.nZaStart + p.nZaLength;
    row.nPrpFirst = int(nPrpFirst);
    row.nPrpEnd = int(nPrpFirst) + p.nPrpLength;
    return true;
}

// The order and count must match the eleven column headers built in the constructor.
QStringList CounterRecalcTexts(const CounterRecalcRow& r)
{
    return {r.strComment,
            QString::asprintf("%.0f", r.dConcentration),
            QString::asprintf("%.1f", r.dStdDev * 100),
            QString::asprintf("%.2f", r.dExtinction),
            QString::asprintf("%.2f", r.dZaLevel),
            QString::asprintf("%.2f", r.dPrpLevel),
            QString::asprintf("%.2f", r.dZaFluct),
            QString::asprintf("%.2f", r.dPrpFluct),
            QString::asprintf("%.2f", r.dPrpFluct2),
            QString::asprintf("%.2f", r.dDenominator),
            FormatRecordTime(r.time)};
}

CCounterRecalcDlg::CCounterRecalcDlg(CZorvDoc* pDoc, CCounter* pCounter, QWidget* pParent)
    : CResultListDlg(pDoc, IDD, pParent)
    , m_pCounter(pCounter)
{
    // The headers are eleven consecutive text IDs starting at IDS_RECALC_FIRST_COLUMN, matched one
    // to one with these widths and with the eleven texts of CounterRecalcTexts.
    const int widths[] = {120, 40, 40, 40, 60, 60, 60, 60, 80, 80, 120};
    std::vector<ResultColumn> columns;
    for (int c = 0; c < 11; ++c)
        columns.push_back({LoadText(IDS_RECALC_FIRST_COLUMN + c), widths[c]});
    m_pList = new CResultList(IDC_LIST, columns, this);

    auto makeEdit = [this](int nID, const QString& text, bool bReadOnly) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(QString::number(nID));
        edit->setReadOnly(bReadOnly);
        edit->setMaximumWidth(90);
        return edit;
    };
    // The edits start from the defaults in m_params. OnTranslation reads them back by index 0 to
    // 4, so this order and the order there must agree.
    const int ids[] = {IDC_ZA_START, IDC_ZA_LENGTH, IDC_PRP_OFFSET, IDC_PRP_LENGTH};
    const int values[] = {m_params.nZaStart, m_params.nZaLength, m_params.nPrpOffset, m_params.nPrpLength};
    for (int k = 0; k < 4; ++k)
        m_pEdits[k] = makeEdit(ids[k], QString::number(values[k]), false);
    m_pEdits[4] = makeEdit(IDC_FACTOR, QString::asprintf("%f", m_params.dFactor), false);
    // These two edits are read-only and outside m_pEdits, so OnTranslation never reads them.
    auto* fiveSevenths = makeEdit(IDC_FIVE_SEVENTHS, QStringLiteral("0.7142"), true);
    auto* sixSevenths = makeEdit(IDC_SIX_SEVENTHS, QStringLiteral("0.8571"), true);

    auto* background = new QGroupBox(LoadText(IDS_PROC_BACKGROUND), this);
    auto* grid = new QGridLayout(background);
    grid->addWidget(new QLabel(LoadText(IDS_PROC_START), background), 0, 1);
    grid->addWidget(new QLabel(LoadText(IDS_PROC_TIME), background), 0, 2);
    grid->addWidget(new QLabel(LoadText(IDS_PROC_ZA), background), 1, 0);
    grid->addWidget(m_pEdits[0], 1, 1);
    grid->addWidget(m_pEdits[1], 1, 2);
    grid->addWidget(new QLabel(LoadText(IDS_PROC_PRP), background), 2, 0);
    grid->addWidget(m_pEdits[2], 2, 1);
    grid->addWidget(m_pEdits[3], 2, 2);
    grid->addWidget(new QLabel(LoadText(IDS_PROC_FROM_THE_END), background), 3, 1);
    grid->addWidget(new QLabel(LoadText(IDS_PROC_FACTOR_SHARES_ZA), background), 4, 0, 1, 2);
    grid->addWidget(m_pEdits[4], 4, 2);

    auto* shares = new QGridLayout;
    shares->addWidget(new QLabel(LoadText(IDS_PROC_FIVE_SEVENTHS), this), 0, 0);
    shares->addWidget(fiveSevenths, 0, 1);
    shares->addWidget(new QLabel(LoadText(IDS_PROC_SIX_SEVENTHS), this), 1, 0);
    shares->addWidget(sixSevenths, 1, 1);

    auto* translation = MakeDialogButton(this, IDC_TRANSLATION, IDS_PROC_TRANSLATION);
    auto* exit = MakeDialogButton(this, "IDCANCEL", IDS_PROC_EXIT);
    connect(translation, &QPushButton::clicked, this, &CCounterRecalcDlg::OnTranslation);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addLayout(shares);
    buttons->addStretch();
    buttons->addWidget(translation);
    buttons->addWidget(exit);

    auto* top = new QHBoxLayout;
    top->addWidget(background);
    top->addLayout(buttons);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pList, 1);
    resize(m_pList->minimumWidth() + 24, 420);
}

void CCounterRecalcDlg::Recalculate(bool bAllRecords)
{
    // Everything is cleared before the loop, so records that now fail leave no earlier rows behind
    // in the list, m_rows or the counter's results.
    m_pList->DeleteAllItems();
    m_rows.clear();
    if (m_pCounter)
        m_pCounter->m_arrResults.clear();
    const ListViewItems* pList = Records();
    for (const CListDataItem* r : ResultRecords(pList, RECORD_COUNTER, bAllRecords, false)) {
        CounterRecalcRow row;
        // Failing records are skipped without a message. A PRP length cut by the first record
        // stays cut for all the records after it, while the edit still shows the entered value.
        if (!RecalcCounterRecord(*r, m_params, row))
            continue;
        m_pList->AppendRow(CounterRecalcTexts(row));
        m_rows.push_back(row);
    }
}

void CCounterRecalcDlg::OnTranslation()
{
    m_params.nZaStart = TextToInt(m_pEdits[0]->text());
    m_params.nZaLength = TextToInt(m_pEdits[1]->text());
    m_params.nPrpOffset = TextToInt(m_pEdits[2]->text());
    m_params.nPrpLength = TextToInt(m_pEdits[3]->text());
    m_params.dFactor = ParseDoubleC(m_pEdits[4]->text());
    Recalculate(m_bAllRecords != 0);
}

// Showing or hiding reruns with the parameters of the last Translation, not with edits that have
// not been applied.
void CCounterRecalcDlg::OnShowOrHide() { Recalculate(m_bAllRecords != 0); }

} // namespace zorv
