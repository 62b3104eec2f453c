/* Quotient and remainder through pointers, rounding toward minus infinity. */
void floor_divmod(int a, int b, int *q, int *r)
{
    *q = a / b;
    *r = a % b;
    if (*r != 0 && (*r < 0) != (b < 0)) {
        *q -= 1;
        *r += b;
    }
}
