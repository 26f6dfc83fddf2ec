#pragma once
// The per-type force sums of the vehicle pieces in play. A piece that adds to
// them carries a PartAdditionalStatistic: it registers itself while enabled and
// leaves when disabled or destroyed. Fill totals Force, Drag and DragForce per
// ForcePointType over the registered entries (MaxSpeed is not a sum and stays 0).
//
// Threading: main thread only. The table is cleared at every runtime reset.

#include <map>
#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/core/Object.h"
#include "gameplay/vehicle/ForcePoint.h"

namespace Scenes::Flarnow::Scripts::Forces {

/// One piece's contribution to the per-type force sums.
class PartAdditionalStatistic : public Engine::MonoBehaviour {
public:
    ForceStatistics statistics;  ///< Type picks the row; Force (N), Drag and DragForce are summed

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class GloablPartsStatistics {
public:
    using Table = std::map<ForcePointType, ForceStatistics>;

    /// Adds `entry` once (a second register of the same entry is ignored).
    static void Register(PartAdditionalStatistic& entry);
    static void Unregister(PartAdditionalStatistic& entry);
    /// Sets `table` to one row per force-point type with the sums of the live entries.
    static void Fill(Table& table);
    /// The number of live registered entries.
    static size_t Count();
};

}  // namespace Scenes::Flarnow::Scripts::Forces
