#pragma once
// The one clock every engine time derives from. Scaled and unscaled frame time,
// real time since start-up and the wall clock (local and UTC) all read it, so
// tests and headless runs are deterministic with a ManualClock.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "engine/math/DateTime.h"

namespace Engine {

class Clock {
public:
    virtual ~Clock() = default;
    /// Monotonic seconds since an arbitrary origin.
    virtual double Seconds() const = 0;
    virtual DateTime UtcNow() const = 0;
    /// Offset of local time from UTC.
    virtual TimeSpan UtcOffset() const = 0;
    DateTime LocalNow() const;
};

/// Real time from the operating system; the local offset from the system zone.
class SystemClock final : public Clock {
public:
    SystemClock();
    double Seconds() const override;
    DateTime UtcNow() const override;
    TimeSpan UtcOffset() const override;

private:
    std::chrono::steady_clock::time_point origin_;
};

/// A clock that moves only when told. The wall clock moves with Advance and can
/// also be set (even backwards). Thread-safe.
class ManualClock final : public Clock {
public:
    /// Starts at `utcStart` (default 2026-01-01 12:00 UTC) with a zero local offset.
    explicit ManualClock(DateTime utcStart = DateTime());
    double Seconds() const override;
    DateTime UtcNow() const override;
    TimeSpan UtcOffset() const override;

    void Advance(double seconds);
    void SetUtcNow(DateTime utc);
    /// Sets the wall clock from a local time (with the current offset).
    void SetLocalNow(DateTime local);
    void SetUtcOffset(TimeSpan offset);

private:
    mutable std::mutex mutex_;
    double seconds_ = 0;
    DateTime utc_;
    TimeSpan offset_;
};

}  // namespace Engine
