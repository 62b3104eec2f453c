/* One explicit Euler step of a damped spring, and helpers. */
void SpringStep(double &x, double &v, double k, double c, double m, double dt)
{
    // Spring force -kx plus damping -cv over mass; v is updated first, so x moves with the new
    // velocity.
    double a = (-k * x - c * v) / m;   // Newton's second law
    v += a * dt;
    x += v * dt;
}

float Clamp(float value, float lo, float hi)
{
    if (value < lo) value = lo;
    else if (value > hi) value = hi;
    return value;
}

int Quadrant(double x, double y)
{
    int q;
    // Zero counts as positive: (0, 0) is quadrant 1, (-1, 0) quadrant 2.
    if (x >= 0) q = y >= 0 ? 1 : 4;
    else q = y >= 0 ? 2 : 3;
    return q;
}

double Poly(const double c[], int n, double x)
{
    double r = 0.0;
    // Horner's rule, starting from the top coefficient c[n-1].
    for (int i = n - 1; i >= 0; --i)
        r = r * x + c[i];
    return r;
}

int Grade(int score)
{
    // The tens digit picks the grade; 100 joins 90 to 99 at 4, e.g. 85 gives 3.
    switch (score / 10) {
    case 10:
    case 9: return 4;
    case 8: return 3;
    case 7: return 2;
    case 6: return 1;
    default: return 0;
    }
}

void Rotate(float theta, float ptIn[3], float ptOut[3])
{
    float c = cosf(theta), s = sinf(theta);
    ptOut[0] = ptIn[0] * c - ptIn[1] * s;
    ptOut[1] = ptIn[0] * s + ptIn[1] * c;
    ptOut[2] = ptIn[2];
}
