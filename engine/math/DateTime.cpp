/*
 * Does the calendar and tick arithmetic behind TimeSpan and DateTime. Fractional units pass
 * through one shared rounding and range check, and each type then reports failure with its own
 * exception. FromParts turns a date into a day count and Parts reverses it; the year, month, day
 * and day-of-year getters each repeat that division. The DateTime constructor checks the tick
 * range, so moments computed here cannot leave the calendar unnoticed.
 */
#include "engine/math/DateTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/math/Format.h"

namespace Engine {

namespace {

constexpr std::int64_t kMinInt64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxInt64 = std::numeric_limits<std::int64_t>::max();

constexpr int kDaysPerYear = 365;
constexpr int kDaysPer4Years = 4 * kDaysPerYear + 1;
// A century has 25 four-year blocks but its last year is normally not a leap year, hence one day
// less: 36524.
constexpr int kDaysPer100Years = 25 * kDaysPer4Years - 1;
// Every fourth century does keep its leap day, which gives 146097.
constexpr int kDaysPer400Years = 4 * kDaysPer100Years + 1;

// Days before the start of each month (index 0..12).
constexpr int kDaysToMonthCommon[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
// Entry 12 is the length of the year. It lets December be measured like other months and ends the
// month search in Parts.
constexpr int kDaysToMonthLeap[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

const int* DaysToMonth(int year) { return DateTime::IsLeapYear(year) ? kDaysToMonthLeap : kDaysToMonthCommon; }

/// value units as ticks, rounded; nullopt for NaN or beyond `limit` ticks.
std::optional<std::int64_t> UnitsToTicks(double value, std::int64_t ticksPerUnit, double limit) {
    double ticks = std::round(value * static_cast<double>(ticksPerUnit));
    // The negated test also rejects NaN, for which every ordered comparison is false. It has to
    // come before the cast, because converting an out-of-range double to an integer is undefined.
    if (!(std::fabs(ticks) <= limit)) return std::nullopt;
    return static_cast<std::int64_t>(ticks);
}

TimeSpan SpanFromUnits(double value, std::int64_t ticksPerUnit) {
    // 2^63 itself is out of range, so stay just below it.
    std::optional<std::int64_t> ticks = UnitsToTicks(value, ticksPerUnit, 9.2233720368547748e18);
    if (!ticks) throw std::overflow_error("TimeSpan: duration is NaN or too long");
    return TimeSpan(*ticks);
}

std::int64_t CheckedSum(std::int64_t a, std::int64_t b) {
    // Compares against the room left instead of adding first, since signed overflow is undefined.
    // With b = 1, only a = kMaxInt64 is refused.
    if ((b > 0 && a > kMaxInt64 - b) || (b < 0 && a < kMinInt64 - b))
        throw std::overflow_error("TimeSpan: duration too long");
    return a + b;
}

std::int64_t CheckedNegation(std::int64_t ticks) {
    // The negative range reaches one tick further than the positive one, so this value has no
    // counterpart.
    if (ticks == kMinInt64) throw std::overflow_error("TimeSpan: duration too long");
    return -ticks;
}

std::out_of_range OutOfCalendar() { return std::out_of_range("DateTime: outside years 1..9999"); }

}  // namespace

TimeSpan TimeSpan::FromMilliseconds(double value) { return SpanFromUnits(value, TicksPerMillisecond); }
TimeSpan TimeSpan::FromSeconds(double value) { return SpanFromUnits(value, TicksPerSecond); }
TimeSpan TimeSpan::FromMinutes(double value) { return SpanFromUnits(value, TicksPerMinute); }
TimeSpan TimeSpan::FromHours(double value) { return SpanFromUnits(value, TicksPerHour); }
TimeSpan TimeSpan::FromDays(double value) { return SpanFromUnits(value, TicksPerDay); }

// Negation goes through the checked operator, so the most negative duration throws
// std::overflow_error.
TimeSpan TimeSpan::Duration() const { return ticks_ < 0 ? -*this : *this; }

std::string TimeSpan::ToString() const {
    // Unsigned, so that the most negative duration has a magnitude too.
    std::uint64_t magnitude = ticks_ < 0 ? 0 - static_cast<std::uint64_t>(ticks_) : ticks_;
    // Counts whole units and wraps at the next larger one: 90 minutes gives hour 1 and minute 30.
    auto part = [magnitude](std::int64_t unit, std::uint64_t count) { return magnitude / unit % count; };
    std::string text = ticks_ < 0 ? "-" : "";
    if (std::uint64_t days = magnitude / TicksPerDay; days != 0) text += Format("{0}.", days);
    text += Format("{0:00}:{1:00}:{2:00}", part(TicksPerHour, 24), part(TicksPerMinute, 60), part(TicksPerSecond, 60));
    // Seven digits hold one second's ticks, so half a second, 5000000 ticks, prints as ".5000000".
    if (std::uint64_t fraction = magnitude % TicksPerSecond; fraction != 0) text += Format(".{0:0000000}", fraction);
    return text;
}

TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(CheckedSum(a.ticks_, b.ticks_)); }
TimeSpan operator-(TimeSpan a, TimeSpan b) { return a + -b; }
TimeSpan operator-(TimeSpan a) { return TimeSpan(CheckedNegation(a.ticks_)); }

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
    if (ticks < 0 || ticks > MaxTicks) throw OutOfCalendar();
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond, DateTimeKind kind) {
    // The month test must stay ahead of DaysInMonth, which throws for a bad month;
    // short-circuiting turns that case into nullopt.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return std::nullopt;
    std::int64_t y = year - 1;
    // Counts the days before the date: full years, their leap days, full months, then days. For
    // 1970-01-01, y is 1969 and 718685 + 492 - 19 + 4 gives 719162, which times TicksPerDay equals
    // UnixEpochTicks.
    std::int64_t days = y * kDaysPerYear + y / 4 - y / 100 + y / 400 + DaysToMonth(year)[month - 1] + day - 1;
    return DateTime(days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
                        second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond,
                    kind);
}

DateTime DateTime::FromUnixSeconds(double seconds, DateTimeKind kind) {
    return DateTime(UnixEpochTicks, kind).AddSeconds(seconds);
}

int DateTime::DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) throw std::out_of_range("DateTime: month must be 1..12");
    const int* daysToMonth = DaysToMonth(year);
    // Neighbouring running totals differ by the month's length: February of a leap year is 60 - 31
    // = 29.
    return daysToMonth[month] - daysToMonth[month - 1];
}

// Peels off 400-, 100-, 4- and 1-year blocks from a zero-based day count. For 2000-12-31 the count
// is 730484: 4 periods leave 146096, 3 centuries leave 36524, 24 four-year blocks leave 1460, and
// 3 years leave 365. That makes year 1600 + 300 + 96 + 3 + 1 = 2000, month 12, day 365 - 335 + 1 =
// 31.
DateTime::DateParts DateTime::Parts() const {
    int days = static_cast<int>(ticks_ / TimeSpan::TicksPerDay);
    int periods400 = days / kDaysPer400Years;
    days -= periods400 * kDaysPer400Years;
    // The last day of a 400-year period (and 31 December of a leap year) would
    // divide into a fifth century (year); it belongs to the fourth.
    int periods100 = std::min(days / kDaysPer100Years, 3);
    days -= periods100 * kDaysPer100Years;
    // Needs no cap: at most 36524 days remain here, which gives 24 blocks.
    int periods4 = days / kDaysPer4Years;
    days -= periods4 * kDaysPer4Years;
    int years = std::min(days / kDaysPerYear, 3);
    days -= years * kDaysPerYear;
    int year = periods400 * 400 + periods100 * 100 + periods4 * 4 + years + 1;
    const int* daysToMonth = DaysToMonth(year);
    int month = 1;
    while (days >= daysToMonth[month]) ++month;
    return {year, month, days - daysToMonth[month - 1] + 1, days + 1};
}

int DateTime::Year() const { return Parts().year; }
int DateTime::Month() const { return Parts().month; }
int DateTime::Day() const { return Parts().day; }
int DateTime::DayOfYear() const { return Parts().dayOfYear; }
// 0001-01-01 was a Monday.
int DateTime::DayOfWeek() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerDay + 1) % 7); }

// Ticks are not negative, so the remainder is the time since midnight and subtracting it cannot go
// below zero.
DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    // Tests the room on both sides before adding, so even extreme tick counts cannot overflow the
    // sum.
    if (ticks > MaxTicks - ticks_ || ticks < -ticks_) throw OutOfCalendar();
    return DateTime(ticks_ + ticks, kind_);
}

DateTime DateTime::AddUnits(double value, std::int64_t ticksPerUnit) const {
    // A step longer than the whole calendar cannot land inside it from any start. AddTicks then
    // makes the exact check for this moment.
    std::optional<std::int64_t> ticks = UnitsToTicks(value, ticksPerUnit, static_cast<double>(MaxTicks));
    if (!ticks) throw OutOfCalendar();
    return AddTicks(*ticks);
}

DateTime DateTime::AddMilliseconds(double value) const { return AddUnits(value, TimeSpan::TicksPerMillisecond); }
DateTime DateTime::AddSeconds(double value) const { return AddUnits(value, TimeSpan::TicksPerSecond); }
DateTime DateTime::AddMinutes(double value) const { return AddUnits(value, TimeSpan::TicksPerMinute); }
DateTime DateTime::AddHours(double value) const { return AddUnits(value, TimeSpan::TicksPerHour); }
DateTime DateTime::AddDays(double value) const { return AddUnits(value, TimeSpan::TicksPerDay); }

DateTime operator-(DateTime when, TimeSpan span) {
    // The most negative span cannot be negated, and it would leave the calendar anyway.
    if (span.Ticks() == kMinInt64) throw OutOfCalendar();
    return when.AddTicks(-span.Ticks());
}

double DateTime::ToUnixSeconds() const {
    // Subtracts as integers first, so precision is lost only in converting the difference.
    return static_cast<double>(ticks_ - UnixEpochTicks) / TimeSpan::TicksPerSecond;
}

std::string DateTime::ToIsoString() const {
    DateParts date = Parts();
    // The last number is the ticks within the second. Local and Unspecified both print without a
    // suffix.
    return Format("{0:0000}-{1:00}-{2:00}T{3:00}:{4:00}:{5:00}.{6:0000000}{7}", date.year, date.month, date.day, Hour(),
                  Minute(), Second(), ticks_ % TimeSpan::TicksPerSecond, kind_ == DateTimeKind::Utc ? "Z" : "");
}

}  // namespace Engine
