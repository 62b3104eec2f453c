/* Largest of three and a clamp, by conditional expressions. */
int max3(int a, int b, int c)
{
    int m;
    m = a > b ? a : b;
    m = m > c ? m : c;
    return m;
}

double clamp(double x, double lo, double hi)
{
    double r = x < lo ? lo : x;
    r = r > hi ? hi : r;
    return r;
}

/* Conditional expressions inside larger ones, one nested in a branch. */
double swapped_ratio(double x, double y, int swap)
{
    double q = (swap ? x : y) / (swap ? y : x);
    return swap ? (q >= 0.0 ? 1.0 : -1.0) - q : q + (x > y ? x : y) * 2;
}
