// Compound literals of structs from a header: returned, assigned, passed,
// designated and nested, read back after the target changed, zero inside a
// loop, and with calls among the values.
#include "literals.h"

static int calls;

static Point point(double x, double y) { return (Point){ x, y }; }

static Point add(Point a, Point b) { return (Point){ a.x + b.x, a.y + b.y }; }

static Box box_around(Point c, double h) {
  return (Box){ (Point){ c.x - h, c.y - h }, { c.x + h, c.y + h } };
}

static double area(Box b) { return (b.upper.x - b.lower.x) * (b.upper.y - b.lower.y); }

static double next_value(void) {
  calls = calls * 2 + 1;
  return calls;
}

// The value is read from the target itself: C computes the whole literal first.
static void flip(Point *p) { *p = (Point){ p->y, p->x }; }

double literal_mix(int n, double s) {
  Point p = (Point){ n + 0.5, s };
  Point q;
  q = (Point){ .y = p.x };
  p = (Point){ p.y, p.x * 2 };
  Box box = box_around(add(p, (Point){ 1, -2 }), s);
  Circle c = (Circle){ .center = q, .tag = n % 3 };
  c.radius += area(box);
  Box wide = { { -s, 0 }, box.upper };
  Point m = point(c.center.x, c.center.y + c.tag);
  flip(&m);
  return c.radius + m.x * 3 + m.y * 5 + q.x + wide.lower.x * 7 + wide.upper.y;
}

// Each turn starts again from the zeros that C gives the literal.
double zero_in_loop(int n) {
  double sum = 0;
  Point acc = (Point){ 0 };
  for (int i = 0; i < n; i++) {
    Point step = (Point){ 0 };
    Circle c = (Circle){ 0 };
    if (i % 2) {
      step = (Point){ .x = i * 0.5 };
    } else {
      step.y += i + 1;
      c = (Circle){ .radius = i + 0.25, .tag = 1 };
    }
    c.center.x += step.y;
    c.tag += 2;
    acc = (Point){ acc.x + step.x, acc.y + step.y * 2 };
    sum += step.x + step.y + c.center.x * 10 + c.radius * 100 + c.tag * 1000;
  }
  return sum + acc.x * 7 + acc.y;
}

// Calls among the values run in the order of the members.
double ordered_calls(int start) {
  calls = start;
  Point p = (Point){ next_value(), next_value() * 10 };
  p = (Point){ p.x - next_value(), next_value() };
  Circle c = (Circle){ (Point){ next_value(), 0 }, next_value() * 100, start };
  return p.x * 1000 + p.y * 100 + c.center.x * 10 + c.radius + c.tag;
}

// A struct named through a typedef of it; ?: of members among the values.
double corner_span(double ax, double ay, double bx, double by) {
  Spot a = (Spot){ ax, ay }, b = { bx, by };
  Box box = { { (a.x < b.x ? a.x : b.x) - 1, (a.y < b.y ? a.y : b.y) - 1 },
              { a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y } };
  return area(box) + box.lower.x * 10 + box.upper.y;
}

// A ?: of two structs: computed into a local, then passed or read.
double pick(int c, double x) {
  Point p = point(x, 1), q = point(2, x);
  Point r = add(c > 0 ? p : q, (Point){ 0.5, 0 });
  return r.x * 10 + r.y + (c < 0 ? q : p).y * 100;
}
