/* Number of real roots of a x^2 + b x + c, the larger one through a pointer. */
int quadratic(double a, double b, double c, double *root)
{
    double disc = b * b - 4.0 * a * c;
    if (a == 0.0) {
        if (b == 0.0)
            return 0;
        *root = -c / b;
        return 1;
    }
    if (disc < 0.0)
        return 0;
    *root = (-b + sqrt(disc)) / (2.0 * a);
    return disc == 0.0 ? 1 : 2;
}
