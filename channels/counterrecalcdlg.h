#pragma once
// Recalculation of saved counts (Debug menu): every counter record computed
// again, without smoothing, over averaging windows and with a ZA share that
// the user enters, every intermediate quantity listed. Modeless: made once,
// then shown and hidden. Saved records are never changed.
#include "channels/counter.h"
#include "channels/resultlist.h"
#include "records/listdataitem.h"

#include <QString>
#include <QStringList>

#include <vector>

class QLineEdit;

namespace zorv {

// The windows, in points, and the ZA share.
struct CounterRecalcParams {
    int nZaStart = 30;
    int nZaLength = 10;
    int nPrpOffset = 10; // from the end of the record
    int nPrpLength = 10;
    double dFactor = kZaShare;
};

// One record computed again.
struct CounterRecalcRow {
    QString strComment;
    RecordTime time;
    double dConcentration = 0;
    double dStdDev = 0;      // a fraction; the list shows it x 100
    double dExtinction = 0;
    double dZaLevel = 0;     // g1
    double dPrpLevel = 0;    // g2
    double dZaFluct = 0;     // a1
    double dPrpFluct = 0;    // a2
    double dPrpFluct2 = 0;   // q2
    double dDenominator = 0; // D
    // The windows, in points: first point and the point after the last.
    int nZaFirst = 0;
    int nZaEnd = 0;
    int nPrpFirst = 0;
    int nPrpEnd = 0;
};

// Computes the record again. A PRP length beyond the offset is cut to the
// offset first (in p too). False, with no row, when a window is empty or
// reaches outside the record's points, or when a2 or D is zero or not a
// number.
bool RecalcCounterRecord(const CListDataItem& item, CounterRecalcParams& p, CounterRecalcRow& row);
// The eleven column texts of a row.
QStringList CounterRecalcTexts(const CounterRecalcRow& row);

class CCounterRecalcDlg : public CResultListDlg {
    Q_OBJECT
public:
    enum {
        IDD = 167,
        IDC_LIST = 1088,
        IDC_ZA_START = 1089,
        IDC_ZA_LENGTH = 1090,
        IDC_PRP_OFFSET = 1091,
        IDC_PRP_LENGTH = 1092,
        IDC_FACTOR = 1093,
        IDC_FIVE_SEVENTHS = 1048,
        IDC_SIX_SEVENTHS = 1071,
        IDC_TRANSLATION = 1094,
    };

    // Neither the document nor the counter is owned.
    CCounterRecalcDlg(CZorvDoc* pDoc, CCounter* pCounter, QWidget* pParent = nullptr);

    // The rows anew from the counter records, oldest first; the counter's
    // print list is emptied.
    void Recalculate(bool bAllRecords);
    // Button 1094: the windows and the factor from the edits, then the rows.
    void OnTranslation();

    const std::vector<CounterRecalcRow>& GetRows() const { return m_rows; }

    int m_bAllRecords = 1;
    CounterRecalcParams m_params;

protected:
    void OnShowOrHide() override;

private:
    CCounter* m_pCounter;
    CResultList* m_pList;
    QLineEdit* m_pEdits[5];
    std::vector<CounterRecalcRow> m_rows;
};

} // namespace zorv
