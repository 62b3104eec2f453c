/* Small types widen before arithmetic and wrap when stored; an integer
   quotient stays whole when stored into a double. */
int promotions(int x)
{
    short s = 30000;
    unsigned char c = 200;
    int wide = c * 2 + s;
    s = s + s;
    c = c + c;
    int sum = 7;
    double avg = sum / 2;
    double real = (double)sum / 2;
    int a, b;
    a = b = x * 2;
    return wide + s + c + (int)(avg * 10) + (int)(real * 10) + a - b / 2;
}
