/*
 * Builds the export dialog's controls (two radio groups, two 0..100 sliders and three buttons) and
 * moves the four settings between those controls and the member fields through DoDataExchange. The
 * fields go into the controls at construction and on each show the program itself triggers, so
 * values set between openings are what the user sees. They come back out of the controls before
 * every clipboard copy, every file save and on close. Clipboard and File both draw from the same
 * GraphSource through Options(), so each click uses the settings visible at that moment.
 */
#include "output/exportgraphicsdlg.h"

#include "lib/filedialogs.h"
#include "lib/prompt.h"
#include "output/dialogparts.h"
#include "res/texts.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

namespace zorv {
namespace {

QString Id(int n) { return QString::number(n); }

} // namespace

CExportGraphicsDlg::CExportGraphicsDlg(GraphSource source, QWidget* pParent)
    : QDialog(pParent)
    , m_source(std::move(source))
{
    setObjectName(Id(IDD));
    setWindowTitle(LoadText(IDD));

    QGroupBox* graph = MakeRadioGroup(this, LoadText(IDS_GRAPHICS),
                                      {{IDC_LIGHT, LoadText(IDS_LIGHT)}, {IDC_RADIUS, LoadText(IDS_RADIUS_ROW)}}, m_pGraph);
    QGroupBox* color = MakeRadioGroup(this, LoadText(IDS_COLOR),
                                      {{IDC_MONOCHROME, LoadText(IDS_MONOCHROME)}, {IDC_COLORED, LoadText(IDS_COLORED)}},
                                      m_pColor);

    // Every slider runs 0..100, the range ExportPenWidth and ExportFontHeight are written for. The
    // member pointer is passed by reference so the lambda sets it, and DoDataExchange relies on
    // that.
    auto slider = [this](int nTitle, int nLow, int nHigh, int id, QSlider*& pSlider) {
        auto* box = new QGroupBox(LoadText(nTitle), this);
        auto* row = new QHBoxLayout(box);
        pSlider = new QSlider(Qt::Horizontal, box);
        pSlider->setObjectName(Id(id));
        pSlider->setRange(0, 100);
        row->addWidget(new QLabel(LoadText(nLow), box));
        row->addWidget(pSlider, 1);
        row->addWidget(new QLabel(LoadText(nHigh), box));
        return box;
    };
    QGroupBox* thickness = slider(IDS_CURVE_THICKNESS, IDS_THIN, IDS_THICK, IDC_THICKNESS, m_pThickness);
    QGroupBox* fontSize = slider(IDS_FONT_HEIGHT, IDS_SMALL, IDS_LARGE, IDC_FONT_SIZE, m_pFontSize);

    auto button = [this](int nText, const QString& name) {
        auto* b = new QPushButton(LoadText(nText), this);
        b->setObjectName(name);
        return b;
    };
    QPushButton* clipboard = button(IDS_CLIPBOARD, Id(IDC_CLIPBOARD));
    QPushButton* file = button(IDS_FILE, Id(IDC_FILE));
    // Close is the dialog's accept path, so closing with it stores the settings. The class
    // overrides no reject, so closing any other way keeps whatever the last Clipboard or File
    // click stored.
    QPushButton* close = button(IDS_EXPORT_CLOSE, QStringLiteral("IDOK"));
    connect(clipboard, &QPushButton::clicked, this, &CExportGraphicsDlg::OnCopyToClipboard);
    connect(file, &QPushButton::clicked, this, &CExportGraphicsDlg::OnSaveToFile);
    connect(close, &QPushButton::clicked, this, &CExportGraphicsDlg::accept);

    auto* modes = new QHBoxLayout;
    modes->addWidget(graph);
    modes->addWidget(color);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clipboard);
    buttons->addWidget(file);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(modes);
    layout->addWidget(thickness);
    layout->addWidget(fontSize);
    layout->addLayout(buttons);
    // Runs last because DoDataExchange dereferences every group and slider created above.
    DoDataExchange(false);
}

void CExportGraphicsDlg::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for example a restore from minimized; it
    // must not overwrite what the user has already moved.
    if (!event->spontaneous())
        DoDataExchange(false);
    QDialog::showEvent(event);
}

void CExportGraphicsDlg::DoDataExchange(bool bSaveAndValidate)
{
    if (!bSaveAndValidate) {
        // button() returns null for an id the group lacks, and the group is then left unchanged.
        if (QAbstractButton* b = m_pGraph->button(m_nGraph))
            b->setChecked(true);
        if (QAbstractButton* b = m_pColor->button(m_nColorMode))
            b->setChecked(true);
        m_pThickness->setValue(m_nThickness);
        m_pFontSize->setValue(m_nFontSize);
        return;
    }
    // checkedId() is -1 while no button is checked, and max turns that into setting 0.
    m_nGraph = std::max(0, m_pGraph->checkedId());
    m_nColorMode = std::max(0, m_pColor->checkedId());
    m_nThickness = m_pThickness->value();
    m_nFontSize = m_pFontSize->value();
}

void CExportGraphicsDlg::accept()
{
    DoDataExchange(true);
    QDialog::accept();
}

void CExportGraphicsDlg::OnCopyToClipboard()
{
    DoDataExchange(true);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a clipboard, or when the SVG cannot be made, data stays null and nothing changes.
    QMimeData* data = clipboard ? MakeClipboardPicture(m_source, Options()) : nullptr;
    if (!data)
        return; // no picture: the clipboard stays as it was
    // The clipboard takes ownership of data.
    clipboard->setMimeData(data);
    // The clipboard is read back to confirm the SVG format actually arrived; the user is warned if
    // it did not.
    const QMimeData* now = clipboard->mimeData();
    if (!now || !now->hasFormat(QString::fromLatin1(kSvgMimeType)))
        Prompt().Message(LoadText(IDS_CLIPBOARD_FAILED), MB_OK | MB_ICONEXCLAMATION, IDS_CLIPBOARD_FAILED);
}

void CExportGraphicsDlg::OnSaveToFile()
{
    DoDataExchange(true);
    // The picture shows the graph as it is now, before the file is asked for.
    m_image = MakeExportPicture(m_source, Options());
    FileDialogRequest request;
    request.filter = QStringLiteral("(*.png)|*.png|All files (*.*)|*.*||");
    request.defaultExt = QStringLiteral("png");
    request.bConfirmOverwrite = true;
    QString path;
    // On Cancel the new picture stays in m_image, but nothing is written.
    if (!FileDialogs().GetSaveFileName(request, path) || path.isEmpty())
        return;
    // SaveExportPng swaps the extension for .png and reports its own failures, so its result is
    // not needed here.
    SaveExportPng(m_image, path);
}

} // namespace zorv
