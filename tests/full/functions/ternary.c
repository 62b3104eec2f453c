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
