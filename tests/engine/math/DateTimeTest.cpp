/*
 * Checks calendar dates and time spans against known values, from the first day of year 1 to the
 * last tick of year 9999. Both types count ticks, 10,000 to a millisecond, and the tests use that
 * for exact comparisons and for the limits. The At helper builds the dates for most tests;
 * FromParts is called directly where a refusal is the expected result. Leaving the calendar throws
 * out_of_range, while a span that does not fit throws overflow_error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>

#include "engine/math/DateTime.h"

namespace Engine {
namespace {

DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
            DateTimeKind kind = DateTimeKind::Unspecified) {
    std::optional<DateTime> when = DateTime::FromParts(year, month, day, hour, minute, second, millisecond, kind);
    // A mistyped date stops the test here with a clear reason, where dereferencing the empty
    // optional would be undefined.
    if (!when) throw std::invalid_argument("test date does not exist");
    return *when;
}

// Years divisible by 100 are leap years only if 400 divides them too, hence 2000 passes and 1900
// does not. Each other refused row has one part just outside its range, such as hour 24, second
// 60, month 0 or year 10000; the first and last moments of the calendar must pass.
TEST(DateTimeTest, FromPartsRejectsImpossibleDates) {
    struct Case {
        int year, month, day, hour, minute, second, millisecond;
        bool valid;
    } cases[] = {
        {2024, 2, 29, 0, 0, 0, 0, true},    {2023, 2, 29, 0, 0, 0, 0, false},  {2000, 2, 29, 0, 0, 0, 0, true},
        {1900, 2, 29, 0, 0, 0, 0, false},   {2024, 2, 30, 0, 0, 0, 0, false},  {2023, 4, 31, 0, 0, 0, 0, false},
        {2023, 13, 1, 0, 0, 0, 0, false},   {2023, 0, 1, 0, 0, 0, 0, false},   {2023, 1, 0, 0, 0, 0, 0, false},
        {2023, 1, 1, 24, 0, 0, 0, false},   {2023, 1, 1, 23, 60, 0, 0, false}, {2023, 1, 1, 0, 0, 60, 0, false},
        {2023, 1, 1, 0, 0, 0, 1000, false}, {2023, 1, 1, -1, 0, 0, 0, false},  {0, 1, 1, 0, 0, 0, 0, false},
        {10000, 1, 1, 0, 0, 0, 0, false},   {1, 1, 1, 0, 0, 0, 0, true},       {9999, 12, 31, 23, 59, 59, 999, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond).has_value(),
                  c.valid)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second << "."
            << c.millisecond;
}

// Days of the year count from 1 and days of the week from 0 for Sunday. March 1 is day 31 + 29 + 1
// = 61 in 2024 but 60 in 2023 and in 2100, which is no leap year.
TEST(DateTimeTest, PartsRoundTrip) {
    struct Case {
        int year, month, day, hour, minute, second, millisecond, dayOfYear, dayOfWeek;
    } cases[] = {
        {1, 1, 1, 0, 0, 0, 0, 1, 1},              // a Monday
        {1970, 1, 1, 0, 0, 0, 0, 1, 4},           // a Thursday
        {2000, 1, 1, 12, 0, 0, 0, 1, 6},          // a Saturday
        {2000, 12, 31, 23, 59, 59, 999, 366, 0},  // last day of a 400-year period
        {2023, 12, 31, 8, 30, 0, 0, 365, 0},
        {2024, 3, 1, 0, 0, 0, 0, 61, 5},
        {2023, 3, 1, 0, 0, 0, 0, 60, 3},
        {2024, 12, 31, 1, 2, 3, 4, 366, 2},
        {2100, 3, 1, 0, 0, 0, 0, 60, 1},
        {9999, 12, 31, 23, 59, 59, 999, 365, 5},
    };
    for (const Case& c : cases) {
        DateTime when = At(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
        EXPECT_EQ(when.Year(), c.year);
        EXPECT_EQ(when.Month(), c.month) << c.year;
        EXPECT_EQ(when.Day(), c.day) << c.year;
        EXPECT_EQ(when.Hour(), c.hour);
        EXPECT_EQ(when.Minute(), c.minute);
        EXPECT_EQ(when.Second(), c.second);
        EXPECT_EQ(when.Millisecond(), c.millisecond);
        EXPECT_EQ(when.DayOfYear(), c.dayOfYear) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(when.DayOfWeek(), c.dayOfWeek) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(DateTimeTest, EveryDayOfALeapCycleRoundTrips) {
    DateTime day = At(1996, 1, 1);
    // 4 * 365 + 1 = 1461 days lead from the start of 1996, a leap year, to the start of 2000.
    // AddDays returns a new value, so the loop has to assign it.
    for (int i = 0; i < 4 * 365 + 1; ++i, day = day.AddDays(1)) {
        // Built from the date alone, so equal ticks also show that the steps never drift away from
        // midnight.
        DateTime rebuilt = At(day.Year(), day.Month(), day.Day());
        ASSERT_EQ(rebuilt.Ticks(), day.Ticks()) << day.ToIsoString();
    }
    EXPECT_EQ(day, At(2000, 1, 1));
}

TEST(DateTimeTest, DifferencesSpanMonthEndsAndLeapDays) {
    // Half an hour is left of February 28, and the leap day adds 24 * 60 minutes; a year later
    // only the 30 minutes remain.
    EXPECT_DOUBLE_EQ((At(2024, 3, 1) - At(2024, 2, 28, 23, 30)).TotalMinutes(), 24 * 60 + 30);
    EXPECT_DOUBLE_EQ((At(2023, 3, 1) - At(2023, 2, 28, 23, 30)).TotalMinutes(), 30);
    EXPECT_DOUBLE_EQ((At(2025, 1, 1) - At(2024, 1, 1)).TotalDays(), 366);
    // Subtracting a later time gives a negative span rather than an error.
    EXPECT_DOUBLE_EQ((At(2024, 1, 1) - At(2024, 1, 1, 0, 0, 1)).TotalSeconds(), -1);
}

TEST(DateTimeTest, AddingMovesAcrossCalendarBoundaries) {
    EXPECT_EQ(At(2024, 1, 1).AddHours(-1), At(2023, 12, 31, 23));
    EXPECT_EQ(At(2024, 2, 28).AddDays(1), At(2024, 2, 29));
    EXPECT_EQ(At(2023, 2, 28).AddDays(1), At(2023, 3, 1));
    EXPECT_EQ(At(2024, 1, 31, 23, 59).AddMinutes(2), At(2024, 2, 1, 0, 1));
    // Fractions are kept: 1.5 seconds adds 1 second and 500 milliseconds.
    EXPECT_EQ(At(2024, 1, 1).AddSeconds(1.5), At(2024, 1, 1, 0, 0, 1, 500));
    // 0.00005 ms is half a tick, which truncation would turn into 0.
    EXPECT_EQ(At(2024, 1, 1).AddMilliseconds(0.00005).Ticks() - At(2024, 1, 1).Ticks(), 1);  // nearest tick
    EXPECT_EQ(At(2024, 1, 1) + TimeSpan::FromHours(36), At(2024, 1, 2, 12));
    EXPECT_EQ(At(2024, 1, 1) - TimeSpan::FromDays(1), At(2023, 12, 31));
    EXPECT_EQ(At(2024, 5, 6, 7, 8).Date(), At(2024, 5, 6));
    EXPECT_EQ(At(2024, 5, 6, 7, 8).TimeOfDay(), TimeSpan::FromMinutes(7 * 60 + 8));
}

TEST(DateTimeTest, LeavingTheCalendarThrows) {
    // The parts reach only whole milliseconds; the remaining 9999 ticks lead to the very last
    // tick.
    DateTime last = At(9999, 12, 31, 23, 59, 59, 999).AddTicks(9999);
    EXPECT_EQ(last.Ticks(), DateTime::MaxTicks);
    EXPECT_THROW(last.AddTicks(1), std::out_of_range);
    EXPECT_THROW(DateTime().AddSeconds(-1), std::out_of_range);
    // NaN has to be caught before it becomes a tick count, since converting it to an integer is
    // undefined.
    EXPECT_THROW(DateTime().AddDays(std::nan("")), std::out_of_range);
    EXPECT_THROW(DateTime(-1), std::out_of_range);
    // INT64_MIN has no positive counterpart. Negating the span and adding it would throw
    // overflow_error, not the out_of_range expected here.
    EXPECT_THROW(DateTime() - TimeSpan(INT64_MIN), std::out_of_range);
}

TEST(DateTimeTest, ComparisonsIgnoreKind) {
    DateTime utc = At(2024, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc);
    // SpecifyKind only changes the label and converts no time, so both values hold the same ticks
    // and compare equal.
    DateTime local = DateTime::SpecifyKind(utc, DateTimeKind::Local);
    EXPECT_EQ(utc, local);
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_LT(utc, utc.AddTicks(1));
    // Arithmetic carries the kind over to the result.
    EXPECT_EQ(utc.AddDays(1).Kind(), DateTimeKind::Utc);
}

TEST(DateTimeTest, UnixSecondsAndIsoText) {
    // The seven decimals show single ticks. Only the UTC kind ends in Z, and it is the kind used
    // when none is given.
    EXPECT_EQ(DateTime::FromUnixSeconds(0).ToIsoString(), "1970-01-01T00:00:00.0000000Z");
    EXPECT_EQ(DateTime::FromUnixSeconds(1700000000.25).ToIsoString(), "2023-11-14T22:13:20.2500000Z");
    // Negative seconds count back from 1970: 86400 is one whole day.
    EXPECT_EQ(DateTime::FromUnixSeconds(-86400, DateTimeKind::Local).ToIsoString(), "1969-12-31T00:00:00.0000000");
    // The date has no kind, and its parts are taken as they stand, without a time zone shift, so
    // the result does not depend on the machine.
    EXPECT_DOUBLE_EQ(At(2023, 11, 14, 22, 13, 20).ToUnixSeconds(), 1700000000.0);
    // 123 ms and 4567 ticks join to the fraction .1234567.
    EXPECT_EQ(At(2024, 5, 6, 7, 8, 9, 123).AddTicks(4567).ToIsoString(), "2024-05-06T07:08:09.1234567");
    EXPECT_EQ(At(1, 1, 1).ToIsoString(), "0001-01-01T00:00:00.0000000");
}

TEST(DateTimeTest, CalendarHelpers) {
    struct Case {
        int year, month, days;
    } cases[] = {{2023, 1, 31}, {2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28},
                 {2000, 2, 29}, {2023, 4, 30}, {2023, 12, 31}};
    for (const Case& c : cases) EXPECT_EQ(DateTime::DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    // Throws for month 13, unlike FromParts, which reports a bad month with an empty optional.
    EXPECT_THROW(DateTime::DaysInMonth(2023, 13), std::out_of_range);
    EXPECT_TRUE(DateTime::IsLeapYear(2024));
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_FALSE(DateTime::IsLeapYear(2023));
}

TEST(TimeSpanTest, ComponentsAndTotals) {
    TimeSpan span = TimeSpan::FromMinutes(90);
    EXPECT_DOUBLE_EQ(span.TotalHours(), 1.5);
    // Hours and Minutes are the parts left over after the larger unit, while TotalHours is the
    // whole span in one unit.
    EXPECT_EQ(span.Hours(), 1);
    EXPECT_EQ(span.Minutes(), 30);
    // One day, one hour, one minute and 1.5 seconds, all negative. The parts are cut towards zero
    // and carry the sign, so they add up to the span again: -86400 - 3600 - 60 - 1 - 0.5 =
    // -90061.5.
    TimeSpan negative = TimeSpan::FromSeconds(-(86400 + 3661.5));
    EXPECT_EQ(negative.Days(), -1);
    EXPECT_EQ(negative.Hours(), -1);
    EXPECT_EQ(negative.Minutes(), -1);
    EXPECT_EQ(negative.Seconds(), -1);
    EXPECT_EQ(negative.Milliseconds(), -500);
    EXPECT_DOUBLE_EQ(negative.TotalSeconds(), -90061.5);
    EXPECT_EQ(negative.Duration(), -negative);
    EXPECT_EQ(TimeSpan::FromMilliseconds(1.5).Ticks(), 15000);
    EXPECT_EQ(TimeSpan::FromDays(0.5), TimeSpan::FromHours(12));
}

TEST(TimeSpanTest, ArithmeticAndText) {
    TimeSpan span = TimeSpan::FromHours(1) + TimeSpan::FromSeconds(1);
    span -= TimeSpan::FromMinutes(30);
    EXPECT_EQ(span.ToString(), "00:30:01");
    // The day count and its dot appear only when there are whole days: 1.5 days is 1 day and 12
    // hours.
    EXPECT_EQ(TimeSpan::FromDays(1.5).ToString(), "1.12:00:00");
    // The fraction is left out when it is zero and otherwise has seven digits.
    EXPECT_EQ(TimeSpan::FromSeconds(-1.5).ToString(), "-00:00:01.5000000");
    // The magnitude of this value does not fit in a signed 64-bit integer, so the text cannot be
    // made by negating the span first.
    EXPECT_EQ(TimeSpan(INT64_MIN).ToString(), "-10675199.02:48:05.4775808");
    EXPECT_LT(TimeSpan::FromSeconds(59), TimeSpan::FromMinutes(1));
}

TEST(TimeSpanTest, OverflowThrows) {
    EXPECT_THROW(TimeSpan::FromDays(1e300), std::overflow_error);
    EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), std::overflow_error);
    // Signed overflow is undefined in C++, so the sum has to be checked before it is formed.
    EXPECT_THROW(TimeSpan(INT64_MAX) + TimeSpan(1), std::overflow_error);
    EXPECT_THROW(-TimeSpan(INT64_MIN), std::overflow_error);
}

}  // namespace
}  // namespace Engine
