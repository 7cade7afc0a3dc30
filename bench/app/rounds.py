"""Figures over rounds: median, the 95th percentile and the worst, and how they print.

A median says what a listener usually gets; the tail says how often the app keeps one waiting.
Rounds in which nothing was heard are counted apart, never folded into the figures.
"""

import math
import statistics


def heard(values):
    return [v for v in values if v is not None]


def median(values):
    values = heard(values)
    return statistics.median(values) if values else None


def percentile(values, p):
    """The nearest-rank percentile: the smallest value at or above p % of the rounds."""
    values = sorted(heard(values))
    if not values:
        return None
    return values[max(0, math.ceil(p / 100 * len(values)) - 1)]


def worst(values):
    values = heard(values)
    return max(values) if values else None


def count(values):
    return len(heard(values))


def missed(values):
    return len(values) - count(values)


def fmt(v):
    return f"{v:.3f} s" if v is not None else "-"


def ms(value, base):
    if value is None or base is None:
        return "-"
    return f"{(value - base) * 1000:.0f} ms"


def ratio(a, b):
    return f"{a / b:.2f}" if a and b else "-"


def spread(values):
    """'median / p95 / max  n=N' (and how many rounds were not heard)."""
    text = (f"{fmt(median(values))} / {fmt(percentile(values, 95))} / {fmt(worst(values))}"
            f"  n={count(values)}")
    if missed(values):
        text += f", {missed(values)} not heard"
    return text
