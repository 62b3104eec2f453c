/* Day of the year from a table of month lengths. */
int day_of_year(int month, int day, int leap)
{
    int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int total = day;
    if (leap)
        lengths[1] = 29;
    for (int m = 1; m < month; m++)
        total += lengths[m - 1];
    return total;
}

/* Weighted sum with weights from a constant table. */
double weighted(const double *x)
{
    static const double w[4] = {0.125, 0.375, 0.375, 0.125};
    double s = 0;
    for (int i = 0; i < 4; i++)
        s += w[i] * x[i];
    return s;
}
