/*
 * Lets the user collect pairs of counted and true values and turn them into a new counter
 * coefficient for m_nChannel. The coefficient is read once, on the first show. Calculate and
 * Default each write it to the settings store at once and refresh the read-only edit. Calculate
 * scales the current m_nCoef by the mean ratio of the rows, so the result depends on the
 * coefficient that was in use when the counted values were taken.
 */
#include "channels/countercalibrationdlg.h"

#include "channels/counter.h"
#include "channels/proceduretexts.h"
#include "channels/resultlist.h"
#include "instrument/measurementengine.h"
#include "lib/prompt.h"
#include "records/settingsstore.h"
#include "res/texts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace zorv {

// Both references are bound here for the dialog's whole life; null pointers make them refer to the
// global settings and engine.
CCounterCalibrationDlg::CCounterCalibrationDlg(QWidget* pParent, CSettingsStore* pStore, CMeasurementEngine* pEngine)
    : QDialog(pParent)
    , m_store(pStore ? *pStore : g_settings)
    , m_engine(pEngine ? *pEngine : g_engine)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadText(IDD));

    // Two columns, counted then true; OnCalculate reads them back as columns 0 and 1, so their
    // order here must stay.
    m_pList = new CResultList(IDC_LIST,
                              {{LoadText(IDS_COUNTER_COUNTED), 140}, {LoadText(IDS_COUNTER_TRUE_VALUE), 130}}, this);
    auto makeEdit = [this](int nID) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(nID));
        return edit;
    };
    m_pCounted = makeEdit(IDC_COUNTED);
    m_pTrue = makeEdit(IDC_TRUE);
    // Only a display: the coefficient changes by Calculate and Default alone.
    m_pCoef = makeEdit(IDC_COEF);
    m_pCoef->setReadOnly(true);

    auto* add = MakeDialogButton(this, IDC_ADD, IDS_PROC_ADD);
    auto* calculate = MakeDialogButton(this, IDC_CALCULATE, IDS_PROC_CALCULATE);
    auto* deflt = MakeDialogButton(this, IDC_DEFAULT, IDS_PROC_DEFAULT);
    auto* exit = MakeDialogButton(this, "IDCANCEL", IDS_PROC_EXIT);
    connect(add, &QPushButton::clicked, this, &CCounterCalibrationDlg::OnAdd);
    connect(calculate, &QPushButton::clicked, this, &CCounterCalibrationDlg::OnCalculate);
    connect(deflt, &QPushButton::clicked, this, &CCounterCalibrationDlg::OnDefault);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* addGroup = new QGroupBox(LoadText(IDS_PROC_ADD_DATA), this);
    auto* addLayout = new QVBoxLayout(addGroup);
    addLayout->addWidget(new QLabel(LoadText(IDS_PROC_COUNTED_LABEL), addGroup));
    addLayout->addWidget(m_pCounted);
    addLayout->addWidget(new QLabel(LoadText(IDS_PROC_TRUE_LABEL), addGroup));
    addLayout->addWidget(m_pTrue);
    addLayout->addWidget(add);

    auto* coefGroup = new QGroupBox(LoadText(IDS_PROC_COEFFICIENT), this);
    auto* coefLayout = new QVBoxLayout(coefGroup);
    coefLayout->addWidget(m_pCoef);
    auto* coefButtons = new QHBoxLayout;
    coefButtons->addWidget(calculate);
    coefButtons->addWidget(deflt);
    coefLayout->addLayout(coefButtons);

    auto* side = new QVBoxLayout;
    side->addWidget(addGroup);
    side->addWidget(coefGroup);
    side->addStretch();
    side->addWidget(exit);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pList);
    layout->addLayout(side);
    resize(m_pList->width() + 240, 300);
}

void CCounterCalibrationDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag limits OnInitDialog to the first show, so hiding and showing again does not reload
    // a coefficient over one just calculated. m_nChannel must be set before that first show,
    // because OnInitDialog reads it.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
}

void CCounterCalibrationDlg::OnInitDialog()
{
    m_nCoef = LoadCounterCoef(m_store, m_engine, m_nChannel);
    ShowCoef();
}

void CCounterCalibrationDlg::ShowCoef() { m_pCoef->setText(QString::number(m_nCoef)); }

void CCounterCalibrationDlg::OnAdd()
{
    const int nCounted = TextToInt(m_pCounted->text());
    const int nTrue = TextToInt(m_pTrue->text());
    // Only zero is refused, so negative numbers do enter the list; this is why OnCalculate must
    // check the sign of its result.
    if (nCounted == 0 || nTrue == 0) {
        AfxMessageBox(IDS_COUNTER_ENTER_NONZERO, MB_OK);
        return;
    }
    m_pList->AppendRow({QString::asprintf("%i", nCounted), QString::asprintf("%i", nTrue)});
    m_pCounted->clear();
    m_pTrue->clear();
}

void CCounterCalibrationDlg::OnCalculate()
{
    const int n = m_pList->GetItemCount();
    if (n == 0) {
        AfxMessageBox(IDS_COUNTER_ADD_ITEMS, MB_OK);
        return;
    }
    double dSum = 0;
    for (int i = 0; i < n; ++i) {
        const int nCounted = TextToInt(m_pList->GetItemText(i, 0));
        const int nTrue = TextToInt(m_pList->GetItemText(i, 1));
        // For rows added through OnAdd, nCounted is never zero, because OnAdd refuses zero.
        dSum += double(nTrue) / double(nCounted);
    }
    // Example: coefficient 1000 and rows 100/110 and 200/210 give ratios 1.1 and 1.05 with a sum
    // of 2.15, so 1000 × 2.15 / 2 = 1075. The product is taken in double, so a large coefficient
    // cannot overflow int before the range check.
    const double dCoef = std::trunc(m_nCoef * dSum / n);
    // A coefficient of 0 would be taken for none at the next run; a negative
    // one or one beyond int is no coefficient at all.
    if (!(dCoef >= 1 && dCoef <= INT_MAX)) {
        AfxMessageBox(IDS_PROC_COEF_OUT_OF_RANGE, MB_OK);
        return;
    }
    m_nCoef = static_cast<int>(dCoef);
    StoreCounterCoef(m_store, m_nChannel, m_nCoef);
    ShowCoef();
    // The rows are dropped only after a coefficient has been stored; a refused result keeps them
    // for another try.
    m_pList->DeleteAllItems();
}

void CCounterCalibrationDlg::OnDefault()
{
    // Any rows already collected stay in the list.
    m_nCoef = m_engine.GetDefaultCounterCoef(m_nChannel);
    StoreCounterCoef(m_store, m_nChannel, m_nCoef);
    ShowCoef();
}

} // namespace zorv
