#!/usr/bin/python3
"""Writes the lunar tables of the converter and the calendar control, and the
reference data their tests check them against.

Month lengths and leap months come from the published Chinese calendar as
Debian's python3-lunardate carries it (lunar years 1900-2099); lunar 2100,
beyond that table, comes from the ephemeris computation. Solar-term days come
from the ephemeris. The reference file lists every lunar month 1900-2100 as
the ephemeris computes it, so that the tests compare the tables with a source
they were not taken from.

Needs: python3-lunardate, python3-ephem (and lunar, for the extra cross-check).
Usage: scripts/lunar/make_lunar_tables.py   (from any folder)
"""
import datetime
import os
import shutil
import subprocess
import sys

import lunardate

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ephemeris_calendar as astro  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
FIRST, LAST_CONVERTER, LAST_CONTROL = 1900, 2056, 2100


def published_months(next_new_year):
    """{lunar year: [(month, leap, days), ...]} in calendar order, 1900-2099.

    The table ends in January 2100; its last month is closed by `next_new_year`,
    the first day of lunar 2100 from the ephemeris."""
    years = {}
    day = datetime.date(1900, 1, 31)
    end = datetime.date(2100, 2, 8)  # the last day the table knows (lunar 2099-12-30)
    start, key = day, None
    while day <= end:
        l = lunardate.LunarDate.fromSolarDate(day.year, day.month, day.day)
        if l.day == 1 and key is not None:
            years.setdefault(key[0], []).append((key[1], key[2], (day - start).days))
            start = day
        if l.day == 1:
            key = (l.year, l.month, bool(l.isLeapMonth))
        day += datetime.timedelta(1)
    years.setdefault(key[0], []).append((key[1], key[2], (next_new_year - start).days))
    return {y: ms for y, ms in years.items() if y <= 2099}


def with_year_2100(years, ephemeris):
    years[2100] = [(m, leap, days) for (_, y, m, leap, days) in ephemeris if y == 2100]
    assert len(years[2100]) == 12
    return years


def leap_of(months):
    return next((m for (m, leap, _) in months if leap), 0)


def converter_word(months):
    """Month lengths from bit 15 down, the leap month in its place after its namesake."""
    word = 0
    for i, (_, _, days) in enumerate(months):
        if days == 30:
            word |= 1 << (15 - i)
    return word


def control_words(years):
    words = []
    for y in range(FIRST, LAST_CONTROL + 1):
        months = years[y]
        word = 0
        for (m, leap, days) in months:
            if not leap and days == 30:
                word |= 1 << (16 - m)
        nibble = leap_of(months)
        previous = years.get(y - 1)
        if previous and any(leap and days == 30 for (_, leap, days) in previous):
            assert nibble == 0, y  # a year after a leap year never has its own leap month
            nibble = 15
        words.append(word | nibble)
    return words


def term_day_bytes():
    """12 bytes a solar year: high nibble 15 - first term's day, low nibble second term's day - 15."""
    out = []
    for y in range(FIRST, LAST_CONVERTER + 1):
        for m in range(1, 13):
            days = []
            for k in (2 * m - 2, 2 * m - 1):
                longitude = (285 + 15 * k) % 360
                guess = datetime.datetime(y, m, 6 if k % 2 == 0 else 21)
                days.append(astro.local_date(astro.term_time(longitude, astro.ephem.Date(guess))).day)
            out.append(((15 - days[0]) << 4) | (days[1] - 15))
    return out


def cross_check_with_lunar_utility(years):
    """Every month start 1900-2049 of the published table against the lunar(1) program."""
    if not shutil.which('lunar'):
        print('lunar(1) not installed: cross-check skipped')
        return
    day = datetime.date(1900, 1, 31)
    checked = 0
    for y in range(1900, 2050):
        for (m, leap, days) in years[y]:
            text = subprocess.run(['lunar', str(day.year), str(day.month), str(day.day)],
                                  capture_output=True, text=True).stdout
            expected = '%d.%d%s.1.' % (y, m, 'Leap' if leap else '')
            if expected not in text:
                print('lunar(1) differs at', day, expected)
            checked += 1
            day += datetime.timedelta(days)
    print('lunar(1) cross-check: %d month starts' % checked)


def c_array(type_, name, values, per_line, fmt):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append('    ' + ', '.join(fmt % v for v in values[i:i + per_line]) + ',')
    return 'const %s %s[%d] = {\n%s\n};\n' % (type_, name, len(values), '\n'.join(lines))


def main():
    ephemeris = astro.lunar_months(FIRST, LAST_CONTROL)
    new_year_2100 = next(start for (start, y, m, leap, _) in ephemeris if (y, m, leap) == (2100, 1, False))
    years = with_year_2100(published_months(new_year_2100), ephemeris)
    assert all(len(years[y]) in (12, 13) for y in range(FIRST, LAST_CONTROL + 1))
    converter = [converter_word(years[y]) for y in range(FIRST, LAST_CONVERTER + 1)]
    leaps = [leap_of(years[y]) for y in range(FIRST, LAST_CONVERTER + 1)]
    leaps.append(0)  # pad to whole bytes
    leap_bytes = [(leaps[i] << 4) | leaps[i + 1] for i in range(0, len(leaps) - 1, 2)]
    control = control_words(years)
    terms = term_day_bytes()

    source = ['// Generated by scripts/lunar/make_lunar_tables.py; do not edit by hand.',
              '// Month lengths and leap months of the Chinese calendar, lunar years 1900 on,',
              '// and the days of the solar terms.', '',
              '#include "LunarTables.h"', '', 'namespace qh::lunar_tables {', '',
              c_array('quint16', 'kConverterMonths', converter, 8, '0x%04X'),
              c_array('quint8', 'kConverterLeapMonths', leap_bytes, 12, '0x%02X'),
              c_array('quint8', 'kConverterTermDays', terms, 12, '0x%02X'),
              c_array('quint16', 'kCalendarYears', control, 8, '0x%04X'),
              '} // namespace qh::lunar_tables', '']
    with open(os.path.join(ROOT, 'src', 'tools', 'LunarTables.cpp'), 'w') as f:
        f.write('\n'.join(source))

    with open(os.path.join(ROOT, 'tests', 'tools', 'lunar_reference.txt'), 'w') as f:
        f.write('# Every lunar month 1900-2100 from the ephemeris computation:\n')
        f.write('# first day, lunar year, month, L for a leap month (else -), days\n')
        for (start, y, m, leap, days) in ephemeris:
            f.write('%s %d %d %s %d\n' % (start.isoformat(), y, m, 'L' if leap else '-', days))

    telling = {1900: 0x4B68, 1901: 0x4AE0, 2000: 0xC960, 2001: 0xD4A8, 2006: 0xAAD8, 2015: 0x4BA0,
               2016: 0xA5B0, 2017: 0x52B8, 2020: 0x74A8, 2023: 0x4DA8}
    for y, w in telling.items():
        assert converter[y - FIRST] == w, (y, hex(converter[y - FIRST]))
    for y, w in {1900: 0x4BD8, 1903: 0x54D5, 2000: 0xC960, 2001: 0xD954, 2017: 0x5176, 2033: 0x4AFB,
                 2055: 0x68A6, 2056: 0xEA5F, 2100: 0xD520}.items():
        assert control[y - FIRST] == w, (y, hex(control[y - FIRST]))
    print('telling rows match')
    cross_check_with_lunar_utility(years)


if __name__ == '__main__':
    main()
