#pragma once
// The consent statuses as the platform's call journal records them: the consent
// service keeps this provider up to date on the main thread (at its start and
// at every change), and every native call reads it, from any thread, without
// touching the service.
//
// Threading: Set on the main thread; Snapshot from any thread.

#include <array>
#include <atomic>

#include "platform/journal/ConsentSnapshot.h"
#include "privacy/ConsentTypes.h"

namespace Pelmark::Privacy {

class ConsentJournalProvider final : public ::Platform::IConsentSnapshotProvider {
public:
    void Set(ConsentType type, ConsentStatus status);
    ConsentStatus Get(ConsentType type) const;
    ::Platform::ConsentSnapshot Snapshot() const override;

private:
    std::array<std::atomic<int>, kSingleConsentTypes.size()> statuses_{};
};

}  // namespace Pelmark::Privacy
