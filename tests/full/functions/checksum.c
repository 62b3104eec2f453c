/* An 8-bit sum that wraps, and the carries a wider sum collected. */
int checksum8(const unsigned char *data, int n)
{
    unsigned char sum = 0;
    unsigned int wide = 0;
    for (int i = 0; i < n; i++) {
        sum += data[i];
        wide += data[i];
    }
    return sum + (int)(wide >> 8);
}
