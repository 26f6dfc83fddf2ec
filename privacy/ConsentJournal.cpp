/*
 * Mirrors the consent statuses in one atomic integer per single type, placed by the type's
 * position in kSingleConsentTypes, and turns them into named entries for the journal.
 */
#include "privacy/ConsentJournal.h"

namespace Pelmark::Privacy {

namespace {
std::size_t IndexOf(ConsentType type) {
    for (std::size_t i = 0; i < kSingleConsentTypes.size(); ++i)
        if (kSingleConsentTypes[i] == type) return i;
    return kSingleConsentTypes.size();
}
}  // namespace

void ConsentJournalProvider::Set(ConsentType type, ConsentStatus status) {
    std::size_t index = IndexOf(type);
    // A mask has no index of its own, so IndexOf gives the array size and the call is ignored.
    // Relaxed order suffices because each status stands alone.
    if (index < statuses_.size()) statuses_[index].store(static_cast<int>(status), std::memory_order_relaxed);
}

ConsentStatus ConsentJournalProvider::Get(ConsentType type) const {
    std::size_t index = IndexOf(type);
    return index < statuses_.size() ? static_cast<ConsentStatus>(statuses_[index].load(std::memory_order_relaxed))
                                     : ConsentStatus::Unknown;
}

::Platform::ConsentSnapshot ConsentJournalProvider::Snapshot() const {
    ::Platform::ConsentSnapshot snapshot;
    // The platform's name list fixes the entries and their order; a name matching no type is
    // reported as Unknown.
    for (const std::string& name : ::Platform::DefaultConsentSnapshotProvider::TypeNames()) {
        ConsentStatus status = ConsentStatus::Unknown;
        for (ConsentType type : kSingleConsentTypes)
            if (ToString(type) == name) status = Get(type);
        snapshot.statuses.emplace_back(name, ToString(status));
    }
    return snapshot;
}

}  // namespace Pelmark::Privacy
