/* Fixed-point conversions: C truncates a double stored into an int. */
int to_fixed(double v)
{
    int r = v * 256.0;
    return r;
}

int round_half_up(double v)
{
    return (int)(v + 0.5);
}
