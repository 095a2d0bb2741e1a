#pragma once
// "Additional Information": the small tool window beside the curve window
// that lists, per record and curve, the value at the cursor, the maximum and
// its time, the slope at the cursor and the largest slope and its time. It is
// shown without taking the focus, so the arrow keys keep moving the cursor.
#include "plot/plotroutines.h"

#include <QWidget>

#include <vector>

namespace zorv {

// One line of the popup.
struct InfoRow {
    double dValue = 0;
    double dMax = 0;
    int nMaxTime = 0;      // seconds from the evaluation start
    double dSlope = 0;     // per minute
    double dMaxSlope = 0;  // per minute
    int nMaxSlopeTime = 0; // seconds from the evaluation start
    QColor color;          // the record's curve colour
    bool operator==(const InfoRow&) const = default;
};

class CAdditionalInfoWnd : public QWidget {
    Q_OBJECT
public:
    // Characters per column; four columns.
    static constexpr int kColumnChars = 17;
    static constexpr int kColumns = 4;

    explicit CAdditionalInfoWnd(QWidget* parent = nullptr);

    void AddRow(const InfoRow& row) { m_arrRows.push_back(row); }
    void ClearRows() { m_arrRows.clear(); }
    const std::vector<InfoRow>& Rows() const { return m_arrRows; }

    // The client size for the rows: four columns wide, a header line and one
    // line per row high.
    QSize ClientSizeFor(int nRows) const;
    // Shown at its size for the rows, keeping its place and without taking
    // the focus; repainted.
    void ShowNoActivate();
    // The texts of the header (row 0) and of each row, four per line.
    static QStringList RowTexts(const InfoRow& row);
    static QStringList HeaderTexts();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<InfoRow> m_arrRows;
};

} // namespace zorv
