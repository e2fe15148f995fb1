// TPoint and TRect: screen coordinates, origin top left, b exclusive.
#pragma once

class TPoint {
public:
    int x = 0;
    int y = 0;
    TPoint& operator+=(const TPoint& a) { x += a.x; y += a.y; return *this; }
    TPoint& operator-=(const TPoint& a) { x -= a.x; y -= a.y; return *this; }
    friend TPoint operator+(TPoint a, const TPoint& b) { return a += b; }
    friend TPoint operator-(TPoint a, const TPoint& b) { return a -= b; }
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

class TRect {
public:
    TPoint a, b;
    TRect() = default;
    TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
    TRect(TPoint p1, TPoint p2) : a(p1), b(p2) {}

    TRect& move(int dx, int dy);
    TRect& grow(int dx, int dy);
    TRect& intersect(const TRect& r);
    TRect& Union(const TRect& r);
    bool contains(const TPoint& p) const;
    bool isEmpty() const;
    friend bool operator==(const TRect&, const TRect&) = default;
};
