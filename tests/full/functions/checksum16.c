/* A 16-bit checksum: both sums wrap at 65536, and the result packs them into
   one int, so a sum held as a signed or unwrapped value shows in it. */
int checksum16(const int *data, int n)
{
    uint16_t sum = 0;
    unsigned short mix = 0xFFFF;
    for (int i = 0; i < n; i++) {
        sum += data[i];
        mix = mix * 31 + sum;
        mix ^= data[i] * 8;
        mix++;
    }
    uint16_t last = sum - 1;
    return (mix >> 1) * 65536 + last;
}
