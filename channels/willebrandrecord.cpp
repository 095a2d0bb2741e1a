/*
 * Converts between the percentage text, the stored calibration record and its name. Parsing is
 * lenient and cannot overflow. The text check and the record reader both keep to 1 to 200 %, so
 * the day's count takes only records used for the calibration.
 */
#include "channels/willebrandrecord.h"

#include "channels/recordblock.h"
#include "records/listviewitems.h"
#include "res/texts.h"

#include <QComboBox>

#include <algorithm>
#include <climits>

namespace zorv {
int ParsePercentage(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool bNegative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        bNegative = text[i++] == QLatin1Char('-');
    // The value is capped at INT_MAX + 1 so that "-2147483648" still reaches INT_MIN after
    // negating. For example, "  -12abc" gives -12 and "99999999999" gives INT_MAX.
    qint64 v = 0;
    // Digits past what an int holds no longer change it.
    for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        v = std::min<qint64>(v * 10 + (text[i].unicode() - '0'), qint64(INT_MAX) + 1);
    v = bNegative ? -v : v;
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

bool IsCalibrationPercentageText(const QString& text)
{
    const int p = ParsePercentage(text);
    // The trimmed check rejects a blank text, whose parse would be 0. "0" also fails the range,
    // while "150%" passes as 150.
    return !text.trimmed().isEmpty() && p >= kWillebrandMinPercentage && p <= kWillebrandMaxPercentage;
}

int CalibrationPercentage(const CListDataItem& r)
{
    if (r.m_nType != RECORD_WILLEBRAND)
        return 0;
    const int p = recordblock::Word(r, 0);
    // A negative word 0 (a record not used) or one out of range gives 0, which the day's count
    // below treats as no calibration record.
    return p >= kWillebrandMinPercentage && p <= kWillebrandMaxPercentage ? p : 0;
}

QComboBox* NewPercentageBox(QWidget* pParent)
{
    auto* box = new QComboBox(pParent);
    box->setObjectName(QStringLiteral("1082"));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(4);
    // Sorted as the list box sorts its texts.
    box->addItems({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("40"), QStringLiteral("80")});
    return box;
}

QString CalibrationRecordName(int nPercentage)
{
    return QString::asprintf(LoadText(IDS_CALIBRATION_NAME).toUtf8().constData(), nPercentage);
}

void MakeCalibrationRecord(CListDataItem& item, int nPercentage)
{
    item.m_nType = RECORD_WILLEBRAND;
    item.m_strName = CalibrationRecordName(nPercentage);
    recordblock::Clear(item);
    recordblock::SetWord(item, 0, nPercentage);
}

int CountCalibrationRecordsOf(const ListViewItems& list, const QDate& day)
{
    int n = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CListDataItem* r = list.GetAt(i);
        // Only the date fields are compared, so any time of that day counts.
        if (r && CalibrationPercentage(*r) > 0 && int(r->m_timeRecord.year) == day.year() &&
            r->m_timeRecord.month == day.month() && r->m_timeRecord.day == day.day())
            ++n;
    }
    return n;
}

} // namespace zorv
