/* Number theory helpers. */
int Gcd(int a, int b)
{
    /* Euclid's algorithm; Gcd(12, 18) steps through (18, 12), (12, 6), (6, 0) and returns 6. */
    while (b != 0) {
        int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

bool IsPrime(int n)
{
    if (n < 2) return false;
    for (int d = 2; d * d <= n; d++) {
        if (n % d == 0) return false;
    }
    return true;
}

long long Power(long long base, int exp, long long mod)
{
    long long result = 1;
    base %= mod;
    while (exp > 0) {
        /* Square-and-multiply: each set bit of exp multiplies in the current squared base. */
        if (exp & 1) result = result * base % mod;
        base = base * base % mod;
        exp >>= 1;
    }
    return result;
}

int DigitSum(int n)
{
    int s = 0;
    if (n < 0) n = -n;
    /* Runs at least once, so n = 0 yields 0. */
    do {
        s += n % 10;
        n /= 10;
    } while (n > 0);
    return s;
}
