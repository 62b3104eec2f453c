.版本 2

' One explicit Euler step of a damped spring, and helpers.
.子程序 SpringStep
.参数 x, 双精度小数型, 参考
.参数 v, 双精度小数型, 参考
.参数 k, 双精度小数型
.参数 c, 双精度小数型
.参数 m, 双精度小数型
.参数 dt, 双精度小数型
.局部变量 a, 双精度小数型

a ＝ (－k × x － c × v) ÷ m  ' Newton's second law
v ＝ v ＋ a × dt
x ＝ x ＋ v × dt

.子程序 Clamp, 小数型
.参数 value, 小数型
.参数 lo, 小数型
.参数 hi, 小数型

.判断开始 (value ＜ lo)
    value ＝ lo
.判断 (value ＞ hi)
    value ＝ hi
.默认

.判断结束
返回 (value)

.子程序 Quadrant, 整数型
.参数 x, 双精度小数型
.参数 y, 双精度小数型
.局部变量 q, 整数型

.如果 (x ≥ 0)
    .如果 (y ≥ 0)
        q ＝ 1
    .否则
        q ＝ 4
    .如果结束
.否则
    .如果 (y ≥ 0)
        q ＝ 2
    .否则
        q ＝ 3
    .如果结束
.如果结束
返回 (q)

.子程序 Poly, 双精度小数型
.参数 c, 双精度小数型, 参考 数组
.参数 n, 整数型
.参数 x, 双精度小数型
.局部变量 r, 双精度小数型
.局部变量 i, 整数型

r ＝ 0.0
.变量循环首 (n － 1, 0, -1, i)
    r ＝ r × x ＋ c [i ＋ 1]
.变量循环尾 ()
返回 (r)

.子程序 Grade, 整数型
.参数 score, 整数型
.局部变量 判断值, 整数型

判断值 ＝ 绝对取整 (score ÷ 10)
.判断开始 (判断值 ＝ 10 或 判断值 ＝ 9)
    返回 (4)
.判断 (判断值 ＝ 8)
    返回 (3)
.判断 (判断值 ＝ 7)
    返回 (2)
.判断 (判断值 ＝ 6)
    返回 (1)
.默认
    返回 (0)
.判断结束

.子程序 Rotate
.参数 theta, 小数型
.参数 ptIn, 小数型, 参考 数组
.参数 ptOut, 小数型, 参考 数组
.局部变量 c, 小数型
.局部变量 s, 小数型

c ＝ 求余弦 (theta)
s ＝ 求正弦 (theta)
ptOut [1] ＝ ptIn [1] × c － ptIn [2] × s
ptOut [2] ＝ ptIn [1] × s ＋ ptIn [2] × c
ptOut [3] ＝ ptIn [3]
