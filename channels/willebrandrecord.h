#pragma once
// The von Willebrand calibration record (type 1): its name, the percentage of
// von Willebrand factor in word 0 of its block (negative for a record that
// is not used for the calibration), and the percentages a user may give it.
#include <QDate>
#include <QString>

class QComboBox;
class QWidget;

namespace zorv {

class CListDataItem;
class ListViewItems;

// The calibration takes records of 1 to 200 %.
constexpr int kWillebrandMinPercentage = 1;
constexpr int kWillebrandMaxPercentage = 200;

// The decimal integer that the text begins with (leading blanks and a sign
// allowed), 0 when it begins with no digit.
int ParsePercentage(const QString& text);
// A text that names a percentage of 1 to 200.
bool IsCalibrationPercentageText(const QString& text);
// The percentage of a calibration record used for the calibration, else 0.
int CalibrationPercentage(const CListDataItem& r);

// The editable box of the percentage (control 1082) with the usual choices,
// wide enough for three digits.
QComboBox* NewPercentageBox(QWidget* pParent);

// "+ Calibration vWF %d%%" with the percentage.
QString CalibrationRecordName(int nPercentage);
// Type 1, that name and a zeroed block holding the percentage.
void MakeCalibrationRecord(CListDataItem& item, int nPercentage);

// The displayed calibration records used for the calibration that were
// recorded on the day. The caller holds the record-list lock.
int CountCalibrationRecordsOf(const ListViewItems& list, const QDate& day);

} // namespace zorv
