/* Runs a list of op-codes: break leaves the switch, continue the loop. */
int run_ops(const int *ops, int n)
{
    int acc = 0;
    for (int i = 0; i < n; i++) {
        switch (ops[i]) {
        case 0:
            acc += 1;
            break;
        case 1:
            acc *= 2;
            break;
        case 2:
            continue;
        case 3:
            return acc;
        default:
            acc -= ops[i];
        }
        acc += 100;
    }
    return acc;
}
