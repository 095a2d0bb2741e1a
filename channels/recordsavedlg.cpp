/*
 * Builds the channel window's modeless record-save dialog and the answer logic beneath it.
 * CSaveAnswerDlg keeps one answer per showing: a button posts it, a queued AnswerPosted signal
 * tells the window, and TakeResult hands it over once. A showing counter lets DestroyWindow and
 * ShowForAnswer void a discard question that is still up. CRecordSaveDlg refills its five boxes
 * from the channel histories and the defaults at each Create, and on Save copies the entries into
 * a RecordSaveAnswer.
 */
#include "channels/recordsavedlg.h"

#include "channels/comboutil.h"
#include "plot/signalplot.h"
#include "lib/parsenumber.h"
#include "lib/prompt.h"
#include "records/listdataitem.h"
#include "res/texts.h"

#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {
namespace {

constexpr int kDefaultInducers = 7;
constexpr int kDefaultUnits = 4;
constexpr float kDefaultConcentrations[] = {0.0f, 0.1f, 0.5f, 1.0f, 5.0f, 10.0f};

// A box that sorts its list: each text goes in after every entry that
// compares less or equal, without regard to case, in the user's language.
void InsertSorted(QComboBox* pBox, const QString& text, const QCollator& collator)
{
    // This is an upper-bound binary search. With the list a, b, b, c and the text b, mid 2 (b)
    // moves lo to 3, then mid 3 (c) moves hi to 3, so the new b goes in at 3, after both.
    int lo = 0;
    int hi = pBox->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (collator.compare(pBox->itemText(mid), text) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    pBox->insertItem(lo, text);
}

QComboBox* MakeBox(int nID, QWidget* pParent)
{
    auto* box = new QComboBox(pParent);
    // The object name is the control id in decimal, e.g. "1097" for the name box.
    box->setObjectName(QString::number(nID));
    box->setEditable(true);
    // The list holds what the dialog puts there; Enter goes to the default button.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setMinimumContentsLength(10);
    return box;
}

QPushButton* MakeButton(int nID, int nTextId, QWidget* pParent)
{
    auto* button = new QPushButton(LoadText(nTextId), pParent);
    button->setObjectName(QString::number(nID));
    button->setAutoDefault(false);
    return button;
}

} // namespace

void RecordSaveAnswer::FillRecord(CListDataItem& item) const
{
    item.m_strName = strName;
    item.m_strComment = strComment;
    item.ClearParams();
    item.SetDose(fConcentration);
    if (!strUnit.isEmpty())
        item.SetUnit(strUnit);
    if (!strInducer.isEmpty())
        item.SetInducer(strInducer);
}

void RecordSaveAnswer::EnterIntoHistories(IChannelHistories& histories, int nChannel) const
{
    // The value 1 marks an entry the user gave. OnInitDialog lists units of value 1 after the
    // defaults, and resets a default unit to 0 so that it shows only once.
    histories.Names(nChannel)[strName] = 1;
    histories.Comments(nChannel)[strComment] = 1;
    histories.Concentrations(nChannel)[fConcentration] = 1;
    if (!strInducer.isEmpty())
        histories.Inducers(nChannel)[strInducer] = 1;
    if (!strUnit.isEmpty())
        histories.Units(nChannel)[strUnit] = 1;
}

CRecordSaveDlg::CRecordSaveDlg(QWidget* pOwner, int nChannel, IChannelHistories* pHistories)
    : CSaveAnswerDlg(pOwner)
    , m_nChannel(nChannel)
    , m_pHistories(pHistories)
{
    setObjectName(QString::number(IDD));
    setModal(false);

    m_pName = MakeBox(IDC_NAME, this);
    m_pComment = MakeBox(IDC_COMMENT, this);
    m_pConcentration = MakeBox(IDC_CONCENTRATION, this);
    m_pInducer = MakeBox(IDC_INDUCER, this);
    m_pUnit = MakeBox(IDC_UNIT, this);
    m_pName->setMinimumContentsLength(28);
    m_pComment->setMinimumContentsLength(28);

    const RecordFieldLayout fields = LayOutRecordFields(this, m_pName, m_pComment, m_pConcentration, m_pInducer, m_pUnit);
    QGridLayout* top = fields.pTop;
    QGroupBox* group = fields.pInducer;
    top->setColumnStretch(1, 1);

    auto* pContinue = MakeButton(IDC_CONTINUE, IDS_CONTINUE, this);
    // Enter presses Continue, and because auto-default is off on every button, moving the focus to
    // Save or Cancel does not change that.
    pContinue->setDefault(true);
    m_pSave = MakeButton(IDC_SAVE, IDS_SAVE, this);
    auto* pCancel = MakeButton(IDC_CANCEL, IDS_RECORD_CANCEL, this);
    connect(pContinue, &QPushButton::clicked, this, &CRecordSaveDlg::OnContinue);
    connect(m_pSave, &QPushButton::clicked, this, &CRecordSaveDlg::OnSave);
    connect(pCancel, &QPushButton::clicked, this, &CRecordSaveDlg::OnCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pContinue);
    buttons->addWidget(m_pSave);
    buttons->addWidget(pCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

RecordFieldLayout LayOutRecordFields(QWidget* pDialog, QWidget* pName, QWidget* pComment, QWidget* pConcentration,
                                     QWidget* pInducer, QWidget* pUnit)
{
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(LoadText(IDS_LABEL_NAME), pDialog), 0, 0);
    top->addWidget(pName, 0, 1);
    top->addWidget(new QLabel(LoadText(IDS_LABEL_COMMENT), pDialog), 1, 0);
    top->addWidget(pComment, 1, 1);

    auto* group = new QGroupBox(LoadText(IDS_GROUP_INDUCER), pDialog);
    auto* inducer = new QGridLayout(group);
    inducer->addWidget(new QLabel(LoadText(IDS_LABEL_CONCENTRATION), group), 0, 0);
    inducer->addWidget(new QLabel(LoadText(IDS_LABEL_INDUCER_NAME), group), 0, 1);
    inducer->addWidget(new QLabel(LoadText(IDS_LABEL_UNIT), group), 0, 2);
    inducer->addWidget(pConcentration, 1, 0);
    inducer->addWidget(pInducer, 1, 1);
    inducer->addWidget(pUnit, 1, 2);
    return {top, group};
}

CSaveAnswerDlg::CSaveAnswerDlg(QWidget* pOwner) : QDialog(pOwner) {}

void CSaveAnswerDlg::ShowForAnswer()
{
    ++m_nShowing;
    m_bHasWindow = true;
    m_bAnswered = false;
    m_bPending = false;
    show();
    raise();
    activateWindow();
}

void CSaveAnswerDlg::DestroyWindow()
{
    // This also counts as a new showing, so ConfirmDiscard refuses a Yes to a question still up.
    // m_bAnswered is left as it is, so after an answer the buttons stay dead until the next
    // ShowForAnswer.
    ++m_nShowing;
    hide();
    m_bHasWindow = false;
    m_bPending = false;
}

void CSaveAnswerDlg::Post(int nResult)
{
    m_bAnswered = true;
    m_bPending = true;
    m_nResult = nResult;
    // The signal is invoked through the event loop, so the window reacts after the click handler
    // has returned, not inside it.
    QMetaObject::invokeMethod(this, &CSaveAnswerDlg::AnswerPosted, Qt::QueuedConnection);
}

int CSaveAnswerDlg::TakeResult()
{
    // Taking clears the pending flag. A second call, or a queued signal arriving after
    // EnableContinue dropped the answer, gives SAVE_RESULT_NONE.
    if (!m_bPending)
        return SAVE_RESULT_NONE;
    m_bPending = false;
    return m_nResult;
}

void CSaveAnswerDlg::EnableContinue(bool bEnable)
{
    m_bContinueEnabled = bEnable;
    if (auto* pButton = findChild<QPushButton*>(QString::number(SAVE_RESULT_CONTINUE)))
        pButton->setEnabled(bEnable);
    // A Continue posted but not yet taken is withdrawn and the showing is reopened, so the user
    // can still Save or Cancel.
    if (!bEnable && m_bPending && m_nResult == SAVE_RESULT_CONTINUE) {
        m_bPending = false;
        m_bAnswered = false;
    }
}

void CSaveAnswerDlg::OnContinue()
{
    if (!m_bAnswered && m_bContinueEnabled)
        Post(SAVE_RESULT_CONTINUE);
}

void CSaveAnswerDlg::OnCancel()
{
    // m_bAsking keeps a second Cancel, e.g. from Escape or the close box, from stacking another
    // question on the first.
    if (m_bAnswered || m_bAsking)
        return;
    // The question is asked only when a check is set and it reports points. A No returns with the
    // dialog still unanswered.
    if (m_fnHoldsPoints && m_fnHoldsPoints() && !ConfirmDiscard())
        return;
    Post(SAVE_RESULT_CANCEL);
}

bool CSaveAnswerDlg::ConfirmDiscard()
{
    // The question's loop runs the window's ticks, the instrument's button
    // and the window's own end; any of them may end this showing, or the
    // window with the dialog, before the user answers.
    const QPointer<CSaveAnswerDlg> self(this);
    const int nShowing = m_nShowing;
    m_bAsking = true;
    const int nAnswer = Prompt().MessageWithCaption(LoadText(IDS_DISCARD_RECORDING), windowTitle(),
                                                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                                                    IDS_DISCARD_RECORDING);
    // If the dialog was deleted while the question was up, no member may be touched, so the method
    // returns at once.
    if (!self)
        return false;
    m_bAsking = false;
    // A Yes counts only if the showing that asked is still current and no other answer came in
    // meanwhile.
    return nAnswer == IDYES && m_nShowing == nShowing && !m_bAnswered;
}

void CSaveAnswerDlg::reject() { OnCancel(); }

void CSaveAnswerDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    OnCancel();
}

bool CRecordSaveDlg::Create()
{
    OnInitDialog();
    ShowForAnswer();
    return true;
}

RecordSaveAnswer CRecordSaveDlg::TakeAnswer()
{
    const int nResult = TakeResult();
    if (nResult == SAVE_RESULT_NONE)
        return RecordSaveAnswer();
    // The copy holds the entries of the last Save, which may come from an earlier showing, for a
    // Continue or a Cancel as well.
    RecordSaveAnswer answer = m_answer;
    answer.nResult = nResult;
    return answer;
}

void CRecordSaveDlg::OnInitDialog()
{
    setWindowTitle(m_strCaption);
    for (QComboBox* box : {m_pName, m_pComment, m_pConcentration, m_pInducer, m_pUnit}) {
        box->clear();
        box->clearEditText();
    }
    if (!m_pHistories)
        return;
    IChannelHistories& h = *m_pHistories;
    const int ch = m_nChannel;

    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (const auto& [text, value] : h.Names(ch))
        InsertSorted(m_pName, text, collator);
    for (const auto& [text, value] : h.Comments(ch))
        InsertSorted(m_pComment, text, collator);
    // Adding to a box selects its first entry; these two start empty.
    m_pName->setCurrentIndex(-1);
    m_pComment->setCurrentIndex(-1);

    // The default inducers are entered into the channel's history first, so each is listed once
    // among the saved ones, and the first listed is preselected.
    TextHistory& inducers = h.Inducers(ch);
    for (int i = 0; i < kDefaultInducers; ++i)
        inducers[LoadText(IDS_INDUCER_FIRST + i)] = 1;
    for (const auto& [text, value] : inducers)
        ComboAddString(m_pInducer, text);
    m_pInducer->setCurrentIndex(0);

    TextHistory& units = h.Units(ch);
    // Default units go first, in table order, with value 0, and the second of them, index 1, is
    // preselected.
    for (int i = 0; i < kDefaultUnits; ++i) {
        const QString unit = LoadText(IDS_UNIT_FIRST + i);
        units[unit] = 0;
        ComboAddString(m_pUnit, unit);
    }
    m_pUnit->setCurrentIndex(1);
    // Only units with a nonzero value follow, so a default is never listed twice.
    for (const auto& [text, value] : units)
        if (value != 0)
            ComboAddString(m_pUnit, text);

    NumberHistory& concentrations = h.Concentrations(ch);
    // The default concentrations join the history, and every concentration in it is then listed
    // through FormatFixed with 2 places.
    for (float c : kDefaultConcentrations)
        concentrations[c] = 1;
    for (const auto& [c, value] : concentrations)
        ComboAddString(m_pConcentration, FormatFixed(double(c), 2));
    m_pConcentration->setCurrentIndex(-1);
}

void CRecordSaveDlg::EnableSave(bool bEnable) { m_pSave->setEnabled(bEnable); }

void CRecordSaveDlg::OnSave()
{
    if (IsAnswered() || !m_pSave->isEnabled())
        return;
    m_answer.strName = m_pName->currentText().left(kMaxText);
    m_answer.strComment = m_pComment->currentText().left(kMaxText);
    m_answer.strConcentration = m_pConcentration->currentText().left(kMaxText);
    m_answer.strInducer = m_pInducer->currentText().left(kMaxText);
    m_answer.strUnit = m_pUnit->currentText().left(kMaxText);

    QString number = m_answer.strConcentration;
    float value = 0;
    // The concentration is taken only when the text parses; otherwise fConcentration keeps the
    // value of the last good Save.
    const bool bNumber = ParseNumber(number, &value);
    if (bNumber)
        m_answer.fConcentration = value;
    if (bNumber && !m_answer.strName.isEmpty()) {
        Post(SAVE_RESULT_SAVE);
        return;
    }
    // With a bad number the number message wins, even if the name is empty too. The dialog stays
    // unanswered so the user can correct the entry.
    MessageBoxWithCaption(bNumber ? IDS_ENTER_NAME : IDS_ENTER_NUMBER, IDS_ERROR, MB_OK);
}

} // namespace zorv
