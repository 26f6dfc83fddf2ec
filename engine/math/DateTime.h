#pragma once
// Calendar time modelled on the .NET types the game code was written against.
// TimeSpan is a signed duration in 100 ns ticks. DateTime is a tick count since
// 0001-01-01 00:00 in the proleptic Gregorian calendar (years 1..9999) plus a
// Kind tag; comparisons and differences look at ticks only. Nothing here reads a
// clock: the engine's injectable clock supplies "now". Plain values, thread-safe.
// Arithmetic that leaves the representable range throws std::overflow_error
// (TimeSpan) or std::out_of_range (DateTime), like the .NET originals.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace Engine {

class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 1'000 * TicksPerMillisecond;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    explicit constexpr TimeSpan(std::int64_t ticks) : ticks_(ticks) {}

    static constexpr TimeSpan Zero() { return TimeSpan(); }
    /// Durations from a count of units, rounded to the nearest tick. Throw
    /// std::overflow_error for NaN or beyond about +-29000 years.
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromDays(double value);

    constexpr std::int64_t Ticks() const { return ticks_; }
    /// The whole duration in one unit, with fraction.
    constexpr double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    constexpr double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    constexpr double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    /// The components of d.hh:mm:ss.fff; all carry the sign of the duration.
    constexpr int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }
    /// The absolute value.
    TimeSpan Duration() const;
    /// "[-][d.]hh:mm:ss[.fffffff]".
    std::string ToString() const;

    friend TimeSpan operator+(TimeSpan a, TimeSpan b);
    friend TimeSpan operator-(TimeSpan a, TimeSpan b);
    friend TimeSpan operator-(TimeSpan a);
    TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
    TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    std::int64_t ticks_ = 0;
};

enum class DateTimeKind { Unspecified, Local, Utc };

class DateTime {
public:
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;      // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01

    /// 0001-01-01 00:00, Unspecified.
    constexpr DateTime() = default;
    /// Throws std::out_of_range for ticks outside 0..MaxTicks.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);

    /// The date and time from its parts; nullopt when they name no real moment
    /// (year outside 1..9999, month 13, 30 February, 29 February of a common
    /// year, hour 24, minute or second 60, millisecond 1000, negatives).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                             int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);
    /// Seconds since 1970-01-01 00:00, rounded to the nearest tick. Throws
    /// std::out_of_range outside years 1..9999.
    static DateTime FromUnixSeconds(double seconds, DateTimeKind kind = DateTimeKind::Utc);
    /// The same ticks with another kind (no conversion).
    static constexpr DateTime SpecifyKind(DateTime value, DateTimeKind kind) {
        value.kind_ = kind;
        return value;
    }
    static constexpr bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }
    /// 28..31; throws std::out_of_range for a month outside 1..12.
    static int DaysInMonth(int year, int month);

    constexpr std::int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    /// 1..366.
    int DayOfYear() const;
    /// 0 = Sunday .. 6 = Saturday.
    int DayOfWeek() const;
    int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
    /// Midnight at the start of this day, same kind.
    DateTime Date() const;
    /// Time elapsed since midnight.
    TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

    /// Later (or earlier, for negative values) moments of the same kind; the
    /// double versions round to the nearest tick. Throw std::out_of_range when
    /// the result leaves years 1..9999.
    DateTime AddTicks(std::int64_t ticks) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;

    /// Seconds since 1970-01-01 00:00 of this tick count (the kind is not consulted).
    double ToUnixSeconds() const;
    /// "yyyy-MM-ddTHH:mm:ss.fffffff", with a trailing "Z" for Utc.
    std::string ToIsoString() const;

    friend DateTime operator+(DateTime when, TimeSpan span) { return when.AddTicks(span.Ticks()); }
    friend DateTime operator-(DateTime when, TimeSpan span);
    friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ticks_ - b.ticks_); }
    DateTime& operator+=(TimeSpan span) { return *this = *this + span; }
    DateTime& operator-=(TimeSpan span) { return *this = *this - span; }
    /// By ticks only: the same moment with different kinds compares equal.
    constexpr bool operator==(const DateTime& other) const { return ticks_ == other.ticks_; }
    constexpr auto operator<=>(const DateTime& other) const { return ticks_ <=> other.ticks_; }

private:
    struct DateParts {
        int year;
        int month;
        int day;
        int dayOfYear;
    };
    DateParts Parts() const;
    DateTime AddUnits(double value, std::int64_t ticksPerUnit) const;

    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace Engine
