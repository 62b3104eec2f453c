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
