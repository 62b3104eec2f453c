x = 1; y *= 2; // no braces at all
z[0]++;