// Reads a whole document from the input, from bytes and through a device in
// small blocks, which must agree; what was read (all of it, or the records
// before a damage) must store and load again to the same bytes; and the walker
// that appends use must find the damage, or the end of the counted records,
// exactly where loading does.
#include "lib/prompt.h"
#include "records/archive.h"
#include "records/listviewitems.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// Long enough for several records with long curves.
constexpr int kMaxInputLength = 1 << 19;

} // namespace

// The maximum input length is the target's own, unless the command line sets another.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<char*> args;
    static char maxLen[32];
    std::snprintf(maxLen, sizeof maxLen, "-max_len=%d", kMaxInputLength);
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), maxLen);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentPrompt prompt;
    zorv::SetPrompt(&prompt);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     static_cast<qsizetype>(size));
    zorv::ListViewItems list;
    zorv::CArchive ar(bytes);
    const zorv::ListSerializeResult r = list.Serialize(ar);
    if (r == zorv::ListSerializeResult::wrongMagic) {
        if (!list.m_arrListData.empty() || !list.m_map.empty())
            std::abort(); // a file of another kind leaves the list as it was
        return 0;
    }

    // The same through a device read in blocks smaller than a record.
    QByteArray copy(bytes.constData(), bytes.size());
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    zorv::ListViewItems viaDevice;
    zorv::CArchive arDevice(&device, zorv::CArchive::load, 100);
    if (viaDevice.Serialize(arDevice) != r || Store(viaDevice) != Store(list) ||
        viaDevice.m_map != list.m_map)
        std::abort();

    if (size > 0) {
        zorv::CArchive walk(bytes);
        int32_t nCount = 0;
        qint64 nEnd = -1;
        const zorv::ListSerializeResult w = zorv::ListViewItems::FindCountedEnd(walk, nCount, nEnd);
        if (w != r || (r == zorv::ListSerializeResult::ok && nEnd != ar.Tell()))
            std::abort();
    }

    for (int i = 0; i < list.GetCount(); ++i) {
        const zorv::CListDataItem* p = list.GetAt(i);
        if (p->m_nPoints > 0) {
            double dMax, dMin;
            int nMax, nMin;
            zorv::ListViewItems::MinMax(p->m_pLightLevel, p->m_nPoints, dMax, nMax, dMin, nMin);
            zorv::ListViewItems::MaxSlope(p->m_pLightLevel, p->m_nPoints, 3, dMax, &nMax);
        }
        (void)p->GetInducer();
        (void)p->GetUnit();
    }
    const QByteArray first = Store(list);
    zorv::ListViewItems again;
    zorv::CArchive ar2(first);
    if (again.Serialize(ar2) != zorv::ListSerializeResult::ok || Store(again) != first)
        std::abort();
    return 0;
}
