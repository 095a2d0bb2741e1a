#include "view/willebrandeditdlg.h"

#include "channels/dialogbuttons.h"
#include "lib/prompt.h"
#include "res/texts.h"
#include "view/modaldialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace zorv {
namespace {

enum : int {
    IDS_EDIT_TITLE = 22225,
    IDS_USE_FOR_CALIBRATION = 22226,
    IDS_PERCENTAGE_LABEL = 22227,
    IDS_LABEL_COMMENT = 32925,
    IDS_OK = 22228,
    IDS_PERCENTAGE_RANGE = 32883,
    IDS_ERROR = 33025,
};

} // namespace

CWillebrandEditDlg::CWillebrandEditDlg(QWidget* parent, int nPercentage, const QString& comment)
    : QDialog(parent), m_strComment(comment)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadText(IDS_EDIT_TITLE));
    m_bUseForCalibration = nPercentage < 0 ? 0 : 1;
    m_strPercentage = QString::number(nPercentage < 0 ? -qint64(nPercentage) : qint64(nPercentage));

    m_pUse = new QCheckBox(LoadText(IDS_USE_FOR_CALIBRATION), this);
    m_pUse->setObjectName(QString::number(IDC_USE_FOR_CALIBRATION));
    m_pPercentage = new QComboBox(this);
    m_pPercentage->setObjectName(QString::number(IDC_PERCENTAGE));
    m_pPercentage->setEditable(true);
    m_pPercentage->setInsertPolicy(QComboBox::NoInsert);
    // Sorted as the list box sorts its texts.
    m_pPercentage->addItems({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("40"), QStringLiteral("80")});
    m_pComment = new QLineEdit(this);
    m_pComment->setObjectName(QString::number(IDC_COMMENT));
    m_pComment->setMinimumWidth(240);

    auto* grid = new QGridLayout;
    grid->addWidget(m_pUse, 0, 0, 1, 2);
    grid->addWidget(m_pPercentage, 1, 0);
    grid->addWidget(new QLabel(LoadText(IDS_PERCENTAGE_LABEL), this), 1, 1);
    grid->addWidget(new QLabel(LoadText(IDS_LABEL_COMMENT), this), 2, 0, 1, 2);
    grid->addWidget(m_pComment, 3, 0, 1, 2);

    const OkCancelButtons buttons = MakeOkCancelButtons(this, LoadText(IDS_OK));
    connect(buttons.pOk, &QPushButton::clicked, this, &CWillebrandEditDlg::accept);
    connect(buttons.pCancel, &QPushButton::clicked, this, &CWillebrandEditDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.pRow);
}

int CWillebrandEditDlg::PercentageOf(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool bNegative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        bNegative = text[i++] == QLatin1Char('-');
    qint64 v = 0;
    // Digits past what an int holds no longer change it.
    for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        v = std::min<qint64>(v * 10 + (text[i].unicode() - '0'), qint64(INT_MAX) + 1);
    v = bNegative ? -v : v;
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

int CWillebrandEditDlg::DoModal()
{
    m_pUse->setChecked(m_bUseForCalibration != 0);
    m_pPercentage->setEditText(m_strPercentage);
    m_pComment->setText(m_strComment);
    return RunModal(*this);
}

void CWillebrandEditDlg::accept()
{
    const QString text = m_pPercentage->currentText();
    const int p = PercentageOf(text);
    if (text.trimmed().isEmpty() || p < kMinPercentage || p > kMaxPercentage) {
        MessageBoxWithCaption(IDS_PERCENTAGE_RANGE, IDS_ERROR, MB_OK);
        m_pPercentage->setFocus();
        return;
    }
    m_bUseForCalibration = m_pUse->isChecked() ? 1 : 0;
    m_strPercentage = text;
    m_strComment = m_pComment->text();
    QDialog::accept();
}

} // namespace zorv
