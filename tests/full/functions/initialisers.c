/* Initialiser lists inside a loop start from their values, zeros included,
   on every turn; outside a loop E's zeros on entry stand for C's. */
int lists_in_loop(int n)
{
    int total = 0;
    int once[3] = {0, 7};
    for (int t = 0; t < n; t++) {
        int best[3][4] = {0};
        int row[4] = {1, 0, 9};
        int m[2][3] = {1, 2, 3, 4};
        int nested[2][2] = { {t}, {0, 5} };
        best[t % 3][t % 4] += t + 1;
        row[t % 4] += 10;
        m[1][t % 3] = m[1][t % 3] * 2 + best[t % 3][t % 4];
        nested[0][1] += t;
        once[t % 3] += 1;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 4; j++)
                total += best[i][j] * (i + 1) * (j + 2);
        for (int j = 0; j < 4; j++)
            total += row[j] * (j + 1);
        for (int i = 0; i < 2; i++)
            for (int j = 0; j < 3; j++)
                total += m[i][j] * (3 * i + j + 1);
        total += nested[0][0] + nested[0][1] * 3 + nested[1][0] * 5 + nested[1][1] * 7;
    }
    return total + once[0] * 100 + once[1] * 1000 + once[2] * 10000;
}

/* memset of a whole array inside a loop; a list in a block that runs once. */
double zero_each_turn(int n, double x)
{
    double acc[2][3];
    double sum = 0;
    if (n > 1) {
        double w[4] = {0, 2.0, 0, 0.5};
        sum = w[0] + w[1] * 3 + w[2] * 5 + w[3] * 7;
    }
    for (int t = 0; t < n; t++) {
        memset(acc, 0, sizeof acc);
        acc[t % 2][t % 3] += x * t;
        acc[1][2] += 1;
        for (int i = 0; i < 2; i++)
            for (int j = 0; j < 3; j++)
                sum += acc[i][j] * (i + j + 1);
    }
    return sum;
}
