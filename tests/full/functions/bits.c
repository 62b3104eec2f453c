/* Bits set, and a bit-reversed byte. */
int popcount(unsigned int x)
{
    int n = 0;
    while (x) {
        x &= x - 1;
        n++;
    }
    return n;
}

int reverse_byte(int b)
{
    int r = 0;
    for (int i = 0; i < 8; i++) {
        r = (r << 1) | (b & 1);
        b >>= 1;
    }
    return r ^ 0x0F;
}

/* Unsigned shifts by a count that is a variable, 0 to 31, and by 0. */
int unsigned_shifts(unsigned int x, int n)
{
    unsigned int y = x;
    y >>= n;
    return (int)((y ^ (x >> (31 - n))) ^ ((x >> 0) & 0xff));
}

/* Unsigned values against 0, the top bit set included. */
int unsigned_zero_tests(unsigned int x, unsigned int y)
{
    int k = 0;
    while (x > 0U) {
        x >>= 3;
        k++;
    }
    if (0u < y) k += 10;
    if (y <= 0) k += 100;
    if (0 >= y - 1) k += 1000;
    return k;
}
