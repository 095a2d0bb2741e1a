#pragma once
// The Export graphics dialog: one graph of the selected records, light
// transmission or mean radius, to the clipboard or to a PNG file. Its four
// settings live only in the dialog and keep their values from one opening
// to the next.
#include "dialogs/modaldialog.h"
#include "output/graphicsexport.h"

#include <QDialog>
#include <QImage>

class QButtonGroup;
class QShowEvent;
class QSlider;

namespace zorv {

class CExportGraphicsDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 171,
        IDC_MONOCHROME = 1036,
        IDC_COLORED = 1037,
        IDC_THICKNESS = 1039,
        IDC_FONT_SIZE = 1040,
        IDC_CLIPBOARD = 1112,
        IDC_FILE = 1116,
        IDC_LIGHT = 1126,
        IDC_RADIUS = 1127,
    };

    CExportGraphicsDlg(GraphSource source, QWidget* pParent = nullptr);

    int DoModal() { return RunModal(*this); }

    // Button 1112: the graph as an SVG with its bitmap on the clipboard.
    void OnCopyToClipboard();
    // Button 1116: the graph as a picture, then the file it is saved in.
    void OnSaveToFile();
    void accept() override;

    // Controls into the settings (true) or the settings into the controls.
    void DoDataExchange(bool bSaveAndValidate);
    ExportOptions Options() const { return {m_nGraph, m_nColorMode, m_nThickness, m_nFontSize}; }

    int m_nGraph = 0;
    int m_nColorMode = 0;
    int m_nThickness = 0;
    int m_nFontSize = 0;
    // The picture File made last; only the newest is kept.
    QImage m_image;

protected:
    void showEvent(QShowEvent* event) override;

private:
    GraphSource m_source;
    QButtonGroup* m_pGraph;
    QButtonGroup* m_pColor;
    QSlider* m_pThickness;
    QSlider* m_pFontSize;
};

} // namespace zorv
