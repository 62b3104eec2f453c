/* FNV-1a hash of a byte buffer, reduced to a bucket index. */
int bucket_of(const unsigned char *data, int n, int buckets)
{
    unsigned int h = 2166136261u;
    for (int i = 0; i < n; i++) {
        h ^= data[i];
        h *= 16777619u;
    }
    return (int)(h % (unsigned int)buckets);
}

/* Average of two unsigned values without overflow, shifted right. */
unsigned int midpoint_u(unsigned int a, unsigned int b)
{
    return (a >> 1) + (b >> 1) + (a & b & 1u);
}
