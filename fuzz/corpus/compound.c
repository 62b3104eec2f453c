void Ops(int a)
{
a *= 2;
b /= c;
d += e;
f -= g;
h *= i /= j;
k++;
l--;
m = n++;
++p;
q ++ ;
r[0] -= s[1];
}