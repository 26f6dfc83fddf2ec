/*
 * Picks a sheet's identifier by walking two parallel lists in step, so entries beyond the shorter
 * list are never read.
 */
#include "core_services/config/GoogleSheetsCache.h"

namespace Pelmark::Google::Sheets {

std::string GoogleSheetsCache::PreferredSheetGuid() const {
    if (!sheetNames || !sheetGuids) return {};
    for (size_t i = 0; i < sheetNames->size() && i < sheetGuids->size(); ++i)
        if ((*sheetNames)[i] == preferredSheetName) return (*sheetGuids)[i];
    return {};
}

}  // namespace Pelmark::Google::Sheets
