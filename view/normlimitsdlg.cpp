/*
 * Edits the view's norm-limit list one dose at a time. The combo box lists each entry's dose at
 * two decimals. Picking an item copies the matching entry into the shared fields, and Save copies
 * the fields back into that entry, then stores the whole list, the show flag and the colour
 * through g_settings. Add, Del and the colour change the view's list or colour in place and then
 * call Changed, which repaints the preview and the view's curves. The preview frame paints by
 * calling DrawPreview, which draws from the view's flags and the band of m_fDose.
 */
#include "view/normlimitsdlg.h"

#include "dialogs/modaldialog.h"
#include "lib/numbertext.h"
#include "lib/parsenumber.h"
#include "lib/prompt.h"
#include "records/settingsstore.h"
#include "res/texts.h"
#include "view/addlimitsdlg.h"
#include "view/signalwnd.h"
#include "view/zorvview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace zorv {
namespace {

// The colour dialog starts here, whatever the band's colour.
constexpr COLORREF kLightGrey = 0xD3D3D3;

// The combo items and FindShownEntry compare these texts, so both must be made by this one
// function.
QString DoseText(double dose) { return FormatFixed(dose, 2); }

// A bound as the store reads it: 0 when the text is no number.
double BoundOf(const QLineEdit* e)
{
    QString text = e->text();
    // The text is parsed into a float, so a bound keeps only float precision even though the entry
    // holds a double.
    float f = 0;
    return ParseNumber(text, &f) ? double(f) : 0.0;
}

// The frame that shows the dialog's preview.
class CNormPreview : public QFrame {
public:
    // The object name lets a test find the frame by IDC_PREVIEW; all drawing is left to the
    // dialog.
    CNormPreview(const CNormLimitsDlg* pDlg, QWidget* parent)
        : QFrame(parent), m_pDlg(pDlg)
    {
        setObjectName(QString::number(CNormLimitsDlg::IDC_PREVIEW));
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMinimumSize(320, 320);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The origin moves to the contents' top-left and drawing is clipped to their size, so
        // DrawPreview works in 0..W by 0..H inside the box frame.
        const QRect r = contentsRect();
        p.translate(r.topLeft());
        p.setClipRect(QRect(QPoint(), r.size()));
        p.setPen(MakePen(Qt::black, 1));
        m_pDlg->DrawPreview(p, r.width(), r.height());
    }

private:
    const CNormLimitsDlg* m_pDlg;
};

} // namespace

// Every control is named by its control id so that Edit and Check can find it. With a null view
// the controls are built but left empty.
CNormLimitsDlg::CNormLimitsDlg(CZorvView* pView, QWidget* parent)
    : QDialog(parent), m_pView(pView)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadText(IDS_NORM_TITLE));
    auto check = [this](int nID, int nTextId) {
        auto* c = new QCheckBox(LoadText(nTextId), this);
        c->setObjectName(QString::number(nID));
        return c;
    };
    auto button = [this](int nID, int nTextId) {
        auto* b = new QPushButton(LoadText(nTextId), this);
        b->setObjectName(QString::number(nID));
        // With autoDefault off, Enter in an edit goes to Close, the only default button, rather
        // than to whichever button last had focus.
        b->setAutoDefault(false);
        return b;
    };

    auto* left = new QVBoxLayout;
    left->addWidget(check(IDC_SHOW_NORM_LIMITS, IDS_SHOW_NORM_LIMITS));
    auto* doseRow = new QGridLayout;
    doseRow->addWidget(new QLabel(LoadText(IDS_LABEL_CONCENTRATION), this), 0, 0, 1, 3);
    m_pDose = new QComboBox(this);
    m_pDose->setObjectName(QString::number(IDC_DOSE));
    m_pDose->setEditable(false);
    doseRow->addWidget(m_pDose, 1, 0);
    QPushButton* pAdd = button(IDC_ADD, IDS_ADD);
    QPushButton* pDel = button(IDC_DEL, IDS_DEL);
    doseRow->addWidget(pAdd, 1, 1);
    doseRow->addWidget(pDel, 1, 2);
    left->addLayout(doseRow);

    left->addWidget(MakeNormCurveGroup(this, true));
    left->addWidget(MakeNormCurveGroup(this, false));
    left->addWidget(MakeNormTimeGroup(this));

    QPushButton* pColor = button(IDC_NORM_COLOR, IDS_NORM_COLOR);
    QPushButton* pSave = button(IDC_SAVE, IDS_LIMITS_SAVE);
    QPushButton* pClose = button(IDC_CLOSE, IDS_CLOSE);
    pClose->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pColor);
    buttons->addWidget(pSave);
    buttons->addWidget(pClose);
    left->addStretch(1);
    left->addLayout(buttons);

    m_pPreview = new CNormPreview(this, this);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(m_pPreview, 1);

    // The index argument is dropped; OnSelChangeDose reads the selection itself.
    connect(m_pDose, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeDose(); });
    connect(pAdd, &QPushButton::clicked, this, &CNormLimitsDlg::OnAdd);
    connect(pDel, &QPushButton::clicked, this, &CNormLimitsDlg::OnDel);
    connect(pSave, &QPushButton::clicked, this, &CNormLimitsDlg::OnSave);
    connect(pColor, &QPushButton::clicked, this, &CNormLimitsDlg::OnNormColor);
    connect(pClose, &QPushButton::clicked, this, &CNormLimitsDlg::accept);

    if (m_pView)
        m_crBand = m_pView->m_crNormLimits;
    // Runs last, so that every control the fill touches already exists.
    OnInitDialog();
}

QLineEdit* CNormLimitsDlg::Edit(int nID) const { return NormEdit(this, nID); }
QCheckBox* CNormLimitsDlg::Check(int nID) const { return NormCheck(this, nID); }

int CNormLimitsDlg::DoModal() { return RunModal(*this); }

void CNormLimitsDlg::OnInitDialog()
{
    if (!m_pView)
        return;
    {
        // Blocked so that clearing and refilling fire no OnSelChangeDose on a half-built list.
        const QSignalBlocker block(m_pDose);
        m_pDose->clear();
        for (const NormLimit& e : m_pView->m_arrNormLimits)
            m_pDose->addItem(DoseText(e.dose));
    }
    // With an empty list the fields keep what they showed and the show-limits box is left as it
    // was.
    if (m_pView->m_arrNormLimits.empty())
        return;
    {
        const QSignalBlocker block(m_pDose);
        m_pDose->setCurrentIndex(0);
    }
    // The refill already makes the first item current while signals are blocked, so no signal
    // would come; the fields are filled by this explicit call.
    OnSelChangeDose();
    Check(IDC_SHOW_NORM_LIMITS)->setChecked(m_pView->m_bShowNormLimits != 0);
}

NormLimit* CNormLimitsDlg::FindShownEntry() const
{
    if (!m_pView || m_pDose->currentIndex() < 0)
        return nullptr;
    // Matched by text, not by index, so two entries whose doses print alike, such as 1.004 and
    // 1.001 (both "1.00"), both resolve to the first.
    const QString text = m_pDose->currentText();
    for (NormLimit& e : m_pView->m_arrNormLimits)
        if (DoseText(e.dose) == text)
            return &e;
    return nullptr;
}

void CNormLimitsDlg::OnSelChangeDose()
{
    const NormLimit* e = FindShownEntry();
    if (!e)
        return;
    // The preview looks its band up by this dose.
    m_fDose = float(e->dose);
    Edit(IDC_HI_LIGHT)->setText(FormatFixed(e->hiLightCnt, 2));
    Edit(IDC_LOW_LIGHT)->setText(FormatFixed(e->lowLightCnt, 2));
    Edit(IDC_HI_RADIUS)->setText(FormatFixed(e->hiMeanRds, 2));
    Edit(IDC_LOW_RADIUS)->setText(FormatFixed(e->lowMeanRds, 2));
    Check(IDC_SHOW_LIGHT)->setChecked(e->bShowLightCnt != 0);
    Check(IDC_SHOW_RADIUS)->setChecked(e->bShowMeanRds != 0);
    Check(IDC_SHOW_LIGHT_MAX)->setChecked(e->bShowLightCntMax != 0);
    Check(IDC_SHOW_RADIUS_MAX)->setChecked(e->bShowMeanRdsMax != 0);
    Check(IDC_SHOW_NORM_VALUE)->setChecked(e->bShowNormValue != 0);
    Edit(IDC_NORM_TIME)->setText(QString::number(e->secNormValueTime));
    m_pPreview->update();
}

void CNormLimitsDlg::OnSave()
{
    // With an empty list nothing is stored, not even the show flag.
    if (!m_pView || m_pView->m_arrNormLimits.empty())
        return;
    // If no entry matches the selected text, no fields are written, but the list is still stored
    // with the show flag.
    if (NormLimit* e = FindShownEntry()) {
        e->hiLightCnt = BoundOf(Edit(IDC_HI_LIGHT));
        e->lowLightCnt = BoundOf(Edit(IDC_LOW_LIGHT));
        e->hiMeanRds = BoundOf(Edit(IDC_HI_RADIUS));
        e->lowMeanRds = BoundOf(Edit(IDC_LOW_RADIUS));
        e->bShowLightCnt = Check(IDC_SHOW_LIGHT)->isChecked() ? 1 : 0;
        e->bShowMeanRds = Check(IDC_SHOW_RADIUS)->isChecked() ? 1 : 0;
        e->bShowLightCntMax = Check(IDC_SHOW_LIGHT_MAX)->isChecked() ? 1 : 0;
        e->bShowMeanRdsMax = Check(IDC_SHOW_RADIUS_MAX)->isChecked() ? 1 : 0;
        e->bShowNormValue = Check(IDC_SHOW_NORM_VALUE)->isChecked() ? 1 : 0;
        // Whole seconds, within what the store's integer holds.
        const double seconds = BoundOf(Edit(IDC_NORM_TIME));
        // For example 12.9 gives 12, and 5e9 gives INT_MAX.
        e->secNormValueTime = int(std::min(std::trunc(seconds), double(INT_MAX)));
    }
    m_pView->m_bShowNormLimits = Check(IDC_SHOW_NORM_LIMITS)->isChecked() ? 1 : 0;
    g_settings.SaveNormLimits(m_pView->m_arrNormLimits, m_pView->m_bShowNormLimits, m_pView->m_crNormLimits);
    Changed();
}

void CNormLimitsDlg::OnNormColor()
{
    QColor chosen;
    // The dialog starts at light grey, not at m_crBand. A cancel or a null view leaves the colour
    // as it was, yet Changed still repaints.
    if (ChooseColor(this, ColorFromRef(kLightGrey), chosen) && m_pView) {
        m_crBand = RGBRef(chosen.red(), chosen.green(), chosen.blue());
        m_pView->m_crNormLimits = m_crBand;
    }
    Changed();
}

void CNormLimitsDlg::OnAdd()
{
    CAddLimitsDlg dlg;
    if (dlg.DoModal() != QDialog::Accepted || !m_pView)
        return;
    // Appended at the end; OnInitDialog then refills the combo and shows the first entry, not the
    // new one.
    m_pView->m_arrNormLimits.push_back(dlg.Entry());
    OnInitDialog();
    Changed();
}

void CNormLimitsDlg::OnDel()
{
    // Asks first; a cancel, a null view or an empty list deletes nothing.
    if (AfxMessageBox(IDS_CONTINUE_QUESTION, MB_OKCANCEL | MB_ICONQUESTION) != IDOK || !m_pView ||
        m_pView->m_arrNormLimits.empty())
        return;
    if (const NormLimit* e = FindShownEntry())
        m_pView->m_arrNormLimits.erase(m_pView->m_arrNormLimits.begin() + (e - m_pView->m_arrNormLimits.data()));
    // Once the last entry is gone, the combo is emptied and the fields keep the deleted entry's
    // values.
    OnInitDialog();
    Changed();
}

void CNormLimitsDlg::Changed()
{
    m_pPreview->update();
    if (m_pView)
        m_pView->UpdateCurves();
}

void CNormLimitsDlg::DrawPreview(QPainter& dc, int W, int H) const
{
    if (!m_pView)
        return;
    // Percent labels and bands appear only for a calibrated view that was not imported; otherwise
    // the labels are raw and no band is drawn.
    const bool bPercent = !m_pView->m_bUncalibrated && !m_pView->m_bImported;
    const int pps = PointsPerSecond(m_pView->m_bImported);
    const bool bShow = m_pView->m_bShowNormLimits != 0;
    dc.save();
    dc.setBackgroundMode(Qt::TransparentMode);
    dc.fillRect(QRect(0, 0, W, H), Qt::white);

    const QFontMetrics fm(dc.font(), dc.device());
    // The left margin fits the wider of the two extreme percent labels.
    const int left = std::max(fm.horizontalAdvance(QStringLiteral("100.00%")), fm.horizontalAdvance(QStringLiteral("0.00%")));
    // Room for the last time label and the axis's unit after it.
    const int right = fm.horizontalAdvance(QStringLiteral("000 min"));
    const int line = fm.lineSpacing();
    // Each frame then loses the label margins: the left edge moves right by left, the right edge
    // moves in by right, and the bottom rises one line for the labels under it.
    auto narrowed = [&](CRectL r) {
        r.left += left;
        r.right -= right;
        r.bottom -= line;
        return r;
    };
    // Light takes the top half and radius the bottom half, each kept 10 pixels off the middle. For
    // example, H = 320 gives tops 10 and 170 and bottoms 150 and 310 before narrowing.
    const CRectL rcLight = narrowed({10, 10, W, H / 2 - 10});
    const CRectL rcRadius = narrowed({10, H / 2 + 10, W, H - 10});

    // The band comes from a copy of the view's list and colour, so the preview shows the stored
    // entries, not edits not yet saved.
    GraphState norms;
    if (m_pView) {
        norms.arrNormLimits = m_pView->m_arrNormLimits;
        norms.crNormLimits = m_pView->m_crNormLimits;
    }
    CNormBand band;
    band.SetFromDose(&m_fDose, m_pView ? &norms : nullptr);
    const int seconds = 1000 / pps;
    // Each band is drawn before its axes so that the axes paint over it.
    if (bPercent && bShow && band.bShowMeanRds)
        CGraphPainter::DrawNormBand(&dc, &rcRadius, 0, 10, seconds, band.lowMeanRds, band.hiMeanRds,
                                    LABEL_PERCENT, band.m_crColor);
    CGraphPainter::DrawAxes(&dc, &rcRadius, 0, 10, seconds, bPercent ? LABEL_RELATIVE : LABEL_RAW_RADIUS, 0);
    const int nLightLabel = bPercent ? LABEL_PERCENT : LABEL_RAW_LIGHT;
    if (bPercent && bShow && band.bShowLightCnt)
        CGraphPainter::DrawNormBand(&dc, &rcLight, 0, 100, seconds, band.lowLightCnt, band.hiLightCnt,
                                    nLightLabel, band.m_crColor);
    CGraphPainter::DrawAxes(&dc, &rcLight, 0, 100, seconds, nLightLabel, 0);
    dc.restore();
}

} // namespace zorv
