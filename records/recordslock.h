#pragma once
// The record-list lock: every saver holds it while it adds its record and
// appends it to the open file. Re-entrant, as the savers re-enter it.
#include <mutex>

namespace zorv {

extern std::recursive_mutex g_csRecords;

} // namespace zorv
