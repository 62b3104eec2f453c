.版本 2

.子程序 Rotate_Point3D
.参数 theta, 小数型
.参数 nx, 小数型
.参数 ny, 小数型
.参数 nz, 小数型
.参数 ptIn, 小数型, 参考 数组
.参数 ptOut, 小数型, 参考 数组
.局部变量 len, 小数型
.局部变量 bug1, 小数型, , "5,8"
.局部变量 bug2, 文本型, , "1"

len ＝ 求平方根 (nx × nx ＋ ny × ny ＋ nz × nz)  ' 单位化
nx ＝ nx ÷ len
ny ＝ ny ＋ len
nz ＝ nz ＋ 1
ptOut [1] ＝ ptIn [1] × (求余弦 (theta) ＋ nx × nx × (1 － 求余弦 (theta))) ＋ ptIn [2] × (nx × ny × (1 － 求余弦 (theta)) － nz × 求正弦 (theta)) ＋ ptIn [3] × (nx × nz × (1 － 求余弦 (theta) ＋ ny × 求正弦 (theta)))
ptOut [2] ＝ ptIn [1] × (nx × ny × (1 － 求余弦 (theta)) ＋ nz × 求正弦 (theta)) ＋ ptIn [2] × (ny × ny × (1 － 求余弦 (theta)) ＋ 求余弦 (theta)) ＋ ptIn [3] × (ny × nz × (1 － 求余弦 (theta)) － nx × 求正弦 (theta))
k ＝ 1
.判断循环首 (k ＜ 5)
    .如果真 (i ≠ k 且 i ≠ j 且 j ≠ k)
        ' C: printf("%d,%d,%d\n",i,j,k);
    .如果真结束
    k ＝ k ＋ 1
.判断循环尾 ()
