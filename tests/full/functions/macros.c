/* Macros of the text, expanded before the translation: arguments that are
   expressions, a macro in another's body and in another's argument,
   constants inside function-like macros, statement macros, "##". */
#define SQR(x) ((x) * (x))
#define DOT3(a, b) ((a)[0] * (b)[0] + (a)[1] * (b)[1] + (a)[2] * (b)[2])
#define COPY3(a, b) ((b)[0] = (a)[0], (b)[1] = (a)[1], (b)[2] = (a)[2])
#define SCALE3(v, s) do { (v)[0] *= (s); (v)[1] *= (s); (v)[2] *= (s); } while (0)
#define LERP(a, b, t) ((a) + ((b) - (a)) * (t))
#define NORM2(v) DOT3(v, v)
#define SIDES 3
#define HALF_SIDES (SIDES / 2)
#define MIN2(a, b) ((a) < (b) ? (a) : (b))
#define FIELD(name, k) name##_##k
#define SWAP_INT(a, b) { int t_ = a; a = b; b = t_; }
#define ADD_TO(total, value) total += (value)

double macro_vectors(double *v, double *w, double s) {
    double out[3];
    COPY3(v, out);
    SCALE3(out, s + 1);
    double d = DOT3(out, w) + NORM2(v) - SQR(s - 2) * SIDES;
    COPY3(out, w);
    return LERP(d, SQR(HALF_SIDES + 1), 0.25);
}

int macro_names(int x) {
    int FIELD(count, 1) = x, FIELD(count, 2) = 2 * x + 1;
    SWAP_INT(count_1, count_2);
    for (int i = 0; i < SIDES; i++)
        ADD_TO(count_1, SQR(i - x));
    return count_1 * 10 + count_2 + MIN2(x, SQR(2));
}

#undef SQR
#undef DOT3
#undef COPY3
#undef SCALE3
#undef LERP
#undef NORM2
#undef SIDES
#undef HALF_SIDES
#undef MIN2
#undef FIELD
#undef SWAP_INT
#undef ADD_TO
