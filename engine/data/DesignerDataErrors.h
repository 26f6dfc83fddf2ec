#pragma once
// Designer-data errors as code outside the engine sees them: a file that cannot be
// read, an unknown type, a bad field. Each error is logged as an error line naming
// the file and the JSON path, then raised here with the same text. Main thread.

#include <string>

#include "engine/core/Event.h"

namespace Engine {

/// Raised once per designer-data error, after it was logged.
Event<const std::string&>& OnDesignerDataError();
/// Reports a designer-data error found outside the loader (a level naming a scene
/// that is not there, say): logged as one error line, then raised as above.
void ReportDesignerDataError(const std::string& message);

}  // namespace Engine
