// Constants, an enum and a typedef of the text beside the functions.
#define STEPS 5
// SCALE is the double 0.25, so the terms i * SCALE in scaled_steps are computed in double and are
// not truncated to whole numbers.
#define SCALE (1.0 / 4)
// LIMIT expands to 14, so scaled_steps adds at most the terms for i from 0 to 13, however large n
// is.
#define LIMIT (STEPS * 3 - 1)

typedef double real;
typedef unsigned short word;

// The values are SHADE_NONE 0, SHADE_LIGHT 3, SHADE_DARK 4 and SHADE_MAX 8.
enum Shade { SHADE_NONE, SHADE_LIGHT = 3, SHADE_DARK, SHADE_MAX = SHADE_DARK * 2 };

real scaled_steps(int n) {
  real sum = 0;
  for (int i = 0; i < n && i < LIMIT; i++) sum += i * SCALE;
  return sum / STEPS;
}

int shade_code(int level) {
  // Levels 1, 2 and anything above 4 match no named case and reach the default.
  enum Shade s = level < 0 ? SHADE_NONE : (enum Shade)level;
  switch (s) {
    case SHADE_NONE: return -1;
    case SHADE_LIGHT: return SHADE_MAX;
    // Integer division: 8 / 3 gives 2.
    case SHADE_DARK: return SHADE_MAX / 3;
    default: return level % STEPS;
  }
}

int wrap_word(int x) {
  word w = (word)x;
  // w is unsigned, so the sum wraps around rather than going negative before the division.
  w += 40000;
  return w / STEPS;
}

static const int kBase = 7;
static int table[5] = {3, 1, 4, 1, 5};
// The first row lists two values, so weights[0][2] is zero.
static double weights[2][3] = {{0.5, 1.5}, {2, -1, 0.25}};
static int calls;
const char *label = "sum";

double table_sum(int n) {
  double s = kBase;
  // For example, at i = 2 the weight is weights[0][2], so table[2] adds nothing.
  for (int i = 0; i < n && i < 5; i++) s += table[i] * weights[i % 2][i % 3];
  return s;
}

int count_calls(int x) {
  calls += x;
  // x & 3 keeps the index in 0 to 3, so table[4] is never written here.
  table[x & 3] = calls;
  return calls * 10 + table[1];
}
