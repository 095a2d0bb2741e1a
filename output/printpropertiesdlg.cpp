/*
 * Builds and runs the print-properties dialog over two PrintSettings: m_settings holds what
 * printing uses, and m_edit holds what the open dialog edits. Each show the program causes rereads
 * the font keys, copies m_settings into m_edit and fills the controls. OK validates every number
 * and writes m_edit to the store, including the font keys only when this run chose a font; only
 * then does m_edit become m_settings. The macro buttons open menus whose commands insert short
 * codes at the caret of the header or the subtitle.
 */
#include "output/printpropertiesdlg.h"

#include "dialogs/dialogbuttons.h"
#include "lib/prompt.h"
#include "output/dialogparts.h"
#include "records/settingsstore.h"
#include "res/texts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zorv {
namespace {

// These values tell the two macro menus apart; each entry of kMacros belongs to exactly one of
// them.
enum : int { MENU_SUBTITLE = 150, MENU_HEADER = 151 };

struct Macro {
    int nMenu;
    int nID; // the command and the id of its menu text
    // This code is inserted as Latin-1 at the caret; every code ends in a space.
    const char* text;
};

const Macro kMacros[] = {
    {MENU_SUBTITLE, IDS_MACRO_NAME, "&N "},
    {MENU_SUBTITLE, IDS_MACRO_COMMENT, "&C "},
    {MENU_SUBTITLE, IDS_MACRO_DATE, "&D "},
    {MENU_SUBTITLE, IDS_MACRO_CHANNEL, "&K "},
    {MENU_SUBTITLE, IDS_MACRO_CALIBRATION, "&c "},
    {MENU_SUBTITLE, IDS_MACRO_MAX, "&M "},
    {MENU_SUBTITLE, IDS_MACRO_INDUCER, "&I "},
    {MENU_HEADER, IDS_MACRO_FILE_NAME, "&F "},
    {MENU_HEADER, IDS_MACRO_PAGE_NUMBER, "&P "},
};

// Searches linearly and returns nullptr when the id is not in that menu, so a header id sent to
// the subtitle inserts nothing.
const Macro* FindMacro(int nMenu, int nID)
{
    for (const Macro& m : kMacros)
        if (m.nMenu == nMenu && m.nID == nID)
            return &m;
    return nullptr;
}

QString Id(int n) { return QString::number(n); }

// The object name is the numeric control id as text, so a control can be looked up by its id.
QLineEdit* MakeEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(Id(id));
    return edit;
}

QString IntText(int v) { return QString::number(v); }

} // namespace

CPrintPropertiesDlg::CPrintPropertiesDlg(QWidget* pParent, CSettingsStore* pStore)
    : QDialog(pParent)
    , m_store(pStore ? *pStore : g_settings)
{
    setObjectName(Id(IDD));
    setWindowTitle(LoadText(IDD));
    // Load reads every key, falls back to defaults and clamps; the controls start from this copy.
    m_settings.Load(m_store);
    m_edit = m_settings;

    m_pPrinter = MakeEdit(this, IDC_PRINTER);
    m_pPrinter->setReadOnly(true);
    auto* setup = new QPushButton(LoadText(IDS_PROPERTIES), this);
    setup->setObjectName(Id(IDC_PRINTER_SETUP));
    connect(setup, &QPushButton::clicked, this, &CPrintPropertiesDlg::OnPrinterSetup);

    // Margins, in the order left, right, top, bottom of m_pMargins.
    auto* margins = new QGroupBox(LoadText(IDS_MARGINS), this);
    auto* marginGrid = new QGridLayout(margins);
    const int marginIds[4] = {IDC_LEFT, IDC_RIGHT, IDC_TOP, IDC_BOTTOM};
    const int marginTexts[4] = {IDS_LEFT, IDS_RIGHT, IDS_TOP, IDS_BOTTOM};
    // Row and column of each margin, laid out as a cross: top above, bottom below, left and right
    // at the ends of the middle row.
    const int marginCells[4][2] = {{1, 0}, {1, 2}, {0, 1}, {2, 1}};
    for (int i = 0; i < 4; ++i) {
        m_pMargins[i] = MakeEdit(margins, marginIds[i]);
        m_pMargins[i]->setMaximumWidth(48);
        auto* cell = new QVBoxLayout;
        cell->addWidget(new QLabel(LoadText(marginTexts[i]), margins));
        cell->addWidget(m_pMargins[i]);
        marginGrid->addLayout(cell, marginCells[i][0], marginCells[i][1]);
    }

    QGroupBox* color = MakeRadioGroup(this, LoadText(IDS_COLOR),
                                      {{IDC_MONOCHROME, LoadText(IDS_MONOCHROME)}, {IDC_COLORED, LoadText(IDS_COLORED)}},
                                      m_pColor);
    QGroupBox* graph = MakeRadioGroup(
        this, LoadText(IDS_GRAPHICS),
        {{IDC_LIGHT, LoadText(IDS_LIGHT)}, {IDC_RADIUS, LoadText(IDS_RADIUS_ROW)}, {IDC_BOTH, LoadText(IDS_BOTH)}}, m_pGraph);

    auto* font = new QGroupBox(LoadText(IDS_FONT), this);
    auto* fontRow = new QHBoxLayout(font);
    m_pFontText = MakeEdit(font, IDC_FONT_TEXT);
    m_pFontText->setReadOnly(true);
    auto* fontButton = new QPushButton(LoadText(IDS_EDIT), font);
    fontButton->setObjectName(Id(IDC_FONT));
    connect(fontButton, &QPushButton::clicked, this, &CPrintPropertiesDlg::OnFont);
    fontRow->addWidget(m_pFontText, 1);
    fontRow->addWidget(fontButton);

    m_pOnlyText = new QCheckBox(LoadText(IDS_ONLY_TEXT), this);
    m_pOnlyText->setObjectName(Id(IDC_ONLY_TEXT));
    m_pOneAtATime = new QCheckBox(LoadText(IDS_ONE_AT_A_TIME), this);
    m_pOneAtATime->setObjectName(Id(IDC_ONE_AT_A_TIME));

    m_pPictureHeight = MakeEdit(this, IDC_PICTURE_HEIGHT);
    m_pPictureHeight->setMaximumWidth(60);
    auto* heightRow = new QHBoxLayout;
    heightRow->addWidget(new QLabel(LoadText(IDS_PICTURE_HEIGHT), this));
    heightRow->addWidget(m_pPictureHeight);
    heightRow->addStretch(1);

    auto* thickness = new QGroupBox(LoadText(IDS_THICKNESS), this);
    auto* thicknessRow = new QHBoxLayout(thickness);
    m_pThickness = new QSlider(Qt::Horizontal, thickness);
    m_pThickness->setObjectName(Id(IDC_THICKNESS));
    m_pThickness->setRange(kMinThickness, kMaxThickness);
    thicknessRow->addWidget(new QLabel(LoadText(IDS_THICKNESS_MIN), thickness));
    thicknessRow->addWidget(m_pThickness, 1);
    thicknessRow->addWidget(new QLabel(LoadText(IDS_THICKNESS_MAX), thickness));

    // Header and subtitle with their macro buttons. The buttons take no
    // focus, so the edit keeps its caret and selection for the insertion.
    auto* texts = new QGridLayout;
    m_pHeader = MakeEdit(this, IDC_HEADER);
    m_pSubtitle = MakeEdit(this, IDC_SUBTITLE);
    m_pHeaderMacros = new QPushButton(QStringLiteral("..."), this);
    m_pHeaderMacros->setObjectName(Id(IDC_HEADER_MACROS));
    m_pSubtitleMacros = new QPushButton(QStringLiteral("..."), this);
    m_pSubtitleMacros->setObjectName(Id(IDC_SUBTITLE_MACROS));
    for (QPushButton* b : {m_pHeaderMacros, m_pSubtitleMacros}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(32);
    }
    connect(m_pHeaderMacros, &QPushButton::clicked, this, &CPrintPropertiesDlg::OnHeaderMacros);
    connect(m_pSubtitleMacros, &QPushButton::clicked, this, &CPrintPropertiesDlg::OnSubtitleMacros);
    texts->addWidget(new QLabel(LoadText(IDS_PRINT_TITLE), this), 0, 0);
    texts->addWidget(m_pHeader, 0, 1);
    texts->addWidget(m_pHeaderMacros, 0, 2);
    texts->addWidget(new QLabel(LoadText(IDS_LEGEND), this), 1, 0);
    texts->addWidget(m_pSubtitle, 1, 1);
    texts->addWidget(m_pSubtitleMacros, 1, 2);

    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(m_pPrinter, 1);
    printerRow->addWidget(setup);

    auto* left = new QVBoxLayout;
    left->addWidget(margins);
    left->addWidget(color);
    left->addWidget(font);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_pOnlyText);
    right->addWidget(m_pOneAtATime);
    right->addWidget(graph);
    right->addLayout(heightRow);
    right->addWidget(thickness);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    const OkCancelButtons buttons = MakeOkCancelButtons(this, QStringLiteral("OK"), LoadText(IDS_PRINT_CANCEL));
    connect(buttons.pOk, &QPushButton::clicked, this, &CPrintPropertiesDlg::accept);
    connect(buttons.pCancel, &QPushButton::clicked, this, &CPrintPropertiesDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(printerRow);
    layout->addLayout(columns);
    layout->addLayout(texts);
    layout->addLayout(buttons.pRow);
    // Fills the controls from m_edit right away; OnInitDialog fills them again on each show.
    DoDataExchange(false);
}

void CPrintPropertiesDlg::SetPrinterHooks(std::function<QString()> fnPrinterName,
                                          std::function<void()> fnPrinterSetup)
{
    m_fnPrinterName = std::move(fnPrinterName);
    m_fnPrinterSetup = std::move(fnPrinterSetup);
}

void CPrintPropertiesDlg::ReloadSettings() { m_settings.Reload(m_store); }

void CPrintPropertiesDlg::showEvent(QShowEvent* event)
{
    // Only a show the program causes, such as each modal run, reinitialises. A spontaneous show
    // from the window system, such as restoring a minimised window, keeps the edits in progress.
    if (!event->spontaneous())
        OnInitDialog();
    QDialog::showEvent(event);
}

QString CPrintPropertiesDlg::PrinterName() const
{
    return m_fnPrinterName ? m_fnPrinterName() : QString();
}

void CPrintPropertiesDlg::OnInitDialog()
{
    // Only the font keys are reread; the layout stays as last accepted or reloaded. Copying
    // m_settings afterwards drops any edits left from an earlier cancelled run.
    m_settings.LoadFont(m_store);
    m_edit = m_settings;
    DoDataExchange(false);
    // The hook's name comes first, then the system's default printer, then a text saying there is
    // none.
    QString name = PrinterName();
    if (name.isEmpty())
        name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty())
        name = LoadText(IDS_NO_DEFAULT_PRINTER);
    m_pPrinter->setText(name);
    // Each run starts with the font unchanged, so OK writes the font keys only when this run chose
    // a font.
    m_bFontChanged = false;
}

bool CPrintPropertiesDlg::TakeInt(QLineEdit* pEdit, int& value, int nMin, int nMax)
{
    bool ok = false;
    // Surrounding spaces are allowed; any other text that is not an integer makes toInt fail.
    const int v = pEdit->text().trimmed().toInt(&ok);
    if (!ok || v < nMin || v > nMax) {
        // A number that parses but is out of range gets the message with both bounds filled in;
        // text that is not a number gets the plain message.
        const int id = ok ? IDS_ENTER_INTEGER_RANGE : IDS_ENTER_INTEGER;
        const QString text = ok ? LoadText(id).arg(nMin).arg(nMax) : LoadText(id);
        Prompt().Message(text, MB_OK | MB_ICONEXCLAMATION, id);
        // The wrong field is focused with its text selected so it can be retyped; value keeps what
        // it held.
        pEdit->setFocus();
        pEdit->selectAll();
        return false;
    }
    value = v;
    return true;
}

bool CPrintPropertiesDlg::DoDataExchange(bool bSaveAndValidate)
{
    int* margins[4] = {&m_edit.m_nLeftMargin, &m_edit.m_nRightMargin, &m_edit.m_nTopMargin,
                       &m_edit.m_nBottomMargin};
    if (!bSaveAndValidate) {
        for (int i = 0; i < 4; ++i)
            m_pMargins[i]->setText(IntText(*margins[i]));
        m_pPictureHeight->setText(IntText(m_edit.m_nPictureHeight));
        m_pColor->button(m_edit.m_nColorMode)->setChecked(true);
        m_pGraph->button(m_edit.m_nGraphMode)->setChecked(true);
        m_pThickness->setValue(m_edit.m_nThickness);
        m_pHeader->setText(m_edit.m_strHeader);
        m_pSubtitle->setText(m_edit.m_strSubtitle);
        m_pOneAtATime->setChecked(m_edit.m_bOneAtATime != 0);
        m_pOnlyText->setChecked(m_edit.m_bPrintOnlyText != 0);
        // The font is shown only as a description; it changes only through OnFont.
        m_pFontText->setText(m_edit.FontDescription());
        return true;
    }
    // Every number is checked before any is taken, so a refusal changes nothing.
    int values[5];
    for (int i = 0; i < 4; ++i)
        if (!TakeInt(m_pMargins[i], values[i], kMinMargin, kMaxMargin))
            return false;
    if (!TakeInt(m_pPictureHeight, values[4], kMinPictureHeight, kMaxPictureHeight))
        return false;
    for (int i = 0; i < 4; ++i)
        *margins[i] = values[i];
    m_edit.m_nPictureHeight = values[4];
    m_edit.m_nColorMode = m_pColor->checkedId();
    m_edit.m_nGraphMode = m_pGraph->checkedId();
    m_edit.m_nThickness = m_pThickness->value();
    m_edit.m_strHeader = m_pHeader->text();
    m_edit.m_strSubtitle = m_pSubtitle->text();
    m_edit.m_bOneAtATime = m_pOneAtATime->isChecked();
    m_edit.m_bPrintOnlyText = m_pOnlyText->isChecked();
    return true;
}

void CPrintPropertiesDlg::accept()
{
    // A refused field keeps the dialog open and leaves m_edit as it was.
    if (!DoDataExchange(true))
        return;
    // The font keys are written only when OnFont chose a font in this run; otherwise only the
    // twelve layout keys are written.
    m_edit.Save(m_store, m_bFontChanged);
    // Printing sees the new values only from this point on.
    m_settings = m_edit;
    QDialog::accept();
}

void CPrintPropertiesDlg::OnPrinterSetup()
{
    if (m_fnPrinterSetup)
        m_fnPrinterSetup();
    m_pPrinter->setText(PrinterName());
}

bool CPrintPropertiesDlg::ChooseFont(QFont& font)
{
    bool ok = false;
    // On cancel, font stays as it was passed in and false is returned.
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    if (ok)
        font = chosen;
    return ok;
}

void CPrintPropertiesDlg::OnFont()
{
    // The font dialog opens on the font being edited. The stored weight goes straight into
    // QFont::Weight because both use the 1..1000 scale.
    QFont font(m_edit.m_strFontName);
    font.setPointSize(m_edit.m_nFontHeight);
    font.setWeight(static_cast<QFont::Weight>(m_edit.m_nFontWeight));
    font.setItalic(m_edit.m_bFontItalic != 0);
    if (!ChooseFont(font))
        return;
    m_bFontChanged = true;
    // Whole points, the fraction dropped.
    const int points = font.pointSizeF() > 0 ? static_cast<int>(std::lround(font.pointSizeF() * 10)) / 10
                                             : font.pixelSize() * 72 / std::max(1, logicalDpiY());
    // Size and weight are clamped to the same ranges Clamp uses, so a zero or huge result still
    // stores as a usable value.
    m_edit.m_nFontHeight = std::clamp(points, kMinFontHeight, kMaxFontHeight);
    m_edit.m_nFontWeight = std::clamp(static_cast<int>(font.weight()), kMinFontWeight, kMaxFontWeight);
    m_edit.m_bFontItalic = font.italic();
    m_edit.m_strFontName = font.family();
    m_pFontText->setText(m_edit.FontDescription());
}

void CPrintPropertiesDlg::PopupMacros(QPushButton* pButton, int nMenu)
{
    QMenu menu(this);
    for (const Macro& m : kMacros) {
        if (m.nMenu != nMenu)
            continue;
        const int nID = m.nID;
        // The menu and the id are captured by value, so each action keeps its own macro after the
        // loop moves on.
        menu.addAction(LoadText(nID), this, [this, nMenu, nID] {
            if (nMenu == MENU_SUBTITLE)
                OnSubtitleMacro(nID);
            else
                OnHeaderMacro(nID);
        });
    }
    // The menu opens at the button's top-left corner. exec blocks until a command is chosen or the
    // menu closes, so the chosen action's slot runs before the local menu is destroyed.
    menu.exec(pButton->mapToGlobal(QPoint(0, 0)));
}

void CPrintPropertiesDlg::OnSubtitleMacros() { PopupMacros(m_pSubtitleMacros, MENU_SUBTITLE); }
void CPrintPropertiesDlg::OnHeaderMacros() { PopupMacros(m_pHeaderMacros, MENU_HEADER); }

void CPrintPropertiesDlg::OnSubtitleMacro(int nID)
{
    if (const Macro* m = FindMacro(MENU_SUBTITLE, nID))
        m_pSubtitle->insert(QString::fromLatin1(m->text));
}

void CPrintPropertiesDlg::OnHeaderMacro(int nID)
{
    if (const Macro* m = FindMacro(MENU_HEADER, nID))
        m_pHeader->insert(QString::fromLatin1(m->text));
}

} // namespace zorv
