/* An unsigned value beside a long long or a double counts with its whole
   value, 0 to 4294967295, not as the negative number of the same bits. */
long long widen_to_long(long long w, unsigned int h)
{
    long long copy = h;
    long long sum = w - h;
    if (w < h)
        sum += 1;
    sum += h;
    sum = sum * 2 + (w & h) + w / (h | 1u) + (long long)h % 1000;
    return sum + copy + (w & 0xFFFFFFFF);
}

double widen_to_double(unsigned int h, double scale)
{
    double d = h;
    float f = h >> 4;
    d += (double)h * 0.5 + h * scale;
    if (h > scale)
        d -= 1.0;
    d += sqrt(h) + floor(h / 3.0);
    return d + f;
}

long long widened_return(unsigned int h)
{
    return h + 1u;
}
