// Reads a whole document from the input; a file that loads must store and
// load again to the same bytes.
#include "lib/prompt.h"
#include "records/archive.h"
#include "records/listviewitems.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

class SilentPrompt : public zorv::IPrompt {
public:
    int Message(const QString&, unsigned, int) override { return zorv::IDOK; }
};

QByteArray Store(zorv::ListViewItems& list)
{
    QByteArray out;
    zorv::CArchive ar(&out, zorv::CArchive::store);
    if (list.Serialize(ar) != zorv::ListSerializeResult::ok)
        std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentPrompt prompt;
    zorv::SetPrompt(&prompt);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     static_cast<qsizetype>(size));
    zorv::ListViewItems list;
    zorv::CArchive ar(bytes);
    if (list.Serialize(ar) != zorv::ListSerializeResult::ok) {
        if (!list.m_arrListData.empty() || !list.m_map.empty())
            std::abort(); // a failed load must leave the list as it was
        return 0;
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        const zorv::CListDataItem* r = list.GetAt(i);
        if (r->m_nPoints > 0) {
            double dMax, dMin;
            int nMax, nMin;
            zorv::ListViewItems::MinMax(r->m_pLightLevel, r->m_nPoints, dMax, nMax, dMin, nMin);
            zorv::ListViewItems::MaxSlope(r->m_pLightLevel, r->m_nPoints, 3, dMax, &nMax);
        }
        (void)r->GetInducer();
        (void)r->GetUnit();
    }
    const QByteArray first = Store(list);
    zorv::ListViewItems again;
    zorv::CArchive ar2(first);
    if (again.Serialize(ar2) != zorv::ListSerializeResult::ok || Store(again) != first)
        std::abort();
    return 0;
}
