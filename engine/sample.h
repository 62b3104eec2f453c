// The sample C function that the window shows at start-up: a 3D rotation
// that exercises every rewrite the engine knows, and a few it does not.
#ifndef C2E_ENGINE_SAMPLE_H_
#define C2E_ENGINE_SAMPLE_H_

#include <string_view>

namespace c2e {

// 17 lines, CR LF between them, none after the last "}". Trailing blanks are
// part of the sample and stand inside the quotes, where no editor strips
// them; "　" is U+3000, the full-width space.
inline constexpr std::string_view kSampleSource =
    "void Rotate_Point3D(float theta, float nx, float ny, float nz, float (&ptIn)[3], float (&ptOut)[3])\r\n"
    "{\r\n"
    "float len = sqrtf(nx * nx + ny * ny + nz * nz); //单位化\r\n"
    "float bug1[5][8];\r\n"
    "string bug2[1];\r\n"
    "nx /= len;        ny += len;            nz ++;   \r\n"
    "ptOut[0] =  ptIn[0] * (cosf(theta) + nx * nx * (1 - cosf(theta))) + ptIn[1] * (nx * ny * (1 - cosf(theta)) - nz * sinf(theta)) + \r\n"
    "  ptIn[2] * (nx * nz * (1 - cosf(theta) + ny * sinf(theta)));\r\n"
    "ptOut[1] = ptIn[0] * (nx * ny * (1 - cosf(theta)) + nz * sinf(theta)) +  \r\n"
    "  ptIn[1] * (ny * ny * (1 - cosf(theta)) + cosf(theta)) + \r\n"
    "  ptIn[2] * (ny * nz * (1 - cosf(theta)) - nx * sinf(theta));\r\n"
    "\u3000\u3000for (k=1;k<5;k++) \r\n"
    "\u3000\u3000\u3000{ \r\n"
    "\u3000\u3000\u3000\u3000if (i!=k&&i!=j&&j!=k) \u3000\r\n"
    "\u3000\u3000\u3000\u3000printf(\"%d,%d,%d\\n\",i,j,k); \r\n"
    "\u3000\u3000\u3000 } \r\n"
    "}";

}  // namespace c2e

#endif  // C2E_ENGINE_SAMPLE_H_
