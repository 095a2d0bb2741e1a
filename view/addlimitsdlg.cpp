/*
 * Builds the dialog for a new norm-limit entry and moves its values between the public members and
 * the fields. DoModal fills the fields from the members before running. accept copies the fields
 * back only when every field passes, so a refused OK leaves the dialog open and the members
 * unchanged. Only the dose field is made here; the bound, check and time fields come from the
 * group helpers. Entry packs the members into a NormLimit.
 */
#include "view/addlimitsdlg.h"

#include "dialogs/dialogbuttons.h"
#include "dialogs/modaldialog.h"
#include "lib/numbertext.h"
#include "lib/parsenumber.h"
#include "lib/prompt.h"
#include "res/texts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>

namespace zorv {
namespace {

// The number of a field as the user typed it: the whole text, blanks
// around it allowed, in the C locale.
bool FieldNumber(const QLineEdit* e, double& v)
{
    bool ok = false;
    // A point decimal is read whatever the user's locale. An empty or blank field leaves ok false.
    v = QLocale::c().toDouble(e->text().trimmed(), &ok);
    // Text that parses to an infinite or NaN value is refused like text that is not a number.
    return ok && std::isfinite(v);
}

// The text is selected after the message, so the user can type over the refused value at once.
void Refuse(QLineEdit* e, int nTextId)
{
    AfxMessageBox(nTextId, MB_OK | MB_ICONEXCLAMATION);
    e->setFocus();
    e->selectAll();
}

} // namespace

bool IsStorableNormValue(double v)
{
    // Negative and non-finite values are refused before any formatting.
    if (!std::isfinite(v) || v < 0)
        return false;
    // The check uses the six-decimal text the store would hold, so a value passes only if
    // ParseNumber reads that exact text back.
    QString text = FormatFixed(v, 6);
    float f = 0;
    return ParseNumber(text, &f);
}

CAddLimitsDlg::CAddLimitsDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadText(IDS_ADD_LIMITS_TITLE));
    auto* dose = new QLineEdit(this);
    // The dose field gets its id as its name, the way NormEdit(this, IDC_DOSE) is later asked for
    // it.
    dose->setObjectName(QString::number(IDC_DOSE));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(LoadText(IDS_LABEL_CONCENTRATION), this));
    top->addWidget(dose);
    auto* groups = new QHBoxLayout;
    groups->addWidget(MakeNormCurveGroup(this, true));
    groups->addWidget(MakeNormCurveGroup(this, false));

    const OkCancelButtons buttons = MakeOkCancelButtons(this, LoadText(IDS_OK));
    connect(buttons.pOk, &QPushButton::clicked, this, &CAddLimitsDlg::accept);
    connect(buttons.pCancel, &QPushButton::clicked, this, &CAddLimitsDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups);
    layout->addWidget(MakeNormTimeGroup(this));
    layout->addLayout(buttons.pRow);
}

bool CAddLimitsDlg::DoDataExchange(bool bToFields)
{
    struct {
        int nID;
        double* value;
    } numbers[] = {{IDC_DOSE, &m_dDose},         {IDC_HI_LIGHT, &hiLightCnt}, {IDC_LOW_LIGHT, &lowLightCnt},
                   {IDC_HI_RADIUS, &hiMeanRds}, {IDC_LOW_RADIUS, &lowMeanRds}};
    struct {
        int nID;
        int* value;
    } checks[] = {{IDC_SHOW_LIGHT, &bShowLightCnt},         {IDC_SHOW_RADIUS, &bShowMeanRds},
                  {IDC_SHOW_LIGHT_MAX, &bShowLightCntMax},  {IDC_SHOW_RADIUS_MAX, &bShowMeanRdsMax},
                  {IDC_SHOW_NORM_VALUE, &bShowNormValue}};
    if (bToFields) {
        for (const auto& n : numbers)
            NormEdit(this, n.nID)->setText(QString::number(*n.value, 'g', 15));
        for (const auto& c : checks)
            NormCheck(this, c.nID)->setChecked(*c.value != 0);
        NormEdit(this, IDC_NORM_TIME)->setText(QString::number(secNormValueTime));
        return true;
    }
    // Values are parsed into this array first, so no member changes until every field has passed.
    double values[5];
    for (size_t k = 0; k < std::size(numbers); ++k) {
        QLineEdit* e = NormEdit(this, numbers[k].nID);
        // The first failing field in table order gets the message and the focus: dose, high and
        // low light, then high and low radius.
        if (!FieldNumber(e, values[k])) {
            Refuse(e, IDS_LIMITS_ENTER_NUMBER);
            return false;
        }
        if (!IsStorableNormValue(values[k])) {
            // A negative value gets its own message. A value of 0 or more that the store cannot
            // read back gets the enter-a-number message.
            Refuse(e, values[k] < 0 ? IDS_NO_NEGATIVE_NORM : IDS_LIMITS_ENTER_NUMBER);
            return false;
        }
    }
    QLineEdit* t = NormEdit(this, IDC_NORM_TIME);
    bool ok = false;
    // Only a whole number passes: "1.5" or a value beyond the int range leaves ok false, while "
    // 12 " gives 12.
    const int seconds = t->text().trimmed().toInt(&ok);
    if (!ok) {
        Refuse(t, IDS_LIMITS_ENTER_INTEGER);
        return false;
    }
    if (seconds < 0) {
        Refuse(t, IDS_NO_NEGATIVE_NORM);
        return false;
    }
    // Members are written only after every number and the time have passed.
    for (size_t k = 0; k < std::size(numbers); ++k)
        *numbers[k].value = values[k];
    for (const auto& c : checks)
        *c.value = NormCheck(this, c.nID)->isChecked() ? 1 : 0;
    secNormValueTime = seconds;
    return true;
}

int CAddLimitsDlg::DoModal()
{
    // The fields are refilled from the members on each run, so edits left by a cancelled run do
    // not show again.
    DoDataExchange(true);
    return RunModal(*this);
}

NormLimit CAddLimitsDlg::Entry() const
{
    // Built from the members rather than the fields, so it holds what the last successful OK
    // stored, or the values set before DoModal.
    NormLimit n;
    n.dose = m_dDose;
    n.hiLightCnt = hiLightCnt;
    n.lowLightCnt = lowLightCnt;
    n.hiMeanRds = hiMeanRds;
    n.lowMeanRds = lowMeanRds;
    n.bShowLightCnt = bShowLightCnt;
    n.bShowMeanRds = bShowMeanRds;
    n.bShowLightCntMax = bShowLightCntMax;
    n.bShowMeanRdsMax = bShowMeanRdsMax;
    n.bShowNormValue = bShowNormValue;
    n.secNormValueTime = secNormValueTime;
    return n;
}

void CAddLimitsDlg::accept()
{
    // When a field is refused, the base accept is skipped and the dialog stays open.
    if (DoDataExchange(false))
        QDialog::accept();
}

} // namespace zorv
