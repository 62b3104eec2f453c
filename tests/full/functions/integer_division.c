/* C truncates quotients toward zero and gives the remainder the dividend's
   sign; both show in one number. */
int divide_parts(int a, int b)
{
    int q = a / b;
    int r = a % b;
    return q * 1000 + r;
}

/* Average of two integers, then the middle of three by halving. */
int mid_of(int lo, int hi)
{
    int mid = lo + (hi - lo) / 2;
    mid = mid / 2 * 2;
    return mid - hi % 3;
}
