#!/usr/bin/env python3
"""Writes the figures the money property test checks ToCents against.

Each line is "<family> <double as float.hex()> <cents>": the cents are worked
out here, independently of the program, from Python's own reading of the
double: repr() is the shortest decimal that reads back as that double, and
the decimal module rounds it to the cent, half away from zero (ROUND_HALF_UP
rounds ties away from zero in both signs).

Families (both signs throughout):
  cents    a cents figure c written as c / 100 (what every write stores),
           with 1 to 15 digits, up to the largest balance the program keeps
  half     a half cent written from its decimal text ("1.005"), as older
           files stored such figures
  legacy   a decimal of 3 to 15 significant digits read from its text, as an
           older program wrote computed figures (14.0845070422535)
  near     the doubles one to three steps either side of a cents figure or a
           half cent: figures just below or above a half cent
  product  a cents figure times a factor, a sum or a difference of two, as
           C++ computes them
  any      doubles of random bits between 1e-6 and 9e13
  top      figures around the top of the range: 6.25e12, 1e13, 2^46
Usage: money_vectors.py OUT COUNT
"""
import math
import random
import sys
from decimal import Decimal, ROUND_HALF_UP

MAX_BALANCE_CENTS = 999_999_999_999_999
CENT = Decimal("0.01")


def cents_of(x):
    return int(Decimal(repr(x)).quantize(CENT, rounding=ROUND_HALF_UP) * 100)


def random_cents(rng):
    digits = rng.randint(1, 15)
    c = rng.randint(0, 10 ** digits - 1)
    return min(c, MAX_BALANCE_CENTS)


def signed(rng, x):
    return -x if rng.random() < 0.5 else x


def main():
    out, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(20261213)
    factors = [7.1, 0.048, 0.91, 9.1, 7.7, 1 / 7.1, 100 / 7.1, 7.1 / 0.048, 0.0001, 1.15, 0.5]
    lines = []

    def emit(family, x):
        if math.isfinite(x) and abs(x) < 9e13:
            lines.append(f"{family} {x.hex()} {cents_of(x)}\n")

    share = count // 8
    for _ in range(share):
        emit("cents", signed(rng, random_cents(rng) / 100))
    for _ in range(share):
        c = random_cents(rng) // 10 * 10 if rng.random() < 0.5 else random_cents(rng)
        emit("half", signed(rng, float(f"{Decimal(c) / 100 + Decimal('0.005')}")))
    for _ in range(share):
        digits = rng.randint(3, 15)
        mantissa = rng.randint(10 ** (digits - 1), 10 ** digits - 1)
        exponent = rng.randint(-3 - digits, 13 - digits)
        emit("legacy", signed(rng, float(f"{mantissa}e{exponent}")))
    for _ in range(2 * share):
        c = random_cents(rng)
        base = c / 100 if rng.random() < 0.5 else float(f"{Decimal(c) / 100 + Decimal('0.005')}")
        x = base
        for _ in range(rng.randint(1, 3)):
            x = math.nextafter(x, math.inf if rng.random() < 0.5 else -math.inf)
        emit("near", signed(rng, x))
    for _ in range(share):
        a = random_cents(rng) / 100
        pick = rng.random()
        if pick < 0.6:
            x = a * rng.choice(factors)
        elif pick < 0.8:
            x = a + random_cents(rng) / 100
        else:
            x = a - random_cents(rng) / 100
        emit("product", signed(rng, x))
    for _ in range(share):
        x = math.ldexp(rng.random() + 0.5, rng.randint(-20, 46))
        emit("any", signed(rng, x))
    tops = [6.25e12, 1e13, 2.0 ** 46, MAX_BALANCE_CENTS / 100, 5e12, 7e12]
    while len(lines) < count:
        t = rng.choice(tops)
        x = t + rng.randint(-10 ** 6, 10 ** 6) / 100 if rng.random() < 0.7 else t
        for _ in range(rng.randint(0, 2)):
            x = math.nextafter(x, math.inf if rng.random() < 0.5 else -math.inf)
        emit("top", signed(rng, x))
    with open(out, "w", encoding="ascii") as f:
        f.writelines(lines)


if __name__ == "__main__":
    main()
