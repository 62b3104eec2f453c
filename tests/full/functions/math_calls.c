/* Length, angle and a few library functions of a vector. */
double vector_mix(double x, double y)
{
    double len = sqrt(x * x + y * y);
    double ang = atan(y / (fabs(x) + 1.0));
    double e = exp(-len / 10.0) + log(len + 1.0);
    double p = pow(fabs(x) + 1.0, 1.5);
    double t = sin(ang) * cos(ang) + tan(ang / 2.0);
    return len + ang + e + p + t + floor(x / 3.0);
}
