/* Locals of every scalar type, with the wrap-around each one has. */
long long mixed_types(int x)
{
    unsigned char c = 250;
    short s;
    long long big;
    float f = 0.5f;
    double d;
    bool flag = x > 3;
    c += x;
    s = x * 1000;
    big = (long long)x * 3000000000LL;
    f = f * x;
    d = f / 4.0;
    if (flag)
        d = -d;
    return big + c + s + (long long)(d * 1000.0);
}
