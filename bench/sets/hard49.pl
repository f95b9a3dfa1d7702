UCLA pl 1.0
# The terminals of hard49, on the outline

p1 220 826 : N
p2 826 75 : N
p3 826 298 : N
p4 0 387 : N
p5 189 826 : N
p6 826 782 : N
p7 191 0 : N
p8 451 826 : N
p9 0 100 : N
p10 0 601 : N
p11 680 0 : N
p12 826 652 : N
