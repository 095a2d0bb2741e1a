/*
 * Lists the saved shape-factor records with their comment, shape factor, extinction and time. The
 * constructor builds the four-column list with an "All entries" and a Close button. FillList
 * clears the list and appends one row per record that ResultRecords returns for RECORD_SHAPE,
 * decoding each record's parameter block. Each show or hide refills the list with bAllRecords
 * false, and a click on "All entries" refills it with true until the next show or hide.
 */
#include "channels/shapedatadlg.h"

#include "channels/proceduretexts.h"
#include "channels/resultlist.h"
#include "channels/shapeevaluator.h"
#include "res/texts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {

CShapeDataDlg::CShapeDataDlg(CZorvDoc* pDoc, QWidget* pParent)
    : CResultListDlg(pDoc, IDD, pParent)
{
    m_pList = new CResultList(IDC_LIST,
                              {{LoadText(IDS_COMMENT_LABEL), 120},
                               {LoadText(IDS_SHAPE_FACTOR_COLUMN), 110},
                               {LoadText(IDS_COUNTER_EXTINCTION), 80},
                               {LoadText(IDS_RESULT_DATE_TIME), 120}},
                              this);
    auto* all = MakeDialogButton(this, IDC_ALL_ENTRIES, IDS_PROC_ALL_ENTRIES);
    auto* close = MakeDialogButton(this, "IDCANCEL", IDS_CLOSE);
    connect(all, &QPushButton::clicked, this, [this] { FillList(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList, 1);
    layout->addLayout(buttons);
    // The width leaves 24 pixels beyond the list's minimum width; the height starts at 300 and the
    // list takes any extra height (stretch 1).
    resize(m_pList->minimumWidth() + 24, 300);
}

void CShapeDataDlg::FillList(bool bAllRecords)
{
    m_pList->DeleteAllItems();
    const ListViewItems* pList = Records();
    for (const CListDataItem* r : ResultRecords(pList, RECORD_SHAPE, bAllRecords, true)) {
        // The factor and the extinction come from the parameter block that WriteShapeBlock in the
        // evaluator stored, read through the same layout.
        const ShapeBlock b = ReadShapeBlock(*r);
        // Both values are shown with two decimals, so 26.304 appears as "26.30".
        m_pList->AppendRow({r->m_strComment, QString::asprintf("%.2f", b.dShapeFactor),
                            QString::asprintf("%.2f", b.dExtinction), FormatRecordTime(r->m_timeRecord)});
    }
}

void CShapeDataDlg::OnShowOrHide() { FillList(false); }

} // namespace zorv
