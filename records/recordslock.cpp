#include "records/recordslock.h"

namespace zorv {

std::recursive_mutex g_csRecords;

} // namespace zorv
