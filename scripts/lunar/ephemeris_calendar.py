"""Chinese calendar computed from a modern ephemeris (PyEphem): month starts are
the dates of the new moons, leap months follow the rule of the month without a
principal term, counted between winter solstices. Dates are taken in Beijing
time (UTC+8), before 1929 in Beijing mean solar time (116°25' E).

Serves as the independent reference the lunar tables are checked against.
"""
import ephem, datetime, math
def china_offset_days(dt_ut):
    return (7 + 45/60 + 40/3600)/24 if dt_ut < ephem.Date('1929/1/1') else 8/24
def local_date(t):
    t = ephem.Date(t)
    d = ephem.Date(t + china_offset_days(t)).datetime()
    return d.date()
def sun_lon(t):
    s = ephem.Sun(t)
    return math.degrees(ephem.Ecliptic(s, epoch=t).lon)
def term_time(target, guess):
    """Instant (UT) at which the sun's apparent longitude reaches `target` degrees."""
    t = ephem.Date(guess)
    for _ in range(50):
        diff = (sun_lon(t) - target + 180) % 360 - 180
        if abs(diff) < 1e-7: break
        t = ephem.Date(t - diff / 0.9856)
    return t

def new_moons(start, end):
    out = []
    t = ephem.next_new_moon(ephem.Date(start))
    while t < ephem.Date(end):
        out.append(local_date(t))
        t = ephem.next_new_moon(ephem.Date(t + 1))
    return out

def principal_term_dates(y0, y1):
    # every 30-degree longitude crossing (zhongqi) in local dates
    out = []
    for y in range(y0, y1 + 1):
        for k in range(12):
            target = (270 + 30 * k) % 360   # 270 (Dec) first, then 300 (Jan), ...
            # approximate date: winter solstice of year y-1 plus k months
            guess = ephem.Date(datetime.datetime(y - 1, 12, 22) + datetime.timedelta(days=30.44 * k))
            out.append(local_date(term_time(target, guess)))
    return sorted(set(out))

def lunar_months(first_year, last_year):
    """(start date, lunar year, month, leap, days) for every lunar month."""
    moons = new_moons('%d/10/1' % (first_year - 1), '%d/3/1' % (last_year + 2))
    zq = principal_term_dates(first_year - 1, last_year + 2)
    ws = {y: local_date(term_time(270, ephem.Date(datetime.datetime(y, 12, 21)))) for y in range(first_year - 1, last_year + 2)}
    def month_index_containing(day):
        i = max(k for k, m in enumerate(moons) if m <= day)
        return i
    months = []
    for y in range(first_year - 1, last_year + 1):
        a = month_index_containing(ws[y])      # month 11 of lunar year y
        b = month_index_containing(ws[y + 1])  # month 11 of lunar year y+1
        count = b - a
        leap_at = None
        if count == 13:
            for i in range(a + 1, b + 1):
                s, e = moons[i], moons[i + 1]
                if not any(s <= z < e for z in zq):
                    leap_at = i
                    break
        num = 11
        passed_new_year = False
        for i in range(a, b):
            leap = (i == leap_at)
            if i != a and not leap:
                num = num % 12 + 1
            if num == 1 and not leap:
                passed_new_year = True
            year = y + 1 if passed_new_year else y
            months.append((moons[i], year, num, leap, (moons[i + 1] - moons[i]).days))
    return [m for m in months if first_year <= m[1] <= last_year]

