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
