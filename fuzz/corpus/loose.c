int NoVoid(int a)
{
return a; }
} extra