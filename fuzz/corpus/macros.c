/* Fuzz corpus input whose macros paste tokens, stringize, take variable arguments, wrap statements
   and expand one another. */
#define SQR(x) ((x)*(x))
#define ST(x) do { x++; if (x) goto e; } while (0)
#define PAIR(a, b) a = b; b = a
#define CAT(a, b) a ## b
#define STR(x) #x
#define V(f, ...) f(__VA_ARGS__)
/* SELF names itself, so its expansion stops after one step. */
#define SELF SELF + 1
#define F G
#define G(x) F(x)
#define LIST {1, 2}
int f(int a, int *p) {
    int CAT(b, 1) = SQR(a + 1), l[2] = LIST;
    ST(a);
    PAIR(a, b1);
    if (a) PAIR(a, *p);
    e: return V(SQR, a) + SELF + F(2) + STR(a "\n") + SQR(SQR(
        p[0]));
}
