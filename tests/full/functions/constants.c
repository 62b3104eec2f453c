/* M_PI, hexadecimal masks, character constants, a float suffix and true. */
double constants_mix(int flags)
{
    double r = 180.0 * M_PI / 180.0;
    int low = flags & 0xFF;
    int high = (flags >> 8) & 0x0F;
    char c = 'A' + (low % 26);
    bool on = (flags & 0x100) != 0;
    float f = 1.5f;
    if (on == true)
        r += 1.0;
    return r + low + high * 1000 + c + f;
}

/* Constants beyond int: the bits of 2166136261 in an unsigned, the whole
   value of 0xFFFFFFFF in a long long. */
unsigned int wide_constants(unsigned int x)
{
    unsigned int h = 2166136261;
    long long w = 0xFFFFFFFF;
    h ^= x;
    h = h & 4294967040;
    if (w > 4294967294)
        h += 1;
    if (h < 0x80000000)
        h += 2;
    return h;
}
