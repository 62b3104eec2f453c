/* Switches on computed values: each value is computed once, before the
   comparisons, even where computing it changes something. */

/* Negative quotients and remainders, a default in the middle that falls
   into the case below it, and a case that falls into the next one. */
int bucket(int n)
{
    int r = 0;
    switch (n / -3 % 5) {
    case -4:
        r += 100;
        /* fall through */
    case -3:
        r += 10;
        break;
    default:
        r = 7;
        /* fall through */
    case 2:
        r += 2;
        break;
    case 0:
        r = -1;
        break;
    }
    return r;
}

/* A cast and a mask of an array element. */
int low_bits(const float *w)
{
    switch ((int)w[2] & 3) {
    case 0: return 10;
    case 1: return 11;
    case 3: return 13;
    }
    return -1;
}

/* The value read through a pointer that the cases then change. */
void cycle(int *res)
{
    switch (*res % 3) {
    case 0:
        *res += 4;
        break;
    case 1:
    case -1:
        *res = *res * 2;
        break;
    default:
        *res = -*res;
    }
}

static int next_state(int *s)
{
    *s = (*s * 5 + 1) % 64;
    return *s % 4;
}

/* Side effects in the value, in a loop: an increment and a call, each
   made once per turn however many cases are compared. */
int run(int seed, int n)
{
    int total = 0, k = 0;
    for (int i = 0; i < n; i++) {
        switch (k++ % 3) {
        case 0:
            total += 1;
            break;
        case 1:
            continue;
        default:
            total *= 2;
        }
        switch (next_state(&seed)) {
        case 0:
            total -= 3;
            break;
        case 3:
            total += seed;
            break;
        default:
            total += 1;
        }
    }
    return total * 100 + k;
}
