/* Every compound assignment once, and one that truncates a double. */
int compound_ops(int x, int y)
{
    int a = x;
    a *= 3;
    a -= y;
    a /= 2;
    a %= 7;
    a <<= 2;
    a |= 1;
    a ^= y & 15;
    a >>= 1;
    int b = x;
    b *= 1.5;
    b += a;
    return b;
}
