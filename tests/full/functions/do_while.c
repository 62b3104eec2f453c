/* Number of decimal digits, sign ignored; zero has one. */
int count_digits(int n)
{
    int count = 0;
    do {
        n /= 10;
        count++;
    } while (n != 0);
    return count;
}
