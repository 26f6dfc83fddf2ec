/*
 * Supplies time from the operating system or from values set by hand. Both clocks provide elapsed
 * seconds, UTC and a local offset, and LocalNow builds local time from the last two. ManualClock
 * guards its fields with one mutex, taken separately by each call.
 */
#include "engine/runtime/Clock.h"

#include <ctime>

namespace Engine {

DateTime Clock::LocalNow() const {
    DateTime local = UtcNow() + UtcOffset();
    return DateTime(local.Ticks(), DateTimeKind::Local);
}

SystemClock::SystemClock() : origin_(std::chrono::steady_clock::now()) {}

double SystemClock::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

DateTime SystemClock::UtcNow() const {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::FromUnixSeconds(std::chrono::duration<double>(now).count(), DateTimeKind::Utc);
}

TimeSpan SystemClock::UtcOffset() const {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return TimeSpan::FromSeconds(static_cast<double>(local.tm_gmtoff));
}

// Zero ticks count as no start given, so that instant itself cannot be chosen here.
ManualClock::ManualClock(DateTime utcStart)
    : utc_(utcStart.Ticks() != 0 ? utcStart : *DateTime::FromParts(2026, 1, 1, 12, 0, 0, 0, DateTimeKind::Utc)) {}

double ManualClock::Seconds() const {
    std::lock_guard lock(mutex_);
    return seconds_;
}

DateTime ManualClock::UtcNow() const {
    std::lock_guard lock(mutex_);
    return DateTime(utc_.Ticks(), DateTimeKind::Utc);
}

TimeSpan ManualClock::UtcOffset() const {
    std::lock_guard lock(mutex_);
    return offset_;
}

void ManualClock::Advance(double seconds) {
    // Written this way round, the test rejects NaN as well as zero and negative steps.
    if (!(seconds > 0)) return;
    std::lock_guard lock(mutex_);
    seconds_ += seconds;
    utc_ = utc_ + TimeSpan::FromSeconds(seconds);
}

void ManualClock::SetUtcNow(DateTime utc) {
    std::lock_guard lock(mutex_);
    utc_ = utc;
}

void ManualClock::SetLocalNow(DateTime local) {
    std::lock_guard lock(mutex_);
    // With an offset of +2 h, local 14:00 is stored as 12:00 UTC; a later offset change moves
    // local time, not UTC.
    utc_ = local - offset_;
}

void ManualClock::SetUtcOffset(TimeSpan offset) {
    std::lock_guard lock(mutex_);
    offset_ = offset;
}

}  // namespace Engine
