/*
 * Works out with exact rational arithmetic which pixels of a row a console triangle covers and
 * what texel and colour each pixel gets. RowCrossings finds, as fractions, the leftmost and
 * rightmost points where a row meets the triangle's boundary, and records the edge or vertex each
 * lies on. RefConsoleSpan rounds those two points inward to pixels. RefConsolePixel also
 * interpolates vertex values at both crossings with the Exact class, then steps across the row in
 * 16.16 fixed point. Nothing is kept between calls.
 */
#include "tests/support/console_span_reference.h"


namespace zvgpu {

namespace {

// A fraction num / den with den > 0.
struct Fraction {
    // Kept unreduced; comparisons cross-multiply, so den must stay positive.
    int64_t num, den;
};

// Cross-multiplies, which keeps the order only because both denominators are positive; 1/2 < 2/3
// because 3 < 4.
bool Below(const Fraction &a, const Fraction &b)
{
    return a.num * b.den < b.num * a.den;
}

// C++ division truncates toward zero, so an inexact negative quotient is one too high: -7/2 gives
// -3, which is corrected to -4.
int64_t Floor(const Fraction &f)
{
    int64_t q = f.num / f.den;
    return (f.num % f.den != 0 && f.num < 0) ? q - 1 : q;
}

// ceil(x) = -floor(-x): 7/2 gives -floor(-7/2) = -(-4) = 4.
int64_t Ceil(const Fraction &f)
{
    return -Floor({-f.num, f.den});
}

// Where row y meets the triangle's boundary, leftmost and rightmost, with
// the edge (or vertex) each lies on: edge i runs from vertex i to i + 1.
struct Crossing {
    Fraction x;
    int32_t from, to; // the same index twice for a vertex
};

// False for a row outside the triangle, for a triangle of zero height, or for the bottom row when
// two vertices share it; otherwise left and right hold the extreme crossings.
bool RowCrossings(const RefPoint t[3], int32_t y, Crossing *left, Crossing *right)
{
    int32_t top = t[0].y, bottom = t[0].y;
    for (int i = 1; i < 3; i++) {
        top = t[i].y < top ? t[i].y : top;
        bottom = t[i].y > bottom ? t[i].y : bottom;
    }
    if (y < top || y > bottom || top == bottom) {
        return false;
    }
    // onBottom counts the vertices on the lowest row; a count of two means a flat bottom edge.
    int onBottom = 0;
    for (int i = 0; i < 3; i++) {
        onBottom += t[i].y == bottom;
    }
    if (y == bottom && onBottom == 2) {
        return false; // the flat bottom edge
    }
    bool any = false;
    auto take = [&](const Crossing &c) {
        // The first crossing sets both ends; a later one replaces an end only when it lies
        // strictly further out, so on a tie whichever came first in the loop is kept.
        if (!any || Below(c.x, left->x)) {
            *left = c;
        }
        if (!any || Below(right->x, c.x)) {
            *right = c;
        }
        any = true;
    };
    for (int i = 0; i < 3; i++) {
        const RefPoint &s = t[i], &e = t[(i + 1) % 3];
        // A vertex on the row counts as a crossing at its exact x; a sloped edge through it gives
        // the same x again below.
        if (s.y == y) {
            take({{s.x, 1}, i, i});
        }
        // Horizontal edges and edges that do not span y add nothing beyond their vertices.
        if (s.y == e.y || y < (s.y < e.y ? s.y : e.y) || y > (s.y > e.y ? s.y : e.y)) {
            continue;
        }
        // x = s.x + (y - s.y)(e.x - s.x)/(e.y - s.y) as one fraction over den, with 64-bit
        // products. Example: s = (0, 0), e = (10, 4), y = 1 gives 10/4.
        int64_t den = (int64_t)e.y - s.y;
        int64_t num = (int64_t)s.x * den + (int64_t)(y - s.y) * (e.x - s.x);
        // Both signs flip so the denominator is positive, as Fraction requires.
        if (den < 0) {
            den = -den;
            num = -num;
        }
        take({{num, den}, i, (i + 1) % 3});
    }
    return any;
}

// An exact fraction, kept in lowest terms with a positive denominator.
class Exact {
public:
    Exact(int64_t value = 0) : m_num(value), m_den(1) {}
    // Reduced at every construction, so chains of operations keep the numbers small; 6/-4 becomes
    // -3/2.
    Exact(__int128 num, __int128 den) : m_num(num), m_den(den) { reduce(); }
    Exact operator+(const Exact &o) const { return Exact(m_num * o.m_den + o.m_num * m_den, m_den * o.m_den); }
    Exact operator-(const Exact &o) const { return Exact(m_num * o.m_den - o.m_num * m_den, m_den * o.m_den); }
    Exact operator*(const Exact &o) const { return Exact(m_num * o.m_num, m_den * o.m_den); }
    Exact operator/(const Exact &o) const { return Exact(m_num * o.m_den, m_den * o.m_num); }
    bool positive() const { return m_num > 0; }
    // -7/2 gives -3.
    int64_t trunc() const { return (int64_t)(m_num / m_den); } // toward zero

private:
    // Euclid's algorithm on the absolute numerator and the denominator. A zero numerator gives a
    // gcd equal to the denominator, which turns 0/d into 0/1.
    void reduce()
    {
        if (m_den < 0) {
            m_num = -m_num;
            m_den = -m_den;
        }
        __int128 a = m_num < 0 ? -m_num : m_num, b = m_den;
        while (b != 0) {
            const __int128 r = a % b;
            a = b;
            b = r;
        }
        if (a > 1) {
            m_num /= a;
            m_den /= a;
        }
    }
    __int128 m_num, m_den;
};

} // namespace

// Rounds inward: the first pixel is the ceiling of the left crossing and the last pixel is the
// floor of the right one, so a crossing on a whole number is drawn. A sliver gives first > last
// and returns false: crossings 2.3 and 2.7 give 3 and 2.
bool RefConsoleSpan(const RefPoint triangle[3], int32_t y, int32_t *first, int32_t *last)
{
    Crossing left, right;
    if (!RowCrossings(triangle, y, &left, &right)) {
        return false;
    }
    *first = (int32_t)Ceil(left.x);
    *last = (int32_t)Floor(right.x);
    return *first <= *last;
}

bool RefConsolePixel(const BatchVertex *a, const BatchVertex *b, const BatchVertex *c, int32_t offsetX,
                     int32_t offsetY, int32_t x, int32_t y, RefTexelColour *out)
{
    const BatchVertex *v[3] = {a, b, c};
    RefPoint t[3];
    for (int i = 0; i < 3; i++) {
        // Positions get the offset added, but the vertex values are still read through v.
        t[i] = {v[i]->x + offsetX, v[i]->y + offsetY};
    }
    Crossing left, right;
    if (!RowCrossings(t, y, &left, &right)) {
        return false;
    }
    const int64_t first = Ceil(left.x), last = Floor(right.x);
    if (x < first || x > last) {
        return false;
    }
    // When all three colours are equal, the top vertex's colour is used as it is, with no
    // interpolation or truncation.
    const bool flat = a->r == b->r && a->r == c->r && a->g == b->g && a->g == c->g && a->b == b->b && a->b == c->b;
    // The top vertex: the first of the highest ones.
    int top = 0;
    for (int i = 1; i < 3; i++) {
        // The strict comparison keeps the lowest index among vertices tied for the smallest y.
        top = t[i].y < t[top].y ? i : top;
    }
    // Values on an edge at row y: u and v exact, colours truncated.
    auto valuesAt = [&](const Crossing &at, Exact out5[5]) {
        const BatchVertex &s = *v[at.from], &e = *v[at.to];
        // f is how far along the edge row y lies, exactly; it is 0 at a vertex crossing. Example:
        // an edge from y = 0 to y = 4 at row 1 gives 1/4.
        const Exact f = at.from == at.to ? Exact(0) : Exact(y - t[at.from].y, t[at.to].y - t[at.from].y);
        out5[0] = Exact(s.u) + f * Exact((int64_t)e.u - s.u);
        out5[1] = Exact(s.v) + f * Exact((int64_t)e.v - s.v);
        const uint8_t sc[3] = {s.r, s.g, s.b}, ec[3] = {e.r, e.g, e.b};
        const uint8_t tc[3] = {v[top]->r, v[top]->g, v[top]->b};
        for (int k = 0; k < 3; k++) {
            out5[2 + k] = flat ? Exact(tc[k]) : Exact((Exact(sc[k]) + f * Exact((int64_t)ec[k] - sc[k])).trunc());
        }
    };
    Exact lv[5], rv[5];
    valuesAt(left, lv);
    valuesAt(right, rv);
    const Exact leftX(left.x.num, left.x.den), rightX(right.x.num, right.x.den);
    const Exact w = rightX - leftX;
    int64_t at[5];
    for (int k = 0; k < 5; k++) {
        int64_t start, step;
        // A span of zero width takes the left crossing's value, with no step.
        if (!w.positive()) {
            start = (lv[k] * Exact(65536)).trunc();
            step = 0;
        } else {
            // tt places the first pixel between the crossings, so start is the value at that pixel
            // and not at the left crossing; start and step are both truncated to 16.16.
            const Exact tt = (Exact(first) - leftX) / w;
            start = ((lv[k] + tt * (rv[k] - lv[k])) * Exact(65536)).trunc();
            step = ((rv[k] - lv[k]) / w * Exact(65536)).trunc();
        }
        // Example: start 0x18000 (1.5), step 0x8000 (0.5) and x - first = 1 give 0x20000 >> 16 =
        // 2.
        at[k] = (start + step * (x - first)) >> 16;
    }
    auto clamp = [](int64_t value) { return (int32_t)(value < 0 ? 0 : value > 255 ? 255 : value); };
    *out = {(int32_t)(at[0] & 255), (int32_t)(at[1] & 255), clamp(at[2]), clamp(at[3]), clamp(at[4])};
    return true;
}

} // namespace zvgpu
