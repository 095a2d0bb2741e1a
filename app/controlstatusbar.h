#pragma once
// The frame's status bar: panes of their own (QStatusBar has none) that can
// carry child widgets; every attached widget is kept over its pane.
#include "view/zorvview.h"

#include <QPointer>
#include <QStatusBar>
#include <QString>

#include <vector>

namespace zorv {

// Pane style bits.
enum : unsigned {
    SBPS_NORMAL = 0x0000,
    SBPS_NOBORDERS = 0x0100,
    SBPS_POPOUT = 0x0200,
    SBPS_DISABLED = 0x04000000,
    SBPS_STRETCH = 0x08000000,
};

// Pane state flags (CPaneInfo::nFlags).
enum : unsigned {
    SBPF_HIDDEN = 0x0001, // takes no room and shows nothing
};

// The value form of one pane.
struct CPaneInfo {
    unsigned nID = 0;
    int cxWidth = 0;
    unsigned nStyle = 0;
    unsigned nFlags = 0;
    QString strText;
};

// One attached widget and the pane it sits in.
struct PaneControl {
    QPointer<QWidget> hWnd;
    unsigned nPaneID = 0;
    bool bAutoDestroy = false;
};

class CControlStatusBar : public QStatusBar, public IStatusPanes {
    Q_OBJECT
public:
    explicit CControlStatusBar(QWidget* parent = nullptr);
    ~CControlStatusBar() override;

    // Replaces all panes; each takes the text of its id and that text's width
    // (the first pane, id 0, is the stretching message pane).
    bool SetIndicators(const unsigned* pIds, int nCount);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    // Index of the pane with the id, or -1.
    int CommandToIndex(unsigned nID) const override;
    unsigned GetItemID(int nIndex) const;

    bool AddIndicator(unsigned nID, int nIndex) override;
    bool AddControl(QWidget* pWnd, unsigned nPaneID, bool bAutoDestroy) override;

    bool GetPaneInfoEx(int nIndex, CPaneInfo* pInfo) const;
    bool SetPaneInfoEx(int nIndex, const CPaneInfo* pInfo);
    void SetPaneInfo(int nIndex, unsigned nID, unsigned nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, unsigned& nID, unsigned& nStyle, int& cxWidth) const;
    void SetPaneWidth(int nIndex, int cxWidth) override;
    bool SetPaneText(int nIndex, const QString& text, bool bUpdate = true);
    QString GetPaneText(int nIndex) const;
    void EnableControl(int nIndex, bool bEnable);
    // A hidden pane keeps its place in the list but takes no room in the bar.
    void SetPaneHidden(int nIndex, bool bHidden);
    bool IsPaneHidden(int nIndex) const;
    void RepositionControls();

    // The pane's rectangle in the bar's coordinates.
    QRect GetItemRect(int nIndex) const;
    // Where a widget attached to the pane is placed.
    QRect GetControlRect(int nIndex) const;
    void SetMinHeight(int cy) override;

    // The message pane's text when no prompt is shown.
    void SetIdleText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int TextWidth(const QString& text) const;

    std::vector<CPaneInfo> m_panes;
    std::vector<PaneControl*> m_arrControls;
    QString m_strIdle;
    int m_nMinHeight = 0;
};

} // namespace zorv
