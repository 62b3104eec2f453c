.版本 2

.数据类型 Vec2, , A small 2-D vector library whose operations are macros.
    .成员 x, 小数型
    .成员 y, 小数型

.常量 EPSILON, 1e-06

' #define VEC2_SET(v, a, b) do { (v).x = (a); (v).y = (b); } while (0)
' #define VEC2_ADD(r, a, b) VEC2_SET(r, (a).x + (b).x, (a).y + (b).y)
' #define VEC2_SCALE(r, a, s) VEC2_SET(r, (a).x * (s), (a).y * (s))
' #define VEC2_DOT(a, b) ((a).x * (b).x + (a).y * (b).y)
' #define VEC2_LEN2(a) VEC2_DOT(a, a)
' #define VEC2_ZERO {0, 0}
' #define ARRAY_COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))
' #define LOG_VEC(tag, v) printf(#tag ": %f %f\n", (v).x, (v).y)
' #define GETTER(field) float Get_##field(Vec2 v) { return v.field; }

.子程序 Get_x, 小数型
.参数 v, Vec2

返回 (v.x)

.子程序 Get_y, 小数型
.参数 v, Vec2

返回 (v.y)

' The centre of mass of n points with weights.
.子程序 Centroid, Vec2
.参数 points, Vec2, 参考 数组
.参数 weights, 小数型, 参考 数组
.参数 n, 整数型
.局部变量 sum, Vec2
.局部变量 total, 小数型
.局部变量 i, 整数型
.局部变量 scaled, Vec2

total ＝ 0
.变量循环首 (0, n － 1, 1, i)
    scaled.x ＝ points [i ＋ 1].x × weights [i ＋ 1]
    scaled.y ＝ points [i ＋ 1].y × weights [i ＋ 1]
    sum.x ＝ sum.x ＋ scaled.x
    sum.y ＝ sum.y ＋ scaled.y  ' accumulate
    total ＝ total ＋ weights [i ＋ 1]
.变量循环尾 ()
.如果真 (total ＜ #EPSILON)
    返回 (sum)
.如果真结束
sum.x ＝ sum.x × (1.0 ÷ total)
sum.y ＝ sum.y × (1.0 ÷ total)
返回 (sum)

' How many of the fixed directions point along v.
.子程序 Along, 整数型
.参数 v, Vec2
.局部变量 dirs, Vec2, , "4"
.局部变量 count, 整数型
.局部变量 i, 整数型
.局部变量 临时值1, 整数型

' C: Vec2 dirs[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
count ＝ 0
' C: for (int i = 0; i < ARRAY_COUNT(dirs); i++) {
' C: if (VEC2_DOT(dirs[i], v) > 0) count++;
' C: }
' C: LOG_VEC(along, v);
.如果 (v.x × v.x ＋ v.y × v.y ＞ 1)
    临时值1 ＝ 1
.否则
    临时值1 ＝ 0
.如果结束
返回 (count ＋ 临时值1)
