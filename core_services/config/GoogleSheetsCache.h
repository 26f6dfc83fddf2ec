#pragma once
// GoogleSheetsCache: which online spreadsheet a configuration node was filled from
// at edit time. Two parallel lists name the sheets and their identifiers; the
// preferred name picks one. Nothing reads a spreadsheet at run time: this record
// only travels with the node's designer data.

#include <optional>
#include <string>
#include <vector>

namespace Pelmark::Google::Sheets {

struct GoogleSheetsCache {
    std::optional<std::vector<std::string>> sheetNames;  ///< absent when never filled
    std::optional<std::vector<std::string>> sheetGuids;  ///< parallel to sheetNames
    std::string preferredSheetName;

    /// The identifier at the position of the first sheet named `preferredSheetName`;
    /// empty when there is none, when that position has no identifier, or when
    /// either list is absent.
    std::string PreferredSheetGuid() const;
};

}  // namespace Pelmark::Google::Sheets
