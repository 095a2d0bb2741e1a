#pragma once
// The print-properties dialog: edits a copy of the page settings and writes
// them to the profile on OK. The view keeps one for the program's run and
// prints with its settings.
#include "dialogs/modaldialog.h"
#include "output/printsettings.h"

#include <QDialog>
#include <QFont>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QSlider;

namespace zorv {

class CSettingsStore;

class CPrintPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 149,
        IDC_PRINTER = 1030,
        IDC_PRINTER_SETUP = 1031,
        IDC_TOP = 1032,
        IDC_BOTTOM = 1033,
        IDC_RIGHT = 1034,
        IDC_LEFT = 1035,
        IDC_MONOCHROME = 1036,
        IDC_COLORED = 1037,
        IDC_ONE_AT_A_TIME = 1038,
        IDC_THICKNESS = 1039,
        IDC_HEADER = 1040,
        IDC_SUBTITLE = 1041,
        IDC_PICTURE_HEIGHT = 1042,
        IDC_SUBTITLE_MACROS = 1044,
        IDC_HEADER_MACROS = 1045,
        IDC_FONT = 1046,
        IDC_FONT_TEXT = 1047,
        IDC_ONLY_TEXT = 1060,
        IDC_LIGHT = 1126,
        IDC_RADIUS = 1127,
        IDC_BOTH = 1128,
    };

    // Reads every setting from the store (with the suffix current now).
    explicit CPrintPropertiesDlg(QWidget* pParent = nullptr, CSettingsStore* pStore = nullptr);

    // The settings printing uses; changed only by OK and by ReloadSettings.
    const PrintSettings& Settings() const { return m_settings; }

    // Reads all keys again after the settings store learnt the instrument's
    // serial number; a key the instrument's section lacks keeps its value.
    void ReloadSettings();

    // The printer's name (empty while none is chosen) and the printer setup;
    // without them the system's default printer is named.
    void SetPrinterHooks(std::function<QString()> fnPrinterName, std::function<void()> fnPrinterSetup);

    // The modal run; the answer is not needed by the commands that open it.
    int DoModal() { return RunModal(*this); }

    void accept() override;

    // Button handlers, public for the menu and the tests.
    void OnPrinterSetup();
    void OnFont();
    void OnSubtitleMacros();
    void OnHeaderMacros();
    // Insert the macro of a menu command at the caret of the subtitle or the header.
    void OnSubtitleMacro(int nID);
    void OnHeaderMacro(int nID);

    bool m_bFontChanged = false;

protected:
    void showEvent(QShowEvent* event) override;
    virtual void OnInitDialog();
    // The system font dialog; true with the chosen font on OK.
    virtual bool ChooseFont(QFont& font);
    // bSaveAndValidate: controls -> m_edit (false, after a message, when a
    // field is wrong), else m_edit -> controls.
    bool DoDataExchange(bool bSaveAndValidate);

    PrintSettings m_edit; // what the open dialog edits

private:
    QString PrinterName() const;
    bool TakeInt(QLineEdit* pEdit, int& value, int nMin, int nMax);
    void PopupMacros(QPushButton* pButton, int nMenu);

    CSettingsStore& m_store;
    PrintSettings m_settings;
    std::function<QString()> m_fnPrinterName;
    std::function<void()> m_fnPrinterSetup;

    QLineEdit* m_pPrinter;
    QLineEdit* m_pMargins[4]; // left, right, top, bottom
    QLineEdit* m_pPictureHeight;
    QLineEdit* m_pFontText;
    QLineEdit* m_pHeader;
    QLineEdit* m_pSubtitle;
    QPushButton* m_pHeaderMacros;
    QPushButton* m_pSubtitleMacros;
    QButtonGroup* m_pColor;
    QButtonGroup* m_pGraph;
    QCheckBox* m_pOneAtATime;
    QCheckBox* m_pOnlyText;
    QSlider* m_pThickness;
};

} // namespace zorv
