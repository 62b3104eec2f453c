/* Binomial coefficient from Pascal's triangle kept in a local 2-D array. */
long long binomial(int n, int k)
{
    long long row[21][21];
    if (k < 0 || k > n || n > 20)
        return 0;
    for (int i = 0; i <= n; i++) {
        row[i][0] = 1;
        row[i][i] = 1;
        for (int j = 1; j < i; j++)
            row[i][j] = row[i - 1][j - 1] + row[i - 1][j];
    }
    return row[n][k];
}
