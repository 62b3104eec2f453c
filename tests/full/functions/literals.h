/* Points, boxes and circles for the compound literals of literals.c. */
#ifndef LITERALS_H
#define LITERALS_H

typedef struct {
  double x, y;
} Point;

typedef struct {
  Point lower, upper;
} Box;

/* Another name for the same struct. */
typedef Point Spot;

typedef struct {
  Point center;
  double radius;
  int tag;
} Circle;

#endif
