/*
 * Backs the force totals with one list of references that the static methods here share. Enabling
 * a piece appends it and disabling takes it out, while Fill and Count first purge references to
 * destroyed pieces, so the summing loop never follows a dead one. Totals are rebuilt on each Fill,
 * so a changed statistic shows at the next call.
 */
#include "gameplay/vehicle/PartsStatistics.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"

namespace Scenes::Flarnow::Scripts::Forces {
namespace {

std::vector<Engine::Ref<PartAdditionalStatistic>>& Entries() {
    // Built on first use, and the same step hooks the runtime reset, so the hook is added once.
    // The initialiser needs just the address of the list, which is valid before the list is
    // constructed.
    static std::vector<Engine::Ref<PartAdditionalStatistic>> entries = [] {
        Engine::Runtime::OnReset().Add(Engine::Delegate<void()>::Keyed(&entries, nullptr, [] { entries.clear(); }));
        return std::vector<Engine::Ref<PartAdditionalStatistic>>{};
    }();
    return entries;
}

/// Forgets entries whose piece was destroyed without leaving.
void DropDead(std::vector<Engine::Ref<PartAdditionalStatistic>>& entries) {
    std::erase_if(entries, [](const Engine::Ref<PartAdditionalStatistic>& e) { return !e; });
}

}  // namespace

void PartAdditionalStatistic::OnEnable() { GloablPartsStatistics::Register(*this); }
void PartAdditionalStatistic::OnDisable() { GloablPartsStatistics::Unregister(*this); }

void GloablPartsStatistics::Register(PartAdditionalStatistic& entry) {
    auto& entries = Entries();
    DropDead(entries);
    if (std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e.Get() == &entry; }))
        entries.emplace_back(&entry);
}

void GloablPartsStatistics::Unregister(PartAdditionalStatistic& entry) {
    std::erase_if(Entries(), [&](const Engine::Ref<PartAdditionalStatistic>& e) { return !e || e.Get() == &entry; });
}

void GloablPartsStatistics::Fill(Table& table) {
    table.clear();
    // Seeding comes first so that a type without pieces still gets a row. Two Boost entries with
    // Force 10 and 15 then leave 25 in the Boost row.
    for (ForcePointType type : {ForcePointType::Acceleration, ForcePointType::Glide, ForcePointType::Stabilize,
                                ForcePointType::Boost, ForcePointType::NONE})
        table[type] = ForceStatistics{type};
    auto& entries = Entries();
    DropDead(entries);
    for (const auto& entry : entries) {
        const ForceStatistics& s = entry->statistics;
        ForceStatistics& row = table[s.Type];
        row.Force += s.Force;
        row.Drag += s.Drag;
        row.DragForce += s.DragForce;
    }
}

size_t GloablPartsStatistics::Count() {
    auto& entries = Entries();
    DropDead(entries);
    return entries.size();
}

}  // namespace Scenes::Flarnow::Scripts::Forces
