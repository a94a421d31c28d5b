#!/usr/bin/env python3
"""Reference values of the saturated-steam property routine, worked out
independently of the C++ code: doubles for the intermediate terms, 32-bit
rounding where the routine keeps a float. Writes one line per case:
given(P|T) input quality pressure temperature volume enthalpy
"""
import math
import struct
import sys


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def g(t):
    return ((((((98.2102 * t - 52.2445) * t + 33.1383) * t - 29.1425) * t + 23.5632) * t - 16.451) * t
            + 12.3504) * t + 5.13738


def from_pressure(p):
    p = f32(p)
    if p < f32(0.088):
        p = f32(0.088)
    if p > f32(3203.6):
        p = f32(3203.6)
    L = math.log(p)
    t0 = 7478.91 / (14.8031 - L) - 403.902
    t = (t0 - 368.6) * 0.001
    k = f32(0.001 * ((((((687.4714 * t - 313.467) * t + 165.6915) * t - 116.57) * t + 70.6896) * t - 32.902) * t
                     + 12.3504))
    temp = f32(t0 + (L - g(t)) / k)
    if temp > f32(705.44):
        temp = f32(705.44)
    return p, temp


def from_temperature(temp):
    temp = f32(temp)
    if temp < f32(32.02):
        temp = f32(32.02)
    if temp > f32(705.44):
        temp = f32(705.44)
    t = (temp - 368.6) * 0.001
    return f32(math.exp(g(t))), temp


def properties(p, temp, quality):
    tr = f32(temp + 459.67)
    a = f32(p * 0.1850481125092524)
    d = f32(705.44 - temp + 0.001)
    y = 0.1 * d ** 0.42682
    vf = f32(1.0 / ((((27.4186 - 8.98306 * y) * y - 30.4543) * y + 42.1141) * y + 19.615))
    c = f32(-p / (1930.55 * vf) ** 2)
    m = f32(vf * a)
    q = f32((c + 8.00238) * m)
    hf = f32((temp - 77.0) + q)
    s = tr * 0.001
    h0 = f32((((17.3056 - 2.50049 * s) * s + 2.42031) * s + 427.823) * s + 817.728)
    b = f32(1000.0 / tr)
    r = f32((-a * 0.20013) / f32(1.0 - p * 0.0001390793503325387))
    u = f32(-a * math.exp(p * 0.0031526845108609983 + 39.9775 * vf - 13.7257))
    hg = f32(h0 - a * ((((0.83819 * b - 2.03563) * b + 2.65794) * b - 1.26938) * b + 0.22062) + u + r)
    enthalpy = f32((hg - hf) * quality + hf + 45.035)
    w = (h0 - hg) * 0.00040971852337444176
    vg = tr * 0.59568 / p - (0.24273 - w * w) * (h0 - hg) / a
    volume = f32((vg - vf) * quality + vf)
    return volume, enthalpy


def main():
    temperatures = [10.0, 32.02, 60.0, 150.0, 212.0, 300.0, 450.0, 600.0, 700.0, 705.44, 800.0]
    pressures = [0.05, 0.088, 1.0, 14.696, 50.0, 100.0, 500.0, 1500.0, 3000.0, 3203.6, 5000.0]
    qualities = [0.0, 0.5, 1.0, 1.2]
    out = sys.stdout
    for temp in temperatures:
        for quality in qualities:
            p, tc = from_temperature(temp)
            v, h = properties(p, tc, f32(quality))
            out.write("T %r %r %.9g %.9g %.9g %.9g\n" % (temp, quality, p, tc, v, h))
    for pres in pressures:
        for quality in qualities:
            pc, tc = from_pressure(pres)
            v, h = properties(pc, tc, f32(quality))
            out.write("P %r %r %.9g %.9g %.9g %.9g\n" % (pres, quality, pc, tc, v, h))


if __name__ == "__main__":
    main()
