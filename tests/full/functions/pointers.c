/* Local pointers: aliases of one element or variable, and pointers that
   walk an array, a parameter's included. */

/* q names a[i] and r the last element for their whole lives. */
double alias_element(double *a, int i, int n)
{
    double *q = &a[i];
    double *r = a + (n - 1);
    *q = *q * 2;
    q[1] = q[1] + 1;
    *r += 0.5;
    return *q + r[0];
}

/* An alias of a local variable. */
int alias_scalar(int x)
{
    int total = 0;
    int *t = &total;
    for (int k = 0; k < x; k++) *t += k;
    return total;
}

/* i changes while q is in use: q keeps the element it was given. */
int alias_index_changes(int *a, int n)
{
    int i = 0;
    int *q = &a[i];
    i = n - 1;
    *q = a[i];
    return *q + i;
}

/* Two walkers over parameters, in one statement. */
void scale_into(float *pDst, const float *pSrc, float k, int n)
{
    float *pOut = pDst;
    const float *pIn = pSrc;
    while (n--) *pOut++ = *pIn++ * k;
}

/* A parameter that walks. */
int sum_walk(const int *p, int n)
{
    int s = 0;
    while (n-- > 0) {
        s += *p;
        p++;
    }
    return s;
}

/* Zeroes the first n elements only. */
void zero_fill(int *p, int n)
{
    while (n--) *p++ = 0;
}

/* p += k, p[k] and a negative subscript on a walker. */
double stride_sum(const double *x, int n, int stride)
{
    const double *p = x + 1;
    double s = x[0];
    int left = n - 1;
    while (left >= stride) {
        s += p[0] + 2 * p[stride - 1];
        p += stride;
        left -= stride;
    }
    if (left > 0) {
        ++p;
        s += p[-1] * 10;
        p -= 1;
        s += *p;
    }
    return s;
}

/* A walker over a local array, set again halfway. */
int local_walk(int n)
{
    int buf[8];
    int *w = buf;
    for (int i = 0; i < 8; i++) *w++ = i * n;
    w = buf + 2;
    int s = *w + w[3];
    w -= 2;
    return s + *w;
}

/* Pre-increment inside the dereference. */
int pre_walk(const int *v, int n)
{
    const int *p = v;
    int s = 0;
    for (int k = 1; k < n; k++) s += *++p;
    return s;
}

/* A walker from an element in the middle, going down. */
void reverse_copy(int *dst, const int *src, int n)
{
    const int *from = &src[n - 1];
    int *to = dst;
    for (int k = 0; k < n; k++) {
        *to = *from;
        to++;
        from--;
    }
}

/* The step inside a loop condition: the values before the first that is
   not positive. */
int leading_positive(const int *p)
{
    int c = 0;
    while (*p++ > 0) c++;
    return c;
}

/* Pointers set from a walker: they walk the same array from the walker's
   offset at that moment, a walking parameter's included. */
void butterfly(double *out, int m, int n) {
  double *out2;
  double t;
  out2 = out + m;
  do {
    t = *out2 * 0.5;
    *out2 = *out - t;
    *out += t;
    ++out2;
    ++out;
  } while (--n);
}

double trailing(const double *v, int n) {
  const double *p = v;
  const double *q;
  double s = 0;
  int k;
  p += 2;
  q = p + 1;
  for (k = 0; k < n - 4; k++) s += *q++ * p[0];
  return s + *q + q[-1];
}
