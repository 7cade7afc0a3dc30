/*
 * Paints the dial, the static and the charging ring with QPainter from values that the setters
 * store. Setters emit their signal only when the value differs, and paint() works from the stored
 * state alone. The static functions ticks, bars and scanLine compute geometry from their
 * arguments, and paint() turns their results into shapes. The dial fills its caches for the glow,
 * the MHz labels and the readout while painting, whereas marker labels are laid out in setMarkers.
 */
#include "ui/tuner/tuner_painters.h"

#include "ui/shared/repaint.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <random>

namespace olvani {

namespace {

QFont dialFont(int pixelSize, QFont::Weight weight, double letterSpacing) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    if (letterSpacing > 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QStaticText laidOut(const QString& text, const QFont& font) {
    QStaticText out(text);
    // Without this, QStaticText guesses the format, and a label that looks like markup would be
    // drawn as rich text.
    out.setTextFormat(Qt::PlainText);
    out.setPerformanceHint(QStaticText::AggressiveCaching);
    // Laying out with the font that paint() later sets gives drawCentred the right width and
    // spares a second layout at the first draw.
    out.prepare(QTransform(), font);
    return out;
}

// Draws a laid-out text centred on x with its top at y.
void drawCentred(QPainter& painter, double x, double y, const QStaticText& text) {
    painter.drawStaticText(QPointF(x - text.size().width() / 2, y), text);
}

constexpr quint32 amberLight = 0xFFFFD180;
constexpr quint32 needleRed = 0xFFFF5252;

}  // namespace

// ---------------------------------------------------------------- DialPainter

DialPainter::DialPainter(QQuickItem* parent)
    : PaintedItem(parent),
      _labelFont(dialFont(10, QFont::DemiBold, 0)),
      _markerFont(dialFont(9, QFont::ExtraBold, 1.2)),
      _readoutFont(dialFont(20, QFont::Black, 1.5)) {
    setAntialiasing(true);
    setImplicitHeight(tuner::dialHeight);
}

void DialPainter::setFreq(double freq) {
    if (takeValue(*this, _freq, freq)) emit freqChanged();
}

void DialPainter::setPxPerMHz(double px) {
    if (takeValue(*this, _pxPerMHz, px)) emit pxPerMHzChanged();
}

void DialPainter::setGlow(double glow) {
    if (takeValue(*this, _glow, glow)) emit glowChanged();
}

void DialPainter::setMarkers(const QList<DialMarker>& markers) {
    if (markers == _markers) return;
    _markers = markers;
    // Labels are rebuilt in marker order, because paint() pairs _markers[i] with _markerLabels[i].
    _markerLabels.clear();
    for (const DialMarker& marker : _markers)
        _markerLabels.append(laidOut(marker.label, _markerFont));
    update();
    emit markersChanged();
}

QList<DialPainter::Tick> DialPainter::ticks(double freq, double pxPerMHz, double width) {
    QList<Tick> out;
    // Converting NaN or infinity to int is undefined, so such input yields no ticks.
    if (!std::isfinite(freq) || !std::isfinite(pxPerMHz)) return out;
    // Half of the visible 7 MHz plus a 0.5 MHz margin, so that a label whose tick lies just
    // outside still shows its inner part. For 96.5 this gives k from 925 to 1005, which is 81
    // candidates before the ends of the scale cut some off.
    const int first = int(std::floor((freq - 3.5 - 0.5) * 10));
    const int last = int(std::ceil((freq + 3.5 + 0.5) * 10));
    out.reserve(last - first + 1);
    // Counting in whole tenths keeps rounding errors from adding up and makes the kind an exact
    // integer test.
    for (int k = first; k <= last; ++k) {
        const double d = k / 10.0;
        if (d < tuner::scaleMin || d > tuner::scaleMax) continue;
        // Whole is tested first, since a multiple of ten is also a multiple of five: 970 is whole,
        // 965 half, 963 a tenth.
        const TickKind kind = k % 10 == 0  ? TickKind::whole
                              : k % 5 == 0 ? TickKind::half
                                           : TickKind::tenth;
        out.append({width / 2 + (d - freq) * pxPerMHz, k, kind});
    }
    return out;
}

const QImage& DialPainter::_glowImage(double radius) {
    // The key is the radius alone. The glow's strength is applied as painter opacity, so an
    // animated glow reuses the image and only a change of size renders it again.
    if (radius == _glowRadius && !_glow1.isNull()) return _glow1;
    _glowRadius = radius;
    const int side = int(std::ceil(2 * radius));
    _glow1 = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and the gradient is blended over whatever is there.
    _glow1.fill(Qt::transparent);
    QPainter p(&_glow1);
    QRadialGradient gradient(QPointF(side / 2.0, side / 2.0), radius);
    gradient.setColorAt(0, withAlpha(0xFFFFB300, 0.16));
    gradient.setColorAt(1, withAlpha(0xFF120C08, 0));
    p.fillRect(_glow1.rect(), gradient);
    return _glow1;
}

// The returned reference points into the hash and may dangle after the next insert, so use it
// before asking for another label.
const QStaticText& DialPainter::_tickLabel(int mhz) {
    auto it = _tickLabels.find(mhz);
    if (it == _tickLabels.end())
        it = _tickLabels.insert(mhz, laidOut(QString::number(mhz), _labelFont));
    return *it;
}

void DialPainter::paint(QPainter* painter) {
    const double w = width(), h = height();
    if (w <= 0 || h <= 0 || !std::isfinite(_freq) || !std::isfinite(_pxPerMHz)) return;
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const double mid = w / 2;
    // The same mapping as in ticks(), which keeps markers and ghost aligned with the scale: at 100
    // px per MHz, a station 0.5 MHz above _freq sits 50 px right of the middle.
    auto xOf = [&](double d) { return mid + (d - _freq) * _pxPerMHz; };

    // 1. Glow: the gradient at full strength, cached, drawn at the glow's
    // strength (the gradient's alpha is proportional to it).
    const double radius = 0.9 * std::min(w, h);
    // A radius below 1 would make a tiny or empty image, and the comparison with _glow also skips
    // a NaN strength.
    if (radius >= 1 && _glow > 0) {
        const QImage& glow = _glowImage(radius);
        p.setOpacity(std::min(1.0, _glow));
        p.drawImage(QPointF(mid - glow.width() / 2.0, h / 2 - glow.height() / 2.0), glow);
        // Reset, or everything drawn after the glow would be dimmed with it.
        p.setOpacity(1.0);
    }

    // 2. Ticks, one batch per kind, and the labels of whole MHz.
    struct TickStyle {
        double length;
        double alpha;
        double width;
    };
    // Indexed by the value of TickKind, so the rows must stay in the order tenth, half, whole. The
    // longest tick runs from y = 34 to 60 and ends above the labels at 66.
    static constexpr TickStyle styles[] = {{9, 0.28, 1.0}, {16, 0.5, 1.0}, {26, 0.85, 1.8}};
    const QList<Tick> all = ticks(_freq, _pxPerMHz, w);
    QList<QLineF> lines;
    lines.reserve(all.size());
    for (int kind = 0; kind < 3; ++kind) {
        const TickStyle& style = styles[kind];
        lines.clear();
        for (const Tick& tick : all) {
            if (int(tick.kind) == kind) lines.append(QLineF(tick.x, 34, tick.x, 34 + style.length));
        }
        if (lines.isEmpty()) continue;
        p.setPen(QPen(withAlpha(amberLight, style.alpha), style.width, Qt::SolidLine, Qt::FlatCap));
        p.drawLines(lines);
    }
    p.setFont(_labelFont);
    p.setPen(withAlpha(amberLight, 0.55));
    for (const Tick& tick : all) {
        if (tick.kind == TickKind::whole) drawCentred(p, tick.x, 66, _tickLabel(tick.k / 10));
    }

    // 3. Station markers near the visible span.
    p.setFont(_markerFont);
    for (qsizetype i = 0; i < _markers.size(); ++i) {
        const DialMarker& marker = _markers[i];
        const double x = xOf(marker.freq);
        // The 60 px margin is for the label, which is centred on the marker and can reach into
        // view while the triangle is already outside.
        if (x < -60 || x > w + 60) continue;
        const QPointF triangle[] = {{x - 5, 20}, {x + 5, 20}, {x, 30}};
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(marker.color, 0.95));
        p.drawConvexPolygon(triangle, 3);
        // The triangle is filled without an outline; this pen colours the label, which is dimmer
        // for a station that is not live.
        p.setPen(withAlpha(marker.color, marker.live ? 0.95 : 0.45));
        drawCentred(p, x, 2, _markerLabels[i]);
    }

    // 4. The ghost's dot, without a label.
    const double ghostX = xOf(tuner::ghostFreq);
    if (ghostX > -20 && ghostX < w + 20) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(0xFFFF6584, 0.75));
        p.drawEllipse(QPointF(ghostX, 25), 2.6, 2.6);
    }

    // 5. The needle.
    p.setPen(QPen(QColor::fromRgba(needleRed), 2.4, Qt::SolidLine, Qt::RoundCap));
    // The needle stays in the middle while the scale moves beneath it, and it is drawn after ticks
    // and markers so that it covers them.
    p.drawLine(QPointF(mid, 14), QPointF(mid, 78));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(needleRed));
    p.drawEllipse(QPointF(mid, 78), 4.5, 4.5);
    p.setBrush(withAlpha(needleRed, 0.18));
    p.drawEllipse(QPointF(mid, 78), 11, 11);

    // 6. The readout; laid out again only when its text changes.
    const QString readout = mhzText(_freq);
    if (readout != _readoutText) {
        _readoutText = readout;
        _readout = laidOut(readout, _readoutFont);
    }
    p.setFont(_readoutFont);
    p.setPen(withAlpha(amberLight, 0.95));
    drawCentred(p, mid, 92, _readout);

    // 7. The base line, last.
    p.setPen(QPen(withAlpha(amberLight, 0.25), 1.0));
    p.drawLine(QPointF(0, 33), QPointF(w, 33));
}

// ---------------------------------------------------------------- StaticPainter

StaticPainter::StaticPainter(QQuickItem* parent) : PaintedItem(parent) {}

void StaticPainter::setT(double t) {
    if (takeValue(*this, _t, t)) emit tChanged();
}

QList<StaticPainter::Bar> StaticPainter::bars(double t) {
    // All t within the same thousandth share a picture: 0.0123 gives seed 12. A t that is not
    // finite falls back to seed 0.
    const double seed = std::isfinite(t) ? std::floor(1000 * t) : 0.0;
    // The step through qint64 matters for negative t, because converting a negative double
    // directly to an unsigned type is undefined.
    std::mt19937 generator{std::mt19937::result_type(qint64(seed))};
    // Uniform in [0, 1) from the generator's 32 bits: the same on every platform.
    auto uniform = [&generator] { return double(generator()) / 4294967296.0; };
    QList<Bar> out;
    out.reserve(barCount);
    for (int i = 0; i < barCount; ++i) {
        // Each bar takes two draws, height first; changing their number or order changes the
        // picture for every t.
        const double u1 = uniform();
        const double u2 = uniform();
        out.append({u1 * 0.75, 0.03 + u2 * 0.07});
    }
    return out;
}

double StaticPainter::scanLine(double t) {
    const double v = 1.7 * t;
    // Subtracting the floor keeps the result from going negative, as a truncating remainder would:
    // t = 1 gives 0.7, and t = -0.5 gives -0.85 + 1 = 0.15.
    return std::isfinite(v) ? v - std::floor(v) : 0.0;
}

void StaticPainter::paint(QPainter* painter) {
    const double w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    const double slot = w / barCount;
    const QList<Bar> all = bars(_t);
    for (int i = 0; i < barCount; ++i) {
        const double barH = all[i].height * h;
        // Bars are centred vertically and fill 85 % of their slot: 900 px of width gives slots of
        // 10 px with bars of 8.5 px.
        painter->fillRect(QRectF(i * slot, (h - barH) / 2, 0.85 * slot, barH),
                          withAlpha(0xFFFFFFFF, all[i].alpha));
    }
    painter->fillRect(QRectF(0, h * scanLine(_t), w, 1.6), withAlpha(0xFFFFFFFF, 0.1));
}

// ---------------------------------------------------------------- ChargeRingPainter

ChargeRingPainter::ChargeRingPainter(QQuickItem* parent) : PaintedItem(parent) {
    setAntialiasing(true);
}

void ChargeRingPainter::setProgress(double progress) {
    if (takeValue(*this, _progress, progress)) emit progressChanged();
}

void ChargeRingPainter::paint(QPainter* painter) {
    const double w = width(), h = height();
    // The 3 px inset leaves room for half of the 2.4 px pen and its soft edge inside the item; a
    // 48 px square gives a radius of 21.
    const double r = std::min(w, h) / 2 - 3;
    if (r <= 0 || std::isnan(_progress)) return;
    const QPointF c(w / 2, h / 2);
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);

    const double sweep = std::clamp(_progress, 0.0, 1.0) * 360.0;
    if (sweep > 0) {
        // Amber at 3 o'clock, pink opposite, amber again: symmetric, so the
        // gradient's turning direction does not matter.
        QConicalGradient gradient(c, 0);
        gradient.setColorAt(0, QColor::fromRgba(0xFFFFB300));
        gradient.setColorAt(0.5, QColor::fromRgba(0xFFFF6584));
        gradient.setColorAt(1, QColor::fromRgba(0xFFFFB300));
        QPainterPath arc;
        // Puts the path on the circle first; arcTo alone would add a line from the path's origin
        // to the start of the arc.
        arc.arcMoveTo(box, 90);      // 12 o'clock
        arc.arcTo(box, 90, -sweep);  // negative: clockwise on screen
        painter->setPen(QPen(QBrush(gradient), 2.4, Qt::SolidLine, Qt::RoundCap));
        painter->drawPath(arc);
    }
    if (_progress > 0.9) {
        // The opacity rises from 0 at 0.9 to 0.6 at full progress; at 0.95 it is 0.05 * 6 = 0.3.
        painter->setPen(QPen(withAlpha(0xFFFFB300, (_progress - 0.9) * 6), 1.0));
        painter->drawEllipse(c, r, r);
    }
}

}  // namespace olvani
