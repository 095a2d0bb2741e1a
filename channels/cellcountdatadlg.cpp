/*
 * Builds and runs the counter-results dialog: a five-column result list above the all-records
 * toggle, Print and Close. FillList rebuilds the visible rows and the counter's print list
 * together from the document's counter records, so Print previews what is listed. OnAllRecords
 * switches between today and all records and refills; OnShowOrHide refills with the current
 * choice.
 */
#include "channels/cellcountdatadlg.h"

#include "channels/counter.h"
#include "channels/proceduretexts.h"
#include "channels/resultlist.h"
#include "res/texts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {

CCellCountDataDlg::CCellCountDataDlg(CZorvDoc* pDoc, CCounter* pCounter, QWidget* pParent)
    : CResultListDlg(pDoc, IDD, pParent)
    , m_pCounter(pCounter)
{
    m_pList = new CResultList(IDC_LIST,
                              {{LoadText(IDS_COMMENT_LABEL), 120},
                               {LoadText(IDS_COUNTER_CONCENTRATION), 140},
                               {LoadText(IDS_COUNTER_EXTINCTION), 100},
                               {LoadText(IDS_RESULT_DATE_TIME), 120},
                               {LoadText(IDS_COUNTER_MESSAGES), 150}},
                              this);
    auto* close = MakeDialogButton(this, "IDOK", IDS_CLOSE);
    auto* print = MakeDialogButton(this, IDC_PRINT, IDS_PRINT);
    m_pAllRecords = MakeDialogButton(this, IDC_ALL_RECORDS, IDS_PROC_ALL_RESULTS);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(print, &QPushButton::clicked, this, &CCellCountDataDlg::OnPrint);
    connect(m_pAllRecords, &QPushButton::clicked, this, &CCellCountDataDlg::OnAllRecords);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pAllRecords);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList, 1);
    layout->addLayout(buttons);
    resize(m_pList->minimumWidth() + 24, 320);
}

void CCellCountDataDlg::FillList(bool bAllRecords)
{
    // The rows and the print list are cleared together so they stay in step; without a counter
    // only the rows are rebuilt.
    m_pList->DeleteAllItems();
    if (m_pCounter)
        m_pCounter->m_arrResults.clear();
    const ListViewItems* pList = Records();
    for (const CListDataItem* r : ResultRecords(pList, RECORD_COUNTER, bAllRecords, true)) {
        const CounterBlock b = ReadCounterBlock(*r);
        QString messages;
        // Both flags join with one space between their texts; with neither flag the messages
        // column stays empty.
        if (b.bContaminated)
            messages = LoadText(IDS_COUNTER_ZA_CONTAMINATED);
        if (b.bOpaque) {
            if (!messages.isEmpty())
                messages += u' ';
            messages += LoadText(IDS_COUNTER_ZA_OPAQUE);
        }
        // Concentration shows as a whole number and extinction with two decimals, e.g. 1234.6 and
        // 0.4567 appear as 1235 and 0.46; the print list keeps the unrounded values plus the
        // standard deviation.
        m_pList->AppendRow({r->m_strComment, QString::asprintf("%.0f", b.dConcentration),
                            QString::asprintf("%.2f", b.dExtinction), FormatRecordTime(r->m_timeRecord), messages});
        if (m_pCounter)
            m_pCounter->m_arrResults.push_back({r->m_strComment, b.dConcentration, b.dExtinction, b.dStdDev});
    }
}

void CCellCountDataDlg::OnAllRecords()
{
    m_bAllRecords = !m_bAllRecords;
    // The button names the other choice, so after switching to all records it offers today.
    m_pAllRecords->setText(LoadText(m_bAllRecords ? IDS_COUNTER_TODAY : IDS_COUNTER_ALL_RECORDS));
    FillList(m_bAllRecords != 0);
}

void CCellCountDataDlg::OnPrint()
{
    if (m_fnPrintPreview)
        m_fnPrintPreview();
}

void CCellCountDataDlg::done(int r)
{
    if (m_fnClose)
        m_fnClose();
    QDialog::done(r);
}

void CCellCountDataDlg::OnShowOrHide() { FillList(m_bAllRecords != 0); }

} // namespace zorv
