UCLA pl 1.0
# The terminals of hard100, on the outline

p1 1 301 : N
p2 98 0 : N
p3 76 0 : N
p4 100 301 : N
p5 21 0 : N
p6 0 104 : N
p7 0 111 : N
p8 0 118 : N
p9 285 301 : N
p10 15 0 : N
p11 301 37 : N
p12 0 12 : N
p13 111 0 : N
p14 0 294 : N
p15 301 99 : N
p16 186 301 : N
p17 301 184 : N
p18 0 120 : N
p19 301 17 : N
p20 91 301 : N
p21 96 301 : N
p22 117 301 : N
p23 0 144 : N
p24 0 30 : N
